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

// The quiz holds each accented letter as one byte, ö as 0x94 and ß as 0xE1. The literal "\xE1" "e"
// is split because a hex escape takes in all hex digits that follow, and the e would become part
// of it.
const std::string kFixtureQuiz =
    QuizBytes("W\x94rter", {{"sch\x94n", "beautiful"},
                            {"bread & butter", "Brot und Butter"},
                            {"die Stra\xE1" "e", "the street"},
                            {"der Hund", "the dog"},
                            {"big / tall", "gro\xE1"},
                            {"it's", "\"yes\""}});

// Both warnings start with the input path as it was given to the tool, so the same text serves the
// fixture and the package rebuilt from its notes.
std::string FixtureWarnings(const std::string& input) {
  return input + ": warning: 1 media reference ([sound:...], <img ...>) left out; a quiz holds "
                 "text only\n" +
         input + ": warning: 3 typographic characters (curly quotes, dashes, ..., blanks, "
                 "bullets) taken in plain form (--strict makes them errors)\n";
}

// A zip archive of the entries, made in memory.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The archive is written into a growing memory source that starts empty; ZIP_TRUNCATE tells
  // libzip to treat it as a new archive instead of looking for one in the zero bytes.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
  // zip_close drops the archive's reference to its source. This extra reference keeps the written
  // bytes alive until they have been read back, and zip_source_free below gives it up.
  zip_source_keep(archive);
  // The entry sources point into the caller's strings without copying them (the last argument 0
  // also means libzip won't free them), so the entries must stay alive until zip_close, which is
  // when their data is read and compressed.
  for (const auto& [name, data] : entries)
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, data.data(), data.size(), 0), 0);
  EXPECT_EQ(zip_close(zip), 0);
  // The finished archive is read back by seeking: the position at the end gives the size for the
  // string, then the source is rewound and read in one go.
  zip_source_open(archive);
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
  // An archive that can't be opened and a name that isn't in it both give an empty string, so a
  // caller sees a missing entry as empty content, not as a failure.
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!zip) return "";
  zip_stat_t stat;
  std::string bytes;
  // The stat comes first because it holds the unpacked size, which the buffer needs before the
  // read.
  if (zip_stat(zip, name.c_str(), 0, &stat) == 0) {
    bytes.resize(stat.size);
    zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
    zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
  }
  // The archive was opened just for reading, so it is discarded, which closes it without writing
  // anything.
  zip_discard(zip);
  return bytes;
}

// SQLite has no collation called unicase, and the schema below names it, so one must be registered
// before the tables can be made. Plain byte order is enough here: the common length is compared
// first, then the shorter text sorts first. For "ab" and "abc" the first two bytes are equal and
// the result is 2 - 3 = -1.
int Unicase(void*, int an, const void* a, int bn, const void* b) {
  const int n = std::min(an, bn);
  const int c = std::memcmp(a, b, static_cast<std::size_t>(n));
  return c ? c : an - bn;
}

// An SQLite database made by `sql` (with `attached` as "old" when given).
std::string Database(const std::string& sql, const std::string& attached = "") {
  // The database lives in memory and leaves as the bytes of a database file. The order matters:
  // the collation before any SQL that names it, the attached file before the SQL that reads from
  // "old", and serialization after the last change.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_create_collation(db, "unicase", SQLITE_UTF8, nullptr, Unicase);
  if (!attached.empty()) {
    // The path is put between single quotes as it stands, so it must not contain one itself.
    EXPECT_EQ(sqlite3_exec(db, ("ATTACH '" + attached + "' AS old").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  char* message = nullptr;
  // A failing statement fails the test with SQLite's own message. The message stays null on
  // success, which sqlite3_free accepts.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  if (!attached.empty()) sqlite3_exec(db, "DETACH old", nullptr, nullptr, nullptr);
  sqlite3_int64 size = 0;
  // With flags 0, SQLite returns a copy it has allocated. That copy is taken into the string and
  // must be released with sqlite3_free, not with free or delete.
  unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
  std::string bytes(reinterpret_cast<char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  sqlite3_close(db);
  return bytes;
}

// The buffer is first made as large as the worst case that zstd can need, then cut to the length
// really written. Empty input still gives a frame of a few bytes, which is what the media entry of
// the current layout gets.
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
    "COLLATE unicase, config blob NOT NULL, PRIMARY KEY (ntid, ord)) WITHOUT ROWID;";

// Gives the SQL for a note and its single card, which share one id; the card is what puts the note
// into a deck. Fields are separated by the byte 0x1F. They go into a quoted SQL literal unchanged,
// so they must not contain a single quote.
std::string Note(long long id, const std::string& fields, long long deck) {
  const std::string n = std::to_string(id);
  return "INSERT INTO notes VALUES (" + n + ", 'g" + n + "', 7, 0, -1, '', '" + fields +
         "', '', 0, 0, '');INSERT INTO cards VALUES (" + n + ", " + n + ", " + std::to_string(deck) +
         ", 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '');";
}

// A current-layout package of these notes and decks; the older
// collection it carries beside is the one that only says to update.
std::string CurrentPackage(const std::string& rows) {
  // The stub is a readable collection with a note of its own. A reader that took collection.anki2
  // although collection.anki21b is there would find this note in deck Default, and the expected
  // quizzes and deck lists would not match.
  const std::string stub = Database(
      std::string(kCurrentSchema) + "INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x'');" +
      Note(1, "Please update to the latest version\x1f", 1));
  // In this layout the new collection and the media list are zstd frames inside the zip, while the
  // older collection is stored as a bare database.
  return Zip({{"collection.anki2", stub},
              {"collection.anki21b", Zstd(Database(std::string(kCurrentSchema) + rows))},
              {"media", Zstd("")}});
}

TEST(QuizToolApkg, APackageOfAnIndependentWriterImportsToItsPairs) {
  // The first run checks the whole result: exit code, the complete error output with its warnings
  // and count of pairs, and the quiz byte for byte.
  const std::string output = WorkPath("W.VLX");
  const auto run = RunQuizTool({"import", kFixture, "-o", output});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, FixtureWarnings(kFixture) + output + ": 6 pairs written from " + kFixture + "\n");
  EXPECT_EQ(ReadHostFile(output), kFixtureQuiz);

  // Other fields, and the package on standard input.
  const int saved = dup(0);
  const int fd = open(kFixture.c_str(), O_RDONLY);
  // The fixture takes the place of the test's own standard input for this run, so that "-" reads
  // it. The saved descriptor is put back right after the run, before any check, so that later
  // tests find their input as it was.
  dup2(fd, 0);
  close(fd);
  // Standard input has no file name whose ending could tell the format, so it is named here.
  // Columns 2,1 make the second field the question and the first the answer.
  const auto swapped =
      RunQuizTool({"import", "-", "--format", "apkg", "--columns", "2,1", "-o", WorkPath("S.VLX"), "-q"});
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(swapped.exitCode, 0) << swapped.err;
  const std::string quiz = ReadHostFile(WorkPath("S.VLX"));
  // The cut at "bread" leaves the description, the count of 6, the first pair and the question of
  // the second. "beautiful" before "sch\x94n" shows that the fields were swapped.
  EXPECT_EQ(quiz.substr(0, quiz.find("bread")), "W\x94rter\r\n6\r\nbeautiful\r\nsch\x94n\r\nBrot und Butter\r\n");
}

// The fixture's notes are moved into the tables of the current layout and imported again. Since
// the notes are the same, warnings, count and quiz bytes must be too; just the package path in the
// messages differs.
TEST(QuizToolApkg, TheCurrentLayoutOfTheSameNotesImportsToTheSameBytes) {
  const std::string old = WorkPath("old.anki2");
  // ATTACH opens a database by its path, so the old collection has to be unpacked to a file first.
  WriteHostFile(old, Unzip(kFixture, "collection.anki2"));
  // Notes and cards are copied whole, which works because both layouts have the same columns in
  // the same order. Decks and note types are JSON objects in the old col row, keyed by id:
  // json_each gives one row for each key, the key is cast to the id and the name is taken out of
  // the value.
  const std::string collection = Database(
      std::string(kCurrentSchema) +
          "INSERT INTO notes SELECT * FROM old.notes; INSERT INTO cards SELECT * FROM old.cards;"
          "INSERT INTO decks SELECT CAST(key AS INTEGER), json_extract(value, '$.name'), 0, 0, "
          "x'', x'' FROM old.col, json_each(old.col.decks);"
          "INSERT INTO notetypes SELECT CAST(key AS INTEGER), json_extract(value, '$.name'), 0, "
          "0, x'' FROM old.col, json_each(old.col.models);",
      old);
  // The same stub as in CurrentPackage stands beside the real collection: importing it by mistake
  // would give one note, not six pairs.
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
  EXPECT_EQ(ReadHostFile(output), kFixtureQuiz);
}

TEST(QuizToolApkg, DecksAreChosenByName) {
  // A stored deck name separates parent and child with 0x1F, which the tool shows as "::". Deck 1
  // has no cards, deck 2 has notes 12 and 13, its subdeck 3 has note 10 and deck 4 has note 11.
  // The split literals keep letters such as F, d and e out of the hex escapes before them.
  const std::string rows =
      "INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x''), (2, 'Sprachen', 0, 0, x'', x''),"
      "(3, 'Sprachen\x1f" "Franz\xC3\xB6sisch', 0, 0, x'', x''), (4, 'Physik', 0, 0, x'', x'');" +
      Note(10, "le chat\x1f" "die Katze", 3) + Note(11, "Kraft\x1f" "F = m a", 4) +
      Note(12, "Sprache\x1f" "language\x1f" "extra", 2) + Note(13, "alone", 2);
  const std::string package = WorkPath("decks.apkg");
  WriteHostFile(package, CurrentPackage(rows));
  // The deck lists are sorted by name, leave out the empty Default and count a deck's own notes,
  // without those of its subdecks: Sprachen has 2, not 3. In the warning, the 3 after the package
  // fits note 13 being third among the chosen notes 10, 12 and 13. Its third field, "extra", is
  // why note 12 still makes a plain pair.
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
    // All cases write to the same file, so -f lets a later one replace what an earlier one left.
    // With -q the line about written pairs is gone, but the warning about note 13 still has to
    // appear.
    std::vector<std::string> args{"import", package, "-o", WorkPath("D.VLX"), "-q", "-f"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    std::string err = c.err;
    // The search starts from the front after each replacement, so the loop ends only if the
    // package path itself has no "@".
    for (std::size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, package);
    EXPECT_EQ(run.exitCode, c.exitCode) << (c.options.empty() ? "" : c.options[1]);
    EXPECT_EQ(run.err, err);
    // After a refused import the file may still be the one of an earlier case, so it is compared
    // only when the import succeeds.
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadHostFile(WorkPath("D.VLX")), c.quiz);
    }
  }
  // A deck option with a format that has no decks is an error in the command line, so the exit
  // code is 2, where an import that fails on its content gives 1.
  const auto usage = RunQuizTool({"import", package, "--format", "csv", "--deck", "x", "-o", WorkPath("X.VLX")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err, "--deck: only deck packages (apkg, colpkg) have decks\n");
}

TEST(QuizToolApkg, APackageOfManyDecksIsNamedInOneShortLine) {
  // Each of the 3000 decks gets one note, so that all of them have cards and would belong in the
  // list.
  std::string rows;
  for (int id = 1; id <= 3000; ++id) {
    const std::string name = "D" + std::to_string(id);
    rows += "INSERT INTO decks VALUES (" + std::to_string(id) + ", '" + name + "', 0, 0, x'', x'');" +
            Note(id, "q\x1f" "a", id);
  }
  const std::string package = WorkPath("many.apkg");
  WriteHostFile(package, CurrentPackage(rows));
  // The names sort as text, not as numbers, so D1 is followed by D10 and D100, not by D2.
  const struct {
    std::vector<std::string> options;
    std::string start;  // after the package's name
  } cases[] = {
      {{}, ": cards are in 3000 decks: D1 (1 note), D10 (1 note), D100 (1 note), "},
      {{"--deck", "Chemie"}, ": no deck named Chemie holds cards; the decks with cards are D1 (1 note), "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"import", package, "-o", WorkPath("M.VLX"), "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(package + c.start, 0), 0u) << run.err.substr(0, 200);
    // Ten decks are named and the rest is counted: 3000 - 10 = 2,990. The limit of 400 bytes below
    // includes the package path, and the single line break shows that the message stays one line.
    EXPECT_NE(run.err.find(" and 2,990 more (veltrix-quiz info names them all)"), std::string::npos)
        << run.err.substr(0, 400);
    EXPECT_LT(run.err.size(), 400u);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

// What the sqlite3 program prints for a query on a database file.
std::string Sqlite3(const std::string& database, const std::string& query) {
  // The command goes through the shell, with the path in single quotes and the query in double
  // quotes. A double quote meant for SQL must therefore reach the shell with a backslash before
  // it.
  const std::string command = "sqlite3 '" + database + "' \"" + query + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) {
    // pclose gives the exit status, so a missing sqlite3 program or a query it rejects fails the
    // test here and not merely through a wrong text.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return out;
}

TEST(QuizToolApkg, AnExportedPackageReadsBackThroughSqlite3ToTheSameNotes) {
  const std::string quiz = WorkPath("Q.VLX");
  // The description and the pairs contain &, <, >, both kinds of quotes and accented letters, the
  // characters that the HTML of the fields and the change to UTF-8 could spoil.
  const std::string original = QuizBytes("Caf\x82 & <Co>", {{"die Stra\xE1" "e", "la rue"},
                                                            {"a < b & c", "\"quoted\" 'too'"},
                                                            {"x", "y"}});
  WriteHostFile(quiz, original);
  const std::string package = WorkPath("q.apkg");
  const auto run = RunQuizTool({"export", quiz, "-o", package});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // Unpacked by the unzip program, read by the sqlite3 program.
  const std::string database = WorkPath("collection.anki2");
  // The queries below need this file, so the test stops here if it can't be unpacked.
  ASSERT_EQ(std::system(("unzip -p '" + package + "' collection.anki2 > '" + database + "'").c_str()), 0);
  // Fields are HTML, so < and & are stored as entities while quotes stay as they are. The
  // separator 0x1F is turned into "|" to make it visible in the expected text.
  EXPECT_EQ(Sqlite3(database, "SELECT replace(flds, char(31), '|') FROM notes ORDER BY id"),
            "die Stra\xC3\x9F" "e|la rue\na &lt; b &amp; c|\"quoted\" 'too'\nx|y\n");
  // Three cards must share one deck. The deck and note type names are looked up in the JSON of col
  // by id; the ids are quoted in the JSON path because the keys are made of digits, and each quote
  // is escaped once for C++ and once for the shell. Unlike the fields, the deck name is stored
  // without HTML entities.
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
  // Equality of the whole file shows that the entities became plain characters again and that é,
  // given in the description as the UTF-8 bytes C3 A9, came back as the byte 0x82.
  EXPECT_EQ(ReadHostFile(WorkPath("BACK.VLX")), original);
}

TEST(QuizToolApkg, DamagedAndHostilePackagesAreRefusedWithinBounds) {
  const std::string older = Unzip(kFixture, "collection.anki2");
  std::string damaged = older;
  // The first 100 bytes are the SQLite file header. They are kept so that the file still passes as
  // a database and the damage shows up when its pages are read.
  for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xA5);
  // More than the 256 MiB a collection may unpack to, in a few kilobytes.
  const std::string zeros((std::size_t{256} << 20) + 4096, '\0');
  const std::string bomb = Zstd(zeros);
  // The cases follow the steps of an import: the zip itself, its entry names, the choice of a
  // collection, the zstd frame, the unpacked size, and then the database and its tables. The size
  // limit is tried twice, through zstd and through the zip's own compression, because the two
  // unpack in different ways.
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
    // Just the start of the line is compared, so a message may go on after the expected text. The
    // next check wants the first line break to be the last byte, which makes it one line.
    EXPECT_EQ(run.err.substr(0, input.size() + 2 + c.message.size()), input + ": " + c.message)
        << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line: " << run.err;
    // The input must be the sole file in the directory: no quiz was written and no unpacked
    // collection was left behind. For that reason each input is removed at the end of its round.
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{c.name}) << c.name;
    std::remove(input.c_str());
  }
}

}  // namespace
