// Deck packages as word lists: each note with a card in the chosen deck
// gives one pair, its first field the question and its second the answer
// (--columns picks others), in creation order. Fields are HTML; media
// references are dropped. A message names a note by its place in that
// order, where a text list would give a line.
#include <algorithm>
#include <string>
#include <vector>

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

  const std::size_t q = options.questionColumn, a = options.answerColumn;
  const std::size_t wanted = std::max(q, a);
  std::size_t place = 0, media = 0;
  const bool read = package.Notes(chosen, [&](long long id, const std::vector<std::string_view>& fields) {
    ++place;
    if (fields.size() < wanted) {
      diagnostics.Warning(path, place,
                          "note " + std::to_string(id) + " has " + std::to_string(fields.size()) +
                              (fields.size() == 1 ? " field" : " fields") + " and field " +
                              std::to_string(wanted) + " is wanted; it is left out");
      return true;
    }
    for (auto [field, index] : {std::pair<SourceField*, std::size_t>{&question, q}, {&answer, a}}) {
      field->Clear();
      field->Mark(place, 0);
      field->text.assign(fields[index - 1]);
      MakePlainText(*field, media);
    }
    sink.Pair(question, answer);
    return true;
  });
  WarnMediaDropped(path, media, diagnostics);
  return read;
}

}  // namespace quiztool
