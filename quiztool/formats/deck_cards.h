// Cards, not notes: the pairs a flash-card note gives are those of the
// cards it would show. A card of a note type whose every template shows
// one field on its front and one more on its back (the basic type, the
// reversed one, the optional reversed one) gives those two fields; a
// cloze note gives one pair per deletion number; a note of any other type
// gives one pair, from its first template's fields, else its first two.
// This is the one place that turns a card into a pair, and it knows each
// card's id.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quiztool/formats/deck_package.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {

// Which cards of a note give pairs (--cards).
enum class CardChoice { kAll, kFirst };

// One pair, still HTML, and the card it comes from (0 where a pair stands
// for the whole note: a note type of another kind, or --columns).
struct CardPair {
  long long card = 0;
  std::string question, answer;
};

class CardPairs {
 public:
  explicit CardPairs(const std::vector<PackageNoteType>& types);

  // The pairs of `note`'s cards, in the order of their ords; none for a
  // card without the fields its template shows, or a note of another type
  // that has fewer than two fields.
  void PairsOf(const PackageNote& note, CardChoice choice, std::vector<CardPair>& pairs);

  // The notes of other note types taken by their first template's or
  // their first two fields, by the type's name.
  const std::map<std::string, std::size_t>& otherNotes() const { return otherNotes_; }

 private:
  struct Kind {
    std::string name;
    bool cloze = false;
    bool known = false;  // every template: one field on the front, one more on the back
    // The fields each template's front and back show (indexes), by ord.
    std::map<long long, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> sides;
    std::vector<std::size_t> firstFront, firstBack;  // of the first template
    std::vector<std::size_t> clozeFields;            // what {{cloze:...}} names
  };
  std::map<long long, Kind> kinds_;
  std::map<std::string, std::size_t> otherNotes_;
};

// The deletion numbers a cloze text holds ({{c1::...}}, {{c2::...::hint}}),
// ascending, each once.
std::vector<int> ClozeNumbers(std::string_view text);

// The card of deletion `number`: the text with that deletion as "[...]"
// (or "[hint]") and the others as their text, into `question`; the
// deleted text (several of one number parted by ", ") into `answer`.
void ClozeCard(std::string_view text, int number, std::string& question, std::string& answer);

// A row of a flash-card text export: a pair, or where the question holds
// cloze deletions one pair per deletion number (the first alone with
// `firstOnly`), each at the question's place, whatever the answer column
// holds.
void RowPairs(const SourceField& question, const SourceField& answer, bool firstOnly,
              PairSink& sink);

// The one warning for notes taken by their first template's or first two
// fields.
std::string OtherNotesMessage(const std::map<std::string, std::size_t>& notes);

}  // namespace quiztool
