// Deck packages as word lists: each card in the chosen deck gives a pair
// (deck_cards.h), note by note in creation order, or with --columns each
// note one, of the fields named. Fields are HTML; media references are
// dropped. A message names a note by its place in that order, where a
// text list would give a line.
#include <algorithm>
#include <string>
#include <vector>

#include "quiztool/formats/deck_cards.h"
#include "quiztool/formats/deck_package.h"
#include "quiztool/formats/html_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

// The first few decks, so that a package of thousands still gives a
// message of one readable line; info lists them all.
std::string DeckList(const std::vector<PackageDeck>& decks) {
  constexpr std::size_t kNamed = 10;
  std::string text;
  for (std::size_t i = 0; i < decks.size() && i < kNamed; ++i) {
    const PackageDeck& d = decks[i];
    text += (text.empty() ? "" : ", ") + d.name + " (" + WithThousands(static_cast<long>(d.notes)) +
            (d.notes == 1 ? " note)" : " notes)");
  }
  if (decks.size() > kNamed)
    text += " and " + WithThousands(static_cast<long>(decks.size() - kNamed)) +
            " more (veltrix-quiz info names them all)";
  return text;
}

}  // namespace

bool ChooseDecks(std::string_view path, const std::vector<PackageDeck>& decks,
                 const std::string& wanted, std::vector<long long>& chosen, std::string& name,
                 Diagnostics& diagnostics) {
  chosen.clear();
  if (wanted.empty()) {
    if (decks.size() > 1) {
      diagnostics.Error(path, "cards are in " + std::to_string(decks.size()) + " decks: " +
                                  DeckList(decks) +
                                  "; give --deck NAME (a deck takes its subdecks along)");
      return false;
    }
    if (decks.size() == 1) {
      chosen.push_back(decks[0].id);
      name = decks[0].name;
    }
    return true;
  }
  for (const PackageDeck& d : decks)
    if (d.name == wanted || d.name.compare(0, wanted.size() + 2, wanted + "::") == 0)
      chosen.push_back(d.id);
  if (chosen.empty()) {
    diagnostics.Error(path, "no deck named " + wanted + " holds cards; " +
                                (decks.empty() ? "the package has no cards"
                                               : "the decks with cards are " + DeckList(decks)));
    return false;
  }
  name = wanted;
  return true;
}

bool ReadApkg(std::string_view path, const WordListOptions& options, PairSink& sink,
              Diagnostics& diagnostics) {
  DeckPackage package;
  if (!package.Open(path, diagnostics)) return false;
  std::vector<PackageDeck> decks;
  if (!package.Decks(decks, false)) return false;
  // The notes of each deck are counted only for a message that names them.
  bool named = options.deck.empty();
  for (const PackageDeck& d : decks)
    named |= d.name == options.deck || d.name.compare(0, options.deck.size() + 2, options.deck + "::") == 0;
  if ((options.deck.empty() && decks.size() > 1) || !named)
    if (!package.Decks(decks, true)) return false;
  std::sort(decks.begin(), decks.end(),
            [](const PackageDeck& a, const PackageDeck& b) { return a.name < b.name; });
  std::vector<long long> chosen;
  std::string deckName;
  if (!ChooseDecks(path, decks, options.deck, chosen, deckName, diagnostics)) return false;
  if (chosen.empty()) {
    sink.Explain("the package holds no cards");
    return true;
  }
  SourceField question, answer;
  question.Mark(0, 0);
  question.text = deckName;
  sink.Description(question);

  std::size_t place = 0, media = 0;
  const auto give = [&](std::string_view q, std::string_view a) {
    for (auto [field, text] : {std::pair<SourceField*, std::string_view>{&question, q}, {&answer, a}}) {
      field->Clear();
      field->Mark(place, 0);
      field->text.assign(text);
      MakePlainText(*field, media);
    }
    sink.Pair(question, answer);
  };
  bool read = false;
  if (options.columnsGiven) {
    // Fields the command line names: one pair a note, whatever its cards.
    const std::size_t q = options.questionColumn, a = options.answerColumn;
    const std::size_t wanted = std::max(q, a);
    read = package.Notes(chosen, [&](const PackageNote& note) {
      ++place;
      if (note.fields.size() < wanted) {
        diagnostics.Warning(path, place,
                            "note " + std::to_string(note.id) + " has " +
                                std::to_string(note.fields.size()) +
                                (note.fields.size() == 1 ? " field" : " fields") + " and field " +
                                std::to_string(wanted) + " is wanted; it is left out");
        return true;
      }
      give(note.fields[q - 1], note.fields[a - 1]);
      return true;
    });
  } else {
    std::vector<PackageNoteType> types;
    if (!package.NoteTypes(types, false)) return false;
    CardPairs cards(types);
    std::vector<CardPair> pairs;
    read = package.Notes(chosen, [&](const PackageNote& note) {
      ++place;
      cards.PairsOf(note, options.firstCardOnly ? CardChoice::kFirst : CardChoice::kAll, pairs);
      if (pairs.empty())
        diagnostics.Warning(path, place,
                            "note " + std::to_string(note.id) +
                                (note.fields.size() < 2
                                     ? " has " + std::to_string(note.fields.size()) +
                                           (note.fields.size() == 1 ? " field" : " fields") +
                                           " and field 2 is wanted"
                                     : std::string(" has no card its note type can show")) +
                                "; it is left out");
      for (const CardPair& pair : pairs) give(pair.question, pair.answer);
      return true;
    });
    if (!cards.otherNotes().empty()) diagnostics.Warning(path, OtherNotesMessage(cards.otherNotes()));
  }
  WarnMediaDropped(path, media, diagnostics);
  return read;
}

}  // namespace quiztool
