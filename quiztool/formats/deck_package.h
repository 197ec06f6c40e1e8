// Deck packages (.apkg, and .colpkg collections) of flash-card programs:
// a zip archive holding an SQLite database of notes, cards and decks.
// The older layout keeps it as collection.anki2 or collection.anki21, the
// decks and note types as JSON in its col table; the current one as
// collection.anki21b, zstd-compressed, with decks and note types in
// tables of their own.
//
// A package comes from anywhere, so it is read within bounds: nothing in
// it is ever written to a path (the database is unpacked into memory, at
// most kMaxCollection bytes, however big the archive says it is), an
// archive entry named by a path refuses the package, and every query runs
// under a time limit on a read-only, defensive connection.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quiztool/diagnostics.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quiztool {

constexpr std::size_t kMaxCollection = std::size_t{256} << 20;  // bytes unpacked

struct PackageDeck {
  long long id = 0;
  std::string name;       // components joined by "::"
  std::size_t notes = 0;  // notes with a card in this deck
  std::size_t cards = 0;  // and its cards (when counted)
};

// A card template: what the front and the back of its cards show, in
// the program's template language ({{Field}}, {{cloze:Field}} ...).
struct PackageTemplate {
  long long ord = 0;
  std::string front, back;
};

struct PackageNoteType {
  long long id = 0;
  std::string name;
  std::vector<std::string> fields;  // their names, in order
  std::size_t notes = 0;
  bool cloze = false;                       // one card per deletion number
  std::vector<PackageTemplate> templates;   // by ord; none when the package keeps none
};

// A note with the cards it has in the chosen decks (card id and ord,
// by ord).
struct PackageCard {
  long long id = 0;
  long long ord = 0;
};
struct PackageNote {
  long long id = 0;
  long long type = 0;  // its note type's id
  std::vector<std::string_view> fields;
  std::vector<PackageCard> cards;
};

class DeckPackage {
 public:
  DeckPackage() = default;
  DeckPackage(const DeckPackage&) = delete;
  DeckPackage& operator=(const DeckPackage&) = delete;
  ~DeckPackage();

  // Opens the package at `path` ("-": standard input) and its collection;
  // false when it cannot be read, is no package, or is damaged (reported).
  bool Open(std::string_view path, Diagnostics& diagnostics);

  // "collection.anki21b" and so on.
  const std::string& layout() const { return layout_; }
  bool current() const { return current_; }

  // The decks that hold cards, by name, with how many notes each holds
  // when `counted`; false when the collection cannot be read (reported).
  bool Decks(std::vector<PackageDeck>& decks, bool counted = true);
  // The note types, their templates, and with `counted` their notes.
  bool NoteTypes(std::vector<PackageNoteType>& types, bool counted = true);

  // Each note with a card in one of the decks `deckIds`, in creation
  // order: its id, its note type, its fields (split at the unit
  // separator) and those cards. `take` gives false to stop. false when the
  // collection cannot be read (reported).
  template <typename Take>
  bool Notes(const std::vector<long long>& deckIds, Take take);

  // The number of cards of the decks `deckIds`.
  std::size_t CardsOfNotes() const { return cards_.size(); }

  // The number of notes and cards (for info).
  bool Count(const char* table, long long& count);

 private:
  bool Prepare(const std::string& sql, sqlite3_stmt** statement);
  bool Step(sqlite3_stmt* statement, bool& row);
  bool Failed();  // reports the connection's error once; false
  bool NotesQuery(const std::vector<long long>& deckIds, sqlite3_stmt** statement);
  // The next note of the query: false at the end or on a failure.
  bool NextNote(sqlite3_stmt* statement, PackageNote& note, std::string_view& fields, bool& failed);
  bool Templates(std::vector<PackageNoteType>& types);
  void Finish(sqlite3_stmt* statement);

  std::string path_;
  Diagnostics* diagnostics_ = nullptr;
  sqlite3* db_ = nullptr;
  std::string layout_;
  bool current_ = false;
  bool reported_ = false;
  double started_ = 0;  // when the current query began (its time limit)
  // Notes: the cards of the decks as (note, ord, card), sorted, and where
  // the next note's cards begin.
  struct CardRow {
    long long note, ord, card;
    bool operator<(const CardRow& o) const {
      return note != o.note ? note < o.note : ord != o.ord ? ord < o.ord : card < o.card;
    }
  };
  std::vector<CardRow> cards_;
  std::size_t nextCard_ = 0;
  friend int PackageProgress(void*);
};

template <typename Take>
bool DeckPackage::Notes(const std::vector<long long>& deckIds, Take take) {
  sqlite3_stmt* statement = nullptr;
  if (!NotesQuery(deckIds, &statement)) return false;
  PackageNote note;
  std::string_view fields;
  bool failed = false;
  while (NextNote(statement, note, fields, failed)) {
    note.fields.clear();
    for (std::size_t from = 0;;) {
      const std::size_t us = fields.find('\x1F', from);
      note.fields.push_back(fields.substr(from, us == std::string_view::npos ? us : us - from));
      if (us == std::string_view::npos) break;
      from = us + 1;
    }
    if (!take(static_cast<const PackageNote&>(note))) break;
  }
  Finish(statement);
  return !failed;
}

// Writes a deck package of the older layout (collection.anki2), which
// every current version reads: one note of the Basic type (Front, Back)
// and one card per pair, all in the deck `deckName`. The pairs are UTF-8
// text, written as HTML. The package's bytes, or "" with `problem` said.
std::string MakeDeckPackage(std::string_view deckName,
                            const std::vector<std::pair<std::string, std::string>>& pairs,
                            long long now, std::string& problem);

}  // namespace quiztool
