// Cards to pairs.
#include "quiztool/formats/deck_cards.h"

#include <algorithm>

#include "quiztool/quiz_model.h"

namespace quiztool {
namespace {

// Makes question and answer pairs from the notes of a card package and from plain rows with cloze
// text. The CardPairs constructor works out once, through FieldsShown, which fields the templates
// of a note type show; PairsOf then looks up a note's type and takes one of three ways: a cloze
// text per card, one field against one field per card, or a single pair for the whole note.
// RowPairs does the cloze part for rows that have no note type. Both reach the deletions in a text
// through ClozeCard, which walks them with Deletions.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The fields a template shows, in order, each once; `cloze` gets those a
// {{cloze:...}} names, `frontSide` whether it shows the front.
std::vector<std::size_t> FieldsShown(std::string_view format, const std::vector<std::string>& fields,
                                     std::vector<std::size_t>* cloze = nullptr,
                                     bool* frontSide = nullptr) {
  std::vector<std::size_t> shown;
  // Each round goes on behind the "}}" it found. An opening without an end stops the scan, and the
  // fields found before it are kept.
  for (std::size_t at = 0; (at = format.find("{{", at)) != std::string_view::npos;) {
    const std::size_t close = format.find("}}", at + 2);
    if (close == std::string_view::npos) break;
    std::string_view tag = Trim(format.substr(at + 2, close - at - 2));
    at = close + 2;
    // Only the section tag itself is skipped; a field named between the opening and closing tags
    // of a section still counts as shown.
    if (tag.empty() || tag[0] == '#' || tag[0] == '^' || tag[0] == '/' || tag[0] == '!') continue;
    if (tag == "FrontSide") {
      if (frontSide) *frontSide = true;
      continue;
    }
    // Filters come first: {{text:Name}}, {{type:Name}}, {{cloze:Name}}.
    const std::size_t colon = tag.rfind(':');
    // The last colon parts the filters from the name: "cloze:Text" gives the filters "cloze:" and
    // the name "Text", and a tag without a colon is all name.
    const std::string_view filters = colon == std::string_view::npos ? "" : tag.substr(0, colon + 1);
    const std::string_view name = colon == std::string_view::npos ? tag : tag.substr(colon + 1);
    const auto it = std::find(fields.begin(), fields.end(), name);
    // A name that is no field of this type has no index to give, so the tag adds nothing.
    if (it == fields.end()) continue;
    const auto index = static_cast<std::size_t>(it - fields.begin());
    const bool isCloze = filters.find("cloze:") != std::string_view::npos;
    if (isCloze && cloze && std::find(cloze->begin(), cloze->end(), index) == cloze->end())
      cloze->push_back(index);
    if (std::find(shown.begin(), shown.end(), index) == shown.end()) shown.push_back(index);
  }
  return shown;
}

// The deletions of a cloze text, one after the other: each "{{cN::" up to
// the next "}}". The "}}" looked for is remembered, so that a text of
// openings without an end is read once, not once per opening.
class Deletions {
 public:
  // The text must outlive this object and the views Next hands out. Calls must not go back to a
  // smaller `from`, because the remembered "}}" is looked for again only when it lies behind the
  // current opening.
  explicit Deletions(std::string_view text) : text_(text) {}
  // The next deletion at or after `from`: where it begins and ends, its
  // number, its text and its hint. false when there is none.
  bool Next(std::size_t from, std::size_t& begin, std::size_t& end, int& number,
            std::string_view& deleted, std::string_view& hint) {
    for (std::size_t at = from; (at = text_.find("{{c", at)) != std::string_view::npos; at += 3) {
      std::size_t p = at + 3;
      int n = 0;
      // The bound keeps `n` from overflowing: it stops at six digits at most, and a longer number
      // then fails the test for "::" because a digit follows.
      while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9' && n < 100000)
        n = n * 10 + (text_[p++] - '0');
      if (p == at + 3 || n == 0 || text_.compare(p, 2, "::") != 0) continue;
      // A remembered "}}" at or after p + 2 is still the first one there, since the search that
      // found it began no later. Only one that lies before the content has to be replaced.
      if (!closeKnown_ || (close_ != std::string_view::npos && close_ < p + 2)) {
        close_ = text_.find("}}", p + 2);
        closeKnown_ = true;
      }
      // Without a "}}" after this opening there is none after a later one either, so the walk can
      // end here.
      if (close_ == std::string_view::npos) return false;
      const std::string_view content = text_.substr(p + 2, close_ - p - 2);
      const std::size_t split = content.find("::");
      // "Paris::city" gives the text "Paris" and the hint "city"; without a second "::" the whole
      // content is the text and the hint is empty.
      deleted = content.substr(0, split);
      hint = split == std::string_view::npos ? std::string_view() : content.substr(split + 2);
      begin = at;
      end = close_ + 2;
      number = n;
      return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t close_ = 0;
  bool closeKnown_ = false;
};

}  // namespace

// Gives the distinct numbers in rising order: a text with deletions 2, 1 and 2 gives 1 and 2,
// since deletions that share a number are asked together.
std::vector<int> ClozeNumbers(std::string_view text) {
  std::vector<int> numbers;
  Deletions deletions(text);
  std::size_t begin, end;
  int number;
  std::string_view deleted, hint;
  for (std::size_t from = 0; deletions.Next(from, begin, end, number, deleted, hint); from = end)
    numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// Appends to both strings, so they must come in empty. "{{c1::Paris::city}} is in {{c2::France}}"
// with 1 wanted gives "[city] is in France" and "Paris"; with 2 wanted it gives "Paris is in
// [...]" and "France". Several deletions with the wanted number are joined by ", " in the answer,
// and without one the answer stays empty.
void ClozeCard(std::string_view text, int wanted, std::string& question, std::string& answer) {
  Deletions deletions(text);
  std::size_t begin, end, from = 0;
  int number;
  std::string_view deleted, hint;
  while (deletions.Next(from, begin, end, number, deleted, hint)) {
    question.append(text, from, begin - from);
    if (number == wanted) {
      question += "[";
      question += hint.empty() ? std::string_view("...") : hint;
      question += "]";
      if (!answer.empty()) answer += ", ";
      answer += deleted;
    } else {
      question += deleted;
    }
    from = end;
  }
  question.append(text, from, std::string_view::npos);
}

CardPairs::CardPairs(const std::vector<PackageNoteType>& types) {
  for (const PackageNoteType& type : types) {
    Kind kind;
    kind.name = type.name;
    kind.cloze = type.cloze;
    // Starts true only for a plain type that has templates; the loop below can then only clear it.
    kind.known = !type.cloze && !type.templates.empty();
    for (const PackageTemplate& t : type.templates) {
      bool frontSide = false;
      std::vector<std::size_t> front = FieldsShown(t.front, type.fields, &kind.clozeFields);
      std::vector<std::size_t> back = FieldsShown(t.back, type.fields, nullptr, &frontSide);
      // The back shows the front again ({{FrontSide}}, or its fields):
      // the answer is what it shows besides.
      std::erase_if(back, [&](std::size_t f) {
        // With the fields Word and Meaning, a front of {{Word}} and a back of {{Word}} {{Meaning}}
        // leave only Meaning on the back.
        return std::find(front.begin(), front.end(), f) != front.end();
      });
      // The first template's fields are kept apart because PairsOf falls back on them when the
      // type is not `known`.
      if (&t == &type.templates.front()) {
        kind.firstFront = front;
        kind.firstBack = back;
      }
      // One template that does not show exactly one field on each side is enough to send every
      // note of the type to the single-pair way.
      kind.known &= front.size() == 1 && back.size() == 1;
      kind.sides[t.ord] = {front, back};
    }
    // A cloze type whose fronts name no cloze field takes its text from the first field.
    if (kind.clozeFields.empty() && kind.cloze) kind.clozeFields.push_back(0);
    kinds_[type.id] = std::move(kind);
  }
}

void CardPairs::PairsOf(const PackageNote& note, CardChoice choice, std::vector<CardPair>& pairs) {
  pairs.clear();
  const auto it = kinds_.find(note.type);
  Kind* kind = it == kinds_.end() ? nullptr : &it->second;
  // A note may have fewer fields than its type; a field it lacks reads as empty.
  const auto field = [&](std::size_t index) {
    return index < note.fields.size() ? note.fields[index] : std::string_view();
  };
  const auto joined = [&](const std::vector<std::size_t>& indexes) {
    std::string text;
    for (std::size_t k : indexes) {
      const std::string_view f = field(k);
      if (f.empty()) continue;
      if (!text.empty()) text += ' ';
      text += f;
    }
    return text;
  };
  if (kind && kind->cloze) {
    std::string text;
    for (std::size_t k : kind->clozeFields) {
      if (!text.empty() && !field(k).empty()) text += ' ';
      text += field(k);
    }
    for (const PackageCard& card : note.cards) {
      CardPair pair;
      pair.card = card.id;
      // Card positions count from 0 and deletion numbers from 1, so the card with ord 0 asks for
      // c1.
      ClozeCard(text, static_cast<int>(card.ord) + 1, pair.question, pair.answer);
      pairs.push_back(std::move(pair));
      if (choice == CardChoice::kFirst) break;
    }
    return;
  }
  if (kind && kind->known) {
    for (const PackageCard& card : note.cards) {
      // Taking element [0] of each side below relies on `known`, which promises exactly one field
      // on both. Skipped cards do not count for kFirst, so the first card that gives a pair is the
      // one kept.
      const auto side = kind->sides.find(card.ord);
      // A card the type has no template for, or a note without the
      // field it shows, gives nothing.
      if (side == kind->sides.end() || side->second.first[0] >= note.fields.size() ||
          side->second.second[0] >= note.fields.size())
        continue;
      CardPair pair;
      pair.card = card.id;
      pair.question = std::string(field(side->second.first[0]));
      pair.answer = std::string(field(side->second.second[0]));
      pairs.push_back(std::move(pair));
      if (choice == CardChoice::kFirst) break;
    }
    return;
  }
  // Any other type: one pair for the note (none when it has not even two
  // fields to give it).
  const bool templated = kind && !kind->firstFront.empty() && !kind->firstBack.empty();
  if (!templated && note.fields.size() < 2) return;
  // Counts notes, not cards, and only those that do give a pair. The key is the name, so types of
  // the same name share one count.
  ++otherNotes_[kind ? kind->name : "note type " + std::to_string(note.type)];
  CardPair pair;
  // The pair stands for the whole note, so it carries a card's id only when the note has exactly
  // one card, and 0 otherwise.
  pair.card = note.cards.size() == 1 ? note.cards[0].id : 0;
  if (templated) {
    pair.question = joined(kind->firstFront);
    pair.answer = joined(kind->firstBack);
  } else {
    pair.question = std::string(field(0));
    pair.answer = std::string(field(1));
  }
  pairs.push_back(std::move(pair));
}

void RowPairs(const SourceField& question, const SourceField& answer, bool firstOnly,
              PairSink& sink) {
  if (question.text.find("{{c") == std::string::npos) {
    sink.Pair(question, answer);
    return;
  }
  // "{{c" alone proves nothing; without a complete numbered deletion the row goes out unchanged.
  // With one, the answers come from the question's text and the row's own answer column is not
  // used.
  const std::vector<int> numbers = ClozeNumbers(question.text);
  if (numbers.empty()) {
    sink.Pair(question, answer);
    return;
  }
  SourceField q, a;
  for (int number : numbers) {
    q.Clear();
    a.Clear();
    // The rebuilt text no longer matches the source byte for byte, so both sides carry just the
    // place where the question's text begins, set to apply from offset 0.
    q.segments.push_back(question.segments.empty() ? SourceField::Segment{0, 0, 0}
                                                    : question.segments.front());
    q.segments.front().offset = 0;
    a.segments = q.segments;
    ClozeCard(question.text, number, q.text, a.text);
    sink.Pair(q, a);
    if (firstOnly) break;
  }
}

std::string OtherNotesMessage(const std::map<std::string, std::size_t>& notes) {
  std::size_t total = 0;
  std::string names;
  // The map yields the names in sorted order: counts of 2 for "A" and 1 for "B" give a total of 3
  // and the names "A, B".
  for (const auto& [name, count] : notes) {
    total += count;
    names += (names.empty() ? "" : ", ") + name;
  }
  return WithThousands(static_cast<long>(total)) + (total == 1 ? " note" : " notes") +
         " of a note type whose cards this reader does not know (" + names +
         ") each give one pair: the fields its first card template shows, front to back, else "
         "its first two fields";
}

}  // namespace quiztool
