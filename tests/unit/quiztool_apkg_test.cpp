// veltrix-quiz and deck packages: a package written by an independent
// library, the current layout made from the same notes, export read back
// by the sqlite3 program, and packages that are damaged or hostile.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "quiztool/formats/deck_cards.h"
#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::DirectoryNames;
using testing_support::QuizBytes;
using testing_support::ReadHostFile;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

// Made by tests/fixtures/quiztool/make_deck_package.js with the npm
// package anki-apkg-export 4.0.3.
const std::string kFixture = std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/woerter.apkg";

// The expected quiz is in a single-byte DOS code page: \x94 is ö and \xE1 is ß. The literal is
// split after \xE1 because the next letter, e, is a hex digit and would otherwise be read into the
// escape. Both the package as found and its copy in the current layout are compared with these
// bytes.
const std::string kFixtureQuiz =
    QuizBytes("W\x94rter", {{"sch\x94n", "beautiful"},
                            {"bread & butter", "Brot und Butter"},
                            {"die Stra\xE1" "e", "the street"},
                            {"der Hund", "the dog"},
                            {"big / tall", "gro\xE1"},
                            {"it's", "\"yes\""}});

// The two warnings that the fixture's notes cause, in the order in which they must appear. They
// depend on the notes alone, so both tests that import these notes share them and differ only in
// the path put in front.
std::string FixtureWarnings(const std::string& input) {
  return input + ": warning: 1 media reference ([sound:...], <img ...>) left out; a quiz holds "
                 "text only\n" +
         input + ": warning: 3 typographic characters (curly quotes, dashes, ..., blanks, "
                 "bullets) taken in plain form (--strict makes them errors)\n";
}

// A zip archive of the entries, made in memory.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // With no data and length 0 this is an empty buffer that grows as libzip writes to it;
  // ZIP_TRUNCATE below starts a new archive in it instead of looking for an existing one.
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
  // zip_close gives up the archive's own reference to the source. This extra one keeps the written
  // bytes alive so that they can be read afterwards, and zip_source_free below drops it.
  zip_source_keep(archive);
  // The last argument 0 of zip_source_buffer leaves the data owned by the caller. libzip reads it
  // only in zip_close, so the entries must outlive that call; they do, as they belong to the
  // caller of Zip.
  for (const auto& [name, data] : entries)
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, data.data(), data.size(), 0), 0);
  EXPECT_EQ(zip_close(zip), 0);
  zip_source_open(archive);
  // The size of the finished archive is not known beforehand, so it is taken from the position at
  // the end, and the source is then wound back to be read from its start.
  zip_source_seek(archive, 0, SEEK_END);
  std::string bytes(static_cast<std::size_t>(zip_source_tell(archive)), '\0');
  zip_source_seek(archive, 0, SEEK_SET);
  zip_source_read(archive, bytes.data(), bytes.size());
  zip_source_close(archive);
  zip_source_free(archive);
  zip_error_fini(&error);
  return bytes;
}

// One entry of a zip archive.
std::string Unzip(const std::string& path, const std::string& name) {
  // An archive that does not open and a name that is not in it both give an empty string.
  // Otherwise the result has the unpacked size that the archive states for the entry.
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!zip) return "";
  zip_stat_t stat;
  std::string bytes;
  if (zip_stat(zip, name.c_str(), 0, &stat) == 0) {
    bytes.resize(stat.size);
    zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
    zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
  }
  // Closes the archive without writing anything, which suits one opened only for reading.
  zip_discard(zip);
  return bytes;
}

// Stands in for the collation that the name columns of kCurrentSchema ask for. It compares bytes
// and, when one name begins the other, puts the shorter first: D1 comes before D10. It does not
// fold case, which is enough for building tables.
int Unicase(void*, int an, const void* a, int bn, const void* b) {
  const int n = std::min(an, bn);
  const int c = std::memcmp(a, b, static_cast<std::size_t>(n));
  return c ? c : an - bn;
}

// An SQLite database made by `sql` (with `attached` as "old" when given).
std::string Database(const std::string& sql, const std::string& attached = "") {
  // The database lives in memory and reaches the caller only as bytes.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // This has to come before the script runs, since SQLite rejects a CREATE TABLE whose column
  // names a collation it does not have.
  sqlite3_create_collation(db, "unicase", SQLITE_UTF8, nullptr, Unicase);
  // Attaching lets the script copy rows with SELECT ... FROM old.table. The script's own tables go
  // into main.
  if (!attached.empty()) {
    EXPECT_EQ(sqlite3_exec(db, ("ATTACH '" + attached + "' AS old").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  // Stays null when the script succeeds; sqlite3_free accepts null, so the call below needs no
  // check.
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  if (!attached.empty()) sqlite3_exec(db, "DETACH old", nullptr, nullptr, nullptr);
  sqlite3_int64 size = 0;
  // Gives the same bytes that a database file would hold, for "main" only, so nothing of an
  // attached database gets in except the rows the script copied. The buffer belongs to the caller
  // and is freed once the string has its copy.
  unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
  std::string bytes(reinterpret_cast<char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  sqlite3_close(db);
  return bytes;
}

// Makes one complete zstd frame. The buffer starts at the largest size the compressed data can
// need and is then cut to what was written. Empty input still gives a frame of a few bytes, which
// serves as the media entry in the packages below.
std::string Zstd(const std::string& bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
  return out;
}

// The tables of the current layout, as far as a reader needs them.
const char* const kCurrentSchema =
    "CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null, scm "
    "integer not null, ver integer not null, dty integer not null, usn integer not null, ls "
    "integer not null, conf text not null, models text not null, decks text not null, dconf "
    "text not null, tags text not null);"
    "INSERT INTO col VALUES (1, 0, 0, 0, 18, 0, 0, 0, '', '', '', '', '');"
    "CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null, mod "
    "integer not null, usn integer not null, tags text not null, flds text not null, sfld "
    "integer not null, csum integer not null, flags integer not null, data text not null);"
    "CREATE TABLE cards (id integer primary key, nid integer not null, did integer not null, "
    "ord integer not null, mod integer not null, usn integer not null, type integer not null, "
    "queue integer not null, due integer not null, ivl integer not null, factor integer not "
    "null, reps integer not null, lapses integer not null, left integer not null, odue integer "
    "not null, odid integer not null, flags integer not null, data text not null);"
    "CREATE TABLE decks (id integer PRIMARY KEY NOT NULL, name text NOT NULL COLLATE unicase, "
    "mtime_secs integer NOT NULL, usn integer NOT NULL, common blob NOT NULL, kind blob NOT "
    "NULL);"
    "CREATE TABLE notetypes (id integer NOT NULL PRIMARY KEY, name text NOT NULL COLLATE "
    "unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT NULL);"
    "CREATE TABLE fields (ntid integer NOT NULL, ord integer NOT NULL, name text NOT NULL "
    "COLLATE unicase, config blob NOT NULL, PRIMARY KEY (ntid, ord)) WITHOUT ROWID;"
    "CREATE TABLE templates (ntid integer NOT NULL, ord integer NOT NULL, name text NOT NULL "
    "COLLATE unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT NULL, "
    "PRIMARY KEY (ntid, ord)) WITHOUT ROWID;";

// A template's config as the current layout keeps it (a protocol buffer:
// field 1 the front's format, field 2 the back's), made in SQL from the
// text of two expressions of fewer than 128 bytes each.
std::string TemplateConfig(const std::string& front, const std::string& back) {
  // The bytes 10 and 18 are the keys of fields 1 and 2 with length-prefixed content: 1 * 8 + 2 and
  // 2 * 8 + 2. For '{{Front}}' the result starts with 10, 9 and the nine characters. A length from
  // 128 on would need two bytes, and length() counts characters, so the texts must be short and
  // plain ASCII. Both arguments are SQL expressions, so literal text comes with its own single
  // quotes.
  return "CAST(char(10, length(" + front + ")) || " + front + " || char(18, length(" + back +
         ")) || " + back + " AS BLOB)";
}

// The basic note type 7 (Front, Back) that Note's notes are of.
const std::string kBasicType =
    "INSERT INTO notetypes VALUES (7, 'Basic', 0, 0, x'');"
    "INSERT INTO fields VALUES (7, 0, 'Front', x''), (7, 1, 'Back', x'');"
    "INSERT INTO templates VALUES (7, 0, 'Card 1', 0, 0, " +
    TemplateConfig("'{{Front}}'", "'{{FrontSide}}<hr id=answer>{{Back}}'") + ");";

// Gives one note of type 7 and its single card, both with the same id; the deck is stored on the
// card, not on the note. Note(10, "le chat\x1f" "die Katze", 3) makes note 10 with guid g10 and
// card 10 in deck 3. The fields are separated by \x1f and go into a quoted SQL literal, so they
// must hold no single quote.
std::string Note(long long id, const std::string& fields, long long deck) {
  const std::string n = std::to_string(id);
  return "INSERT INTO notes VALUES (" + n + ", 'g" + n + "', 7, 0, -1, '', '" + fields +
         "', '', 0, 0, '');INSERT INTO cards VALUES (" + n + ", " + n + ", " + std::to_string(deck) +
         ", 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '');";
}

// A current-layout package of these notes and decks; the older
// collection it carries beside is the one that only says to update.
std::string CurrentPackage(const std::string& rows) {
  // This collection has a note of its own, so a reader that took it in place of the compressed one
  // would yield the wrong pairs and fail the tests.
  const std::string stub = Database(
      std::string(kCurrentSchema) + "INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x'');" +
      Note(1, "Please update to the latest version\x1f", 1));
  // Only collection.anki21b and media are zstd frames; collection.anki2 is stored as a plain
  // database. The basic type is added here, so rows need to bring only decks, notes and any
  // further types.
  return Zip({{"collection.anki2", stub},
              {"collection.anki21b", Zstd(Database(std::string(kCurrentSchema) + kBasicType + rows))},
              {"media", Zstd("")}});
}

// Checks the whole path from a foreign package to the quiz file, including the exact text on
// standard error, then repeats it with the fields swapped and the package read from standard
// input.
TEST(QuizToolApkg, APackageOfAnIndependentWriterImportsToItsPairs) {
  const std::string output = WorkPath("W.VLX");
  const auto run = RunQuizTool({"import", kFixture, "-o", output});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The warnings come first and the summary last, all on standard error. The six pairs are counted
  // after the cleaning that the warnings tell of.
  EXPECT_EQ(run.err, FixtureWarnings(kFixture) + output + ": 6 pairs written from " + kFixture + "\n");
  EXPECT_EQ(ReadHostFile(output), kFixtureQuiz);

  // Other fields, and the package on standard input.
  const int saved = dup(0);
  // Descriptor 0 is pointed at the package for one run. The duplicate taken above keeps the real
  // standard input, and fd can be closed at once because descriptor 0 now refers to the same open
  // file. As "-" has no file name ending to go by, the run names the format itself.
  const int fd = open(kFixture.c_str(), O_RDONLY);
  dup2(fd, 0);
  close(fd);
  const auto swapped =
      RunQuizTool({"import", "-", "--format", "apkg", "--columns", "2,1", "-o", WorkPath("S.VLX"), "-q"});
  // Standard input is put back before the checks, so that later runs in this process do not read
  // from the package.
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(swapped.exitCode, 0) << swapped.err;
  const std::string quiz = ReadHostFile(WorkPath("S.VLX"));
  // With columns 2,1 each pair is turned round. The text up to "bread" covers the title, the count
  // 6, the first pair as beautiful and schön, and the question of the second, whose answer begins
  // with "bread". Lines end in \r\n.
  EXPECT_EQ(quiz.substr(0, quiz.find("bread")), "W\x94rter\r\n6\r\nbeautiful\r\nsch\x94n\r\nBrot und Butter\r\n");
}

// Rebuilds the fixture's collection in the current layout with SQL alone, so that any difference
// in the quiz must come from how the reader handles the layout and not from the notes.
TEST(QuizToolApkg, TheCurrentLayoutOfTheSameNotesImportsToTheSameBytes) {
  const std::string old = WorkPath("old.anki2");
  WriteHostFile(old, Unzip(kFixture, "collection.anki2"));
  // The older layout keeps decks and note types as JSON objects in the col row, keyed by id as
  // text, hence the casts to integer. json_each gives one row per deck or type, and a second
  // json_each over flds or tmpls gives one per field or template. Notes and cards have the same
  // columns in both layouts and are copied whole.
  const std::string collection = Database(
      std::string(kCurrentSchema) +
          "INSERT INTO notes SELECT * FROM old.notes; INSERT INTO cards SELECT * FROM old.cards;"
          "INSERT INTO decks SELECT CAST(key AS INTEGER), json_extract(value, '$.name'), 0, 0, "
          "x'', x'' FROM old.col, json_each(old.col.decks);"
          "INSERT INTO notetypes SELECT CAST(key AS INTEGER), json_extract(value, '$.name'), 0, "
          "0, x'' FROM old.col, json_each(old.col.models);"
          "INSERT INTO fields SELECT CAST(j.key AS INTEGER), json_extract(f.value, '$.ord'), "
          "json_extract(f.value, '$.name'), x'' FROM old.col, json_each(old.col.models) AS j, "
          "json_each(j.value, '$.flds') AS f;"
          "INSERT INTO templates SELECT CAST(j.key AS INTEGER), json_extract(t.value, '$.ord'), "
          "json_extract(t.value, '$.name'), 0, 0, " +
          TemplateConfig("json_extract(t.value, '$.qfmt')", "json_extract(t.value, '$.afmt')") +
          " FROM old.col, json_each(old.col.models) AS j, json_each(j.value, '$.tmpls') AS t;",
      old);
  const std::string stub = Database(std::string(kCurrentSchema) +
                                    "INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x'');" +
                                    Note(1, "Please update to the latest version\x1f", 1));
  const std::string package = WorkPath("current.apkg");
  WriteHostFile(package, Zip({{"collection.anki2", stub},
                              {"collection.anki21b", Zstd(collection)},
                              {"media", Zstd("")}}));
  const std::string output = WorkPath("C.VLX");
  const auto run = RunQuizTool({"import", package, "-o", output});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, FixtureWarnings(package) + output + ": 6 pairs written from " + package + "\n");
  // The same constant as in the first test, so both layouts must give identical bytes.
  EXPECT_EQ(ReadHostFile(output), kFixtureQuiz);
}

// Covers the choice of a deck, the listing shown when a choice is needed or fails, and notes with
// too many or too few fields.
TEST(QuizToolApkg, DecksAreChosenByName) {
  // Deck levels are separated by \x1f in the table and by :: on the command line and in messages.
  // Default holds no cards, so four decks exist but only three are listed. Note 12 has a field
  // more than is used and note 13 one too few.
  const std::string rows =
      "INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x''), (2, 'Sprachen', 0, 0, x'', x''),"
      "(3, 'Sprachen\x1f" "Franz\xC3\xB6sisch', 0, 0, x'', x''), (4, 'Physik', 0, 0, x'', x'');" +
      Note(10, "le chat\x1f" "die Katze", 3) + Note(11, "Kraft\x1f" "F = m a", 4) +
      Note(12, "Sprache\x1f" "language\x1f" "extra", 2) + Note(13, "alone", 2);
  const std::string package = WorkPath("decks.apkg");
  WriteHostFile(package, CurrentPackage(rows));
  // In the listing Sprachen counts only its own notes, 12 and 13. Choosing it also brings note 10
  // from its subdeck and drops note 13, so two pairs remain, in the order of the note ids.
  const struct {
    std::vector<std::string> options;
    int exitCode;
    std::string quiz;
    std::string err;  // "@" the package
  } cases[] = {
      {{}, 1, "",
       "@: cards are in 3 decks: Physik (1 note), Sprachen (2 notes), Sprachen::Franz\xC3\xB6sisch "
       "(1 note); give --deck NAME (a deck takes its subdecks along)\n"},
      {{"--deck", "Physik"}, 0, QuizBytes("Physik", {{"Kraft", "F = m a"}}), ""},
      // A deck takes its subdecks along; a note of too few fields is left out.
      {{"--deck", "Sprachen"}, 0, QuizBytes("Sprachen", {{"le chat", "die Katze"}, {"Sprache", "language"}}),
       "@:3: warning: note 13 has 1 field and field 2 is wanted; it is left out\n"},
      {{"--deck", "Sprachen::Franz\xC3\xB6sisch"}, 0,
       QuizBytes("Sprachen::Franz\x94sisch", {{"le chat", "die Katze"}}), ""},
      {{"--deck", "Chemie"}, 1, "",
       "@: no deck named Chemie holds cards; the decks with cards are Physik (1 note), Sprachen "
       "(2 notes), Sprachen::Franz\xC3\xB6sisch (1 note)\n"},
  };
  for (const auto& c : cases) {
    // Several cases write the same D.VLX, hence -f. With -q the summary line is gone while
    // warnings and errors still appear, so the expected text can be compared whole.
    std::vector<std::string> args{"import", package, "-o", WorkPath("D.VLX"), "-q", "-f"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    std::string err = c.err;
    // The package's path is known only at run time, so the table marks its place with @. The path
    // must not hold an @ itself, or the loop would not end.
    for (std::size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, package);
    EXPECT_EQ(run.exitCode, c.exitCode) << (c.options.empty() ? "" : c.options[1]);
    EXPECT_EQ(run.err, err);
    // After a refused import the file may still hold the quiz of an earlier case, so it is
    // compared only on success.
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadHostFile(WorkPath("D.VLX")), c.quiz);
    }
  }
  // Wrong use of an option exits with 2, while a package that cannot be imported as asked exits
  // with 1.
  const auto usage = RunQuizTool({"import", package, "--format", "csv", "--deck", "x", "-o", WorkPath("X.VLX")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err, "--deck: only deck packages (apkg, colpkg) have decks\n");
}

// Made by tests/fixtures/quiztool/make_card_packages.mjs with the npm
// package genanki-js 2.0.0, which decides the cards of each note: a basic
// note, a reversed one, two of the optional reversed type (one with its
// reverse asked for), and two cloze notes.
const std::string kCards = std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/cards.apkg";

// Runs the import and info with each choice of cards and expects both to come to the same number
// of pairs.
TEST(QuizToolApkg, EveryCardANoteWouldShowGivesAPair) {
  // One line per note, except that the first cloze note takes two: 1 + 2 + 2 + 1 + 2 + 1 = 9 cards
  // from 6 notes. In the last note both deletions have the same number, so they make one card with
  // the answers joined by a comma.
  const std::vector<std::pair<std::string, std::string>> all = {
      {"der Hund", "the dog"},
      {"die Katze", "the cat"}, {"the cat", "die Katze"},
      {"das Haus", "the house"}, {"the house", "das Haus"},
      {"der Baum", "the tree"},
      {"[...] is the capital of France.", "Paris"},
      {"Paris is the capital of [country].", "France"},
      {"[...] and [...] are in Switzerland.", "Bern, Zurich"}};
  // The first card of each of the six notes: entries 2 and 4 are the reverses and entry 7 is the
  // second deletion of the first cloze note.
  const std::vector<std::pair<std::string, std::string>> first = {
      all[0], all[1], all[3], all[5], all[6], all[8]};
  const struct {
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {{{}, all}, {{"--cards", "all"}, all}, {{"--cards", "first"}, first}};
  // Leaving the option out must give the same as "all".
  for (const auto& c : cases) {
    const std::string output = WorkPath("CARDS.VLX");
    std::vector<std::string> args{"import", kCards, "-o", output, "-f"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, output + ": " + std::to_string(c.pairs.size()) + " pairs written from " +
                           kCards + "\n");
    EXPECT_EQ(ReadHostFile(output), QuizBytes("Karten", c.pairs));
    // info counts as import does.
    std::vector<std::string> info{"info", kCards};
    // The counts of notes and cards stay at 6 and 9 whatever is chosen; only the count of pairs
    // follows --cards, being 9 or 6.
    info.insert(info.end(), c.options.begin(), c.options.end());
    const auto described = RunQuizTool(info);
    EXPECT_EQ(described.exitCode, 0);
    EXPECT_NE(described.out.find("  Karten: 6 notes, 9 cards\nnotes: 6, cards: 9\ndescription: Karten\npairs: " +
                                 std::to_string(c.pairs.size()) + "\n"),
              std::string::npos)
        << described.out;
  }
  // An unknown value is a usage error; only the option's name is looked for, so the wording may
  // change.
  const auto usage = RunQuizTool({"import", kCards, "--cards", "some", "-o", WorkPath("X.VLX")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("--cards"), std::string::npos) << usage.err;
  // A vocabulary file has no cards to choose from, so even a valid value of --cards is refused
  // with exit code 2.
  WriteHostFile(WorkPath("v.kvtml"), "<kvtml version=\"2.0\"/>");
  const auto kvtml = RunQuizTool({"import", WorkPath("v.kvtml"), "--cards", "first", "-o", WorkPath("X.VLX")});
  EXPECT_EQ(kvtml.exitCode, 2);
  EXPECT_EQ(kvtml.err, "--cards: only deck packages and flash-card text exports have cards\n");
}

// The current layout keeps a note type's kind and its templates as
// protocol buffers; a type whose cards are no one field against another
// gives one pair a note, counted in one warning.
TEST(QuizToolApkg, CardsOfTheCurrentLayoutAndOfOtherNoteTypes) {
  // Type 8 is marked as cloze by its config, field 1 with the value 1, while the empty config of
  // type 9 leaves the kind at its default. Note 20 has two cards whose ord 0 and 1 stand for
  // deletions 1 and 2. The front of type 9 shows two fields at once, so it is not one field
  // against another.
  const std::string rows =
      "INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x'');"
      "INSERT INTO notetypes VALUES (8, 'Cloze', 0, 0, x'0801'), (9, 'Vocab', 0, 0, x'');"
      "INSERT INTO fields VALUES (8, 0, 'Text', x''), (8, 1, 'Extra', x''), (9, 0, 'Word', x''), "
      "(9, 1, 'Reading', x''), (9, 2, 'Meaning', x'');"
      "INSERT INTO templates VALUES (8, 0, 'Cloze', 0, 0, " +
      TemplateConfig("'{{cloze:Text}}'", "'{{cloze:Text}}<br>{{Extra}}'") + "), (9, 0, 'Recall', 0, 0, " +
      TemplateConfig("'{{Word}} {{Reading}}'", "'{{FrontSide}}<hr id=answer>{{Meaning}}'") + ");"
      "INSERT INTO notes VALUES (20, 'g20', 8, 0, -1, '', '{{c2::Rom}} liegt in {{c1::Italien}}.\x1f', '', 0, 0, ''),"
      "(21, 'g21', 9, 0, -1, '', 'Hund\x1fhunt\x1f" "dog', '', 0, 0, ''),"
      "(22, 'g22', 9, 0, -1, '', 'Katze\x1f\x1f" "cat', '', 0, 0, '');"
      "INSERT INTO cards VALUES (30, 20, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ''),"
      "(31, 20, 1, 1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ''),"
      "(32, 21, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ''),"
      "(33, 22, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '');";
  const std::string package = WorkPath("kinds.apkg");
  WriteHostFile(package, CurrentPackage(rows));
  const std::string output = WorkPath("K.VLX");
  const auto run = RunQuizTool({"import", package, "-o", output, "-q"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The two Vocab notes share one warning, and -q does not silence it.
  EXPECT_EQ(run.err, package + ": warning: 2 notes of a note type whose cards this reader does not "
                               "know (Vocab) each give one pair: the fields its first card template "
                               "shows, front to back, else its first two fields\n");
  // The cloze pairs follow the cards and not the text: c1, Italien, comes first although c2 stands
  // before it. Word and Reading are joined by a blank, and Katze, whose Reading is empty, keeps no
  // blank at its end.
  EXPECT_EQ(ReadHostFile(output), QuizBytes("Default", {{"Rom liegt in [...].", "Italien"},
                                                        {"[...] liegt in Italien.", "Rom"},
                                                        {"Hund hunt", "dog"},
                                                        {"Katze", "cat"}}));
}

// Calls the cloze functions directly. Deletions of the asked number turn into [...] or, with a
// hint, [hint], and their texts make up the answer; other deletions show their text. When nothing
// matches, the text comes back unchanged with an empty answer.
TEST(QuizToolApkg, ClozeDeletions) {
  const struct {
    std::string text;
    int number;
    std::string question, answer;
  } cases[] = {
      {"{{c1::Paris}} is in {{c2::France}}", 1, "[...] is in France", "Paris"},
      {"{{c1::Paris}} is in {{c2::France::country}}", 2, "Paris is in [country]", "France"},
      {"{{c1::a}}, {{c1::b}} and {{c2::c}}", 1, "[...], [...] and c", "a, b"},
      {"{{c12::x}}y", 12, "[...]y", "x"},
      // What is no deletion stands as it is.
      {"{{c0::x}} {{cx::y}} {{c1:z}}", 1, "{{c0::x}} {{cx::y}} {{c1:z}}", ""},
      {"{{c1::open", 1, "{{c1::open", ""},
  };
  for (const auto& c : cases) {
    std::string question, answer;
    quiztool::ClozeCard(c.text, c.number, question, answer);
    EXPECT_EQ(question, c.question) << c.text;
    EXPECT_EQ(answer, c.answer) << c.text;
  }
  // The numbers come back sorted and without repeats: 3, 1, 3 gives 1, 3.
  EXPECT_EQ(quiztool::ClozeNumbers("{{c3::a}} {{c1::b}} {{c3::c}}"), (std::vector<int>{1, 3}));
  // Openings without an end are read once each, not once per opening.
  std::string many;
  // This makes 1.2 million characters. Searching from each opening to the end of the text would
  // take some 120 billion steps, so a quadratic reader would show itself by running for minutes.
  for (int k = 0; k < 200000; ++k) many += "{{c1::";
  EXPECT_TRUE(quiztool::ClozeNumbers(many).empty());
}

// Keeps the error for a huge package readable: a few decks by name, the rest as a number.
TEST(QuizToolApkg, APackageOfManyDecksIsNamedInOneShortLine) {
  std::string rows;
  // Each deck gets one note, and the decks and notes use the same ids. Names are listed in text
  // order, so D10 and D100 come straight after D1 and before D2.
  for (int id = 1; id <= 3000; ++id) {
    const std::string name = "D" + std::to_string(id);
    rows += "INSERT INTO decks VALUES (" + std::to_string(id) + ", '" + name + "', 0, 0, x'', x'');" +
            Note(id, "q\x1f" "a", id);
  }
  const std::string package = WorkPath("many.apkg");
  WriteHostFile(package, CurrentPackage(rows));
  const struct {
    std::vector<std::string> options;
    std::string start;  // after the package's name
  } cases[] = {
      {{}, ": cards are in 3000 decks: D1 (1 note), D10 (1 note), D100 (1 note), "},
      {{"--deck", "Chemie"}, ": no deck named Chemie holds cards; the decks with cards are D1 (1 note), "},
  };
  for (const auto& c : cases) {
    // Both cases fail before a quiz is written, so M.VLX needs no -f.
    std::vector<std::string> args{"import", package, "-o", WorkPath("M.VLX"), "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind(package + c.start, 0), 0u) << run.err.substr(0, 200);
    // Ten decks are named, which leaves 3000 - 10 = 2,990.
    EXPECT_NE(run.err.find(" and 2,990 more (veltrix-quiz info names them all)"), std::string::npos)
        << run.err.substr(0, 400);
    // The limit includes the package's path, which opens the message.
    EXPECT_LT(run.err.size(), 400u);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

// What the sqlite3 program prints for a query on a database file.
std::string Sqlite3(const std::string& database, const std::string& query) {
  // The query stands in double quotes for the shell, so single quotes pass through as they are,
  // but a double quote inside it must reach the shell with a backslash.
  const std::string command = "sqlite3 '" + database + "' \"" + query + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  // When the pipe cannot be opened the loop does not start and the result is empty, which then
  // fails the caller's comparison.
  for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) {
    // pclose gives the exit status of the command, so a missing program or an SQL error fails here
    // with the command shown.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return out;
}

// Checks the exported package with programs that share no code with the exporter, then imports it
// again and compares the bytes.
TEST(QuizToolApkg, AnExportedPackageReadsBackThroughSqlite3ToTheSameNotes) {
  const std::string quiz = WorkPath("Q.VLX");
  // The pairs hold letters beyond ASCII, both kinds of quotes, and < and &, which need care
  // because note fields are HTML.
  const std::string original = QuizBytes("Caf\x82 & <Co>", {{"die Stra\xE1" "e", "la rue"},
                                                            {"a < b & c", "\"quoted\" 'too'"},
                                                            {"x", "y"}});
  WriteHostFile(quiz, original);
  const std::string package = WorkPath("q.apkg");
  const auto run = RunQuizTool({"export", quiz, "-o", package});
  // Stops the test here, since nothing below can work without the package.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // Unpacked by the unzip program, read by the sqlite3 program.
  const std::string database = WorkPath("collection.anki2");
  ASSERT_EQ(std::system(("unzip -p '" + package + "' collection.anki2 > '" + database + "'").c_str()), 0);
  // The field separator, character 31, is shown as a bar. In the fields < and & must be escaped as
  // HTML, quotes stay as they are, and ß has become two bytes of UTF-8.
  EXPECT_EQ(Sqlite3(database, "SELECT replace(flds, char(31), '|') FROM notes ORDER BY id"),
            "die Stra\xC3\x9F" "e|la rue\na &lt; b &amp; c|\"quoted\" 'too'\nx|y\n");
  // Expects three cards in a single deck, and looks up the deck and note type by the ids that the
  // cards and notes carry, so a broken link would give an empty name. Unlike the fields, the
  // deck's name is not escaped. After C++ and the shell have each taken off a layer of
  // backslashes, the JSON path reads $."id".name.
  EXPECT_EQ(Sqlite3(database,
                    "SELECT count(*), count(DISTINCT c.did), json_extract(col.decks, '$.\\\"' || "
                    "c.did || '\\\".name'), json_extract(col.models, '$.\\\"' || n.mid || "
                    "'\\\".name') FROM cards c JOIN notes n ON n.id = c.nid, col"),
            "3|1|Caf\xC3\xA9 & <Co>|Basic\n");
  EXPECT_EQ(Sqlite3(database, "PRAGMA integrity_check"), "ok\n");

  // And the companion takes it back to the same quiz.
  const auto back = RunQuizTool({"import", package, "-o", WorkPath("BACK.VLX"), "-q",
                                 "--description", "Caf\xC3\xA9 & <Co>"});
  EXPECT_EQ(back.exitCode, 0) << back.err;
  // The title is handed over in UTF-8 by --description and must come out as the single byte \x82
  // again.
  EXPECT_EQ(ReadHostFile(WorkPath("BACK.VLX")), original);
}

// Each case must fail with exit code 1 and one line of explanation, and must leave no file behind.
TEST(QuizToolApkg, DamagedAndHostilePackagesAreRefusedWithinBounds) {
  const std::string older = Unzip(kFixture, "collection.anki2");
  std::string damaged = older;
  // The first 100 bytes are the SQLite header. Keeping them lets the file pass as a database, so
  // the damage is met only when its pages are read; notsql.apkg covers the case where the header
  // itself is wrong.
  for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xA5);
  // More than the 256 MiB a collection may unpack to, in a few kilobytes.
  const std::string zeros((std::size_t{256} << 20) + 4096, '\0');
  const std::string bomb = Zstd(zeros);
  const struct {
    std::string name;
    std::string bytes;
    std::string message;  // after "PATH: "
  } cases[] = {
      {"text.apkg", "hello", "not a deck package (no zip archive, or a damaged one)"},
      {"empty.apkg", Zip({{"media", "{}"}}),
       "no collection in the archive (collection.anki21b, .anki21 or .anki2); is it a deck package?"},
      {"path.apkg", Zip({{"collection.anki2", older}, {"../../evil", "x"}}),
       "the archive holds an entry named by a path (../../evil), which no deck package does; it "
       "is refused"},
      {"notsql.apkg", Zip({{"collection.anki2", std::string(4096, 'x')}}),
       "collection.anki2 is no SQLite database; the package is damaged"},
      {"zstd.apkg", Zip({{"collection.anki21b", "not zstd at all"}}),
       "the collection is damaged (zstd: Unknown frame descriptor)"},
      {"short.apkg", Zip({{"collection.anki21b", Zstd(older).substr(0, 200)}}),
       "the collection is cut short (its zstd frame does not end)"},
      {"bomb.apkg", Zip({{"collection.anki21b", bomb}}),
       "the collection unpacks to more than 256 MiB; no deck of words is that big (is it a zip "
       "bomb?)"},
      {"deflated.apkg", Zip({{"collection.anki2", zeros}}),  // a quarter of a megabyte
       "the collection unpacks to more than 256 MiB; no deck of words is that big (is it a zip "
       "bomb?)"},
      {"tables.apkg", Zip({{"collection.anki2", Database("CREATE TABLE t (x);")}}),
       "collection.anki2 holds no notes, cards and decks; it is no deck collection"},
      {"damaged.apkg", Zip({{"collection.anki2", damaged}}),
       "the collection is damaged (SQLite: database disk image is malformed)"},
  };
  for (const auto& c : cases) {
    const std::string input = WorkPath(c.name);
    WriteHostFile(input, c.bytes);
    const auto run = RunQuizTool({"import", input, "-o", WorkPath("OUT.VLX")});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    // Compares only as much as the expected text is long, the 2 standing for the colon and blank
    // after the path. Further detail may follow on the line.
    EXPECT_EQ(run.err.substr(0, input.size() + 2 + c.message.size()), input + ": " + c.message)
        << c.name << ": " << run.err;
    // The first line break must also be the last character, which allows exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line: " << run.err;
    // The package itself must be the only file in the work directory: no OUT.VLX, no temporary
    // file. This is why each input is removed before the next case.
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{c.name}) << c.name;
    std::remove(input.c_str());
  }
}

}  // namespace
