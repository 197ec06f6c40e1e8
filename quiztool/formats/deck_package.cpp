// Deck packages: the archive, the collection in memory, its queries, and
// the writer of the older layout.
#include "quiztool/formats/deck_package.h"

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>

#include "platform/files/dos_files.h"
#include "quiztool/formats/html_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

// Reads and writes flash-card packages, zip archives that hold an SQLite collection. To read one,
// Open picks the newest collection in the archive, unpacks it within a size cap into a Buffer and
// hands that memory to SQLite, so that later queries need the archive no more. Open must succeed
// before Count, Decks, NoteTypes or NotesQuery is called, and NotesQuery before NextNote, which
// walks the card list it filled. Prepare, Step and Finish carry the queries; the first failure is
// reported once and kept in reported_, which the loops look at after they end. MakeDeckPackage
// goes the other way without a DeckPackage: it fills a database of the older layout in memory,
// serializes it and zips the bytes.
constexpr double kQuerySeconds = 30;           // a damaged database must not hang
constexpr zip_int64_t kMaxEntries = 1000000;   // media files included

// Seconds on the steady clock, so that a change of the wall clock cannot cut a query short or
// stretch its limit. The starting point is arbitrary: only differences between two calls mean
// anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Memory SQLite may free: the collection is handed over to it.
struct Buffer {
  // Comes from SQLite's allocator and must go back to it, since sqlite3_deserialize later takes
  // the block over and frees it itself. A copied Buffer would own the same block twice and free it
  // twice.
  unsigned char* data = nullptr;
  // `size` counts the bytes filled, `capacity` those allocated. Reserve changes only the capacity;
  // whoever writes into the room adds to `size`.
  std::size_t size = 0, capacity = 0;
  ~Buffer() { sqlite3_free(data); }
  // Room for at least `more` bytes beyond `size`, within `cap` in all;
  // false when that is more than the cap.
  bool Reserve(std::size_t more, std::size_t cap) {
    if (size + more <= capacity) return true;
    // One byte over the cap is allowed because ReadEntry asks for the announced size plus one,
    // which is cap + 1 for an entry exactly at the cap.
    if (size + more > cap + 1) return false;
    // Starts at 1 MiB and doubles, so that reading in small steps copies the data only a few
    // times. With nothing allocated, a request for 64 KiB gives 1 MiB and one for 1.5 MiB gives 2
    // MiB.
    std::size_t grown = capacity ? capacity * 2 : std::size_t{1} << 20;
    while (grown < size + more) grown *= 2;
    if (grown > cap + 1) grown = cap + 1;
    auto* bigger = static_cast<unsigned char*>(sqlite3_realloc64(data, grown));
    // A failed reallocation leaves the old block as it was, so `data` and `capacity` still match
    // and the destructor frees the right memory.
    if (!bigger) return false;
    data = bigger;
    capacity = grown;
    return true;
  }
  // Gives the block away: the caller, or whoever it passes the pointer to, has to free it, and the
  // destructor then finds null. `size` and `capacity` keep their old values.
  unsigned char* Release() {
    unsigned char* d = data;
    data = nullptr;
    return d;
  }
};

// Rounds down to whole mebibytes, as the shift drops the lower 20 bits.
std::string MiB(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// One archive entry, read to its end (its checksum checked) and at most
// kMaxCollection bytes of it, whatever the archive says its size is.
bool ReadEntry(zip_t* zip, zip_uint64_t index, Buffer& out, std::string& problem) {
  // The size the archive gives is only a first guess of the room needed.
  zip_stat_t stat;
  // The result of this Reserve is not needed: a missing or wrong size only means that the loop
  // below grows the buffer itself.
  if (zip_stat_index(zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
    out.Reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, kMaxCollection)) + 1,
                kMaxCollection);
  zip_file_t* file = zip_fopen_index(zip, index, 0);
  if (!file) {
    problem = std::string("the archive is damaged: ") + zip_strerror(zip);
    return false;
  }
  for (;;) {
    // Run before each read, so zip_fread is never handed an empty room, whose result of 0 would
    // look like the end of the entry.
    if (!out.Reserve(1 << 16, kMaxCollection)) {
      problem = "the collection unpacks to more than " + MiB(kMaxCollection) +
                "; no deck of words is that big (is it a zip bomb?)";
      zip_fclose(file);
      return false;
    }
    const zip_int64_t n = zip_fread(file, out.data + out.size, out.capacity - out.size);
    if (n < 0) {
      problem = std::string("the archive is damaged: ") + zip_file_strerror(file);
      zip_fclose(file);
      return false;
    }
    // Zero bytes is the end of the entry; a damaged one gives a negative count above.
    if (n == 0) break;
    out.size += static_cast<std::size_t>(n);
  }
  zip_fclose(file);
  return true;
}

// Unpacks a zstd-compressed collection, within kMaxCollection.
bool Unzstd(const Buffer& in, Buffer& out, std::string& problem) {
  ZSTD_DCtx* context = ZSTD_createDCtx();
  if (!context) {
    problem = "out of memory";
    return false;
  }
  // Limits the window a frame may ask for to 2^27 bytes (128 MiB), so the decoder's own memory is
  // bounded as well as the output. A frame that needs more fails as a zstd error.
  ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, 27);
  ZSTD_inBuffer input{in.data, in.size, 0};
  // What the last call returned: 0 once a frame is complete and flushed, otherwise a hint that
  // more is to come. It starts at 1 so that an empty input still enters the loop and is reported
  // as cut short.
  std::size_t last = 1;
  bool ok = true;
  // Input used up is not enough to stop, as the decoder may still hold output to flush; a finished
  // frame is not enough either, as another may follow it in the input.
  while (input.pos < input.size || last != 0) {
    if (!out.Reserve(1 << 16, kMaxCollection)) {
      problem = "the collection unpacks to more than " + MiB(kMaxCollection) +
                "; no deck of words is that big (is it a zip bomb?)";
      ok = false;
      break;
    }
    ZSTD_outBuffer output{out.data + out.size, out.capacity - out.size, 0};
    last = ZSTD_decompressStream(context, &output, &input);
    // Added before the error check, so `size` covers whatever the call wrote.
    out.size += output.pos;
    if (ZSTD_isError(last)) {
      problem = std::string("the collection is damaged (zstd: ") + ZSTD_getErrorName(last) + ")";
      ok = false;
      break;
    }
    // No input left, nothing written and the frame still open: another call could not get further,
    // so without this test the loop would not end.
    if (input.pos == input.size && output.pos == 0 && last != 0) {
      problem = "the collection is cut short (its zstd frame does not end)";
      ok = false;
      break;
    }
  }
  ZSTD_freeDCtx(context);
  return ok;
}

// The collation the current layout's names are kept in: case folded
// for ASCII, as this reader only needs an order, not the program's own.
int Unicase(void*, int an, const void* a, int bn, const void* b) {
  // Compared as unsigned bytes, so that UTF-8 bytes from 0x80 up sort after ASCII whatever the
  // sign of char.
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (int i = 0; i < an && i < bn; ++i) {
    const int cx = x[i] >= 'A' && x[i] <= 'Z' ? x[i] + 32 : x[i];
    const int cy = y[i] >= 'A' && y[i] <= 'Z' ? y[i] + 32 : y[i];
    if (cx != cy) return cx - cy;
  }
  // With an equal common part the shorter name comes first: "ab" against "ABC" gives 2 - 3 = -1.
  // Equal apart from ASCII case gives 0.
  return an - bn;
}

// Whether an archive entry's name is a path (which no deck package holds:
// its entries are the collection, "media" and numbered media files).
bool IsPath(const char* name) {
  // An empty name is refused along with the paths.
  if (!*name) return true;
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return true;
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

// SQLite calls this while a statement runs; a result other than 0 makes the statement stop with
// SQLITE_INTERRUPT, which Failed tells from damage. The time counts from started_, which Prepare
// sets, so each statement has its own 30 seconds.
int PackageProgress(void* self) {
  const auto* package = static_cast<const DeckPackage*>(self);
  return Now() - package->started_ > kQuerySeconds ? 1 : 0;
}

// Closing also frees the collection's memory, which Open gave to SQLite. Statements must be
// finished before this, as sqlite3_close refuses to close a connection that still has some.
DeckPackage::~DeckPackage() {
  if (db_) sqlite3_close(db_);
}

// Works in three stages: get a zip handle from standard input or a named file, check the entry
// names and unpack the best collection, then let SQLite open it from memory and look for the
// tables the queries need. Each failure gives one diagnostic and false.
bool DeckPackage::Open(std::string_view path, Diagnostics& diagnostics) {
  path_ = std::string(path);
  // Kept by address for Failed, so the diagnostics object must live as long as queries are made on
  // this package.
  diagnostics_ = &diagnostics;
  const auto fail = [&](const std::string& problem) {
    diagnostics.Error(path_, problem);
    return false;
  };

  zip_t* zip = nullptr;
  zip_error_t error;
  zip_error_init(&error);
  if (path == "-") {
    // Standard input cannot be read twice, and an archive is read from
    // its end: it is copied once into an unnamed scratch file, which the
    // zip reader then reads as it reads a named package, so memory holds
    // no more than for one (the collection alone).
    dos::TextFile in, spool;
    if (dos::OpenHostFileForReading(in, InputHostPath(path)) != dos::kOk)
      return fail("cannot read standard input");
    // TMPDIR counts only when it is an absolute path; unset, empty or relative, it gives way to
    // /tmp.
    const char* tmp = std::getenv("TMPDIR");
    const std::string beside = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/veltrix-package";
    if (const int rc = dos::CreateScratchFile(spool, beside); rc != dos::kOk)
      return fail("cannot keep standard input in a scratch file: " + DescribeFileCode(rc));
    // PeekByte is called to have the buffer filled; the whole run it holds is then written at once
    // and marked as used, so that the next peek has to fetch more.
    while (dos::PeekByte(in) >= 0) {
      const std::string_view run(reinterpret_cast<const char*>(in.buffer) + in.bufferPosition,
                                 in.bufferLength - in.bufferPosition);
      in.bufferPosition = in.bufferLength;
      if (const int rc = dos::Write(spool, run); rc != dos::kOk)
        return fail("cannot keep standard input in a scratch file: " + DescribeFileCode(rc));
    }
    // The loop ends alike at the end of input and at a read error; only this flag tells them
    // apart, and without it a truncated copy would be opened as the package.
    if (in.readFailed) return fail(CannotRead(InputHostPath(path), dos::kDiskReadError));
    int descriptor = -1;
    if (const int rc = dos::HandOverScratchFile(spool, descriptor); rc != dos::kOk)
      return fail("cannot keep standard input in a scratch file: " + DescribeFileCode(rc));
    int code = 0;
    zip = zip_fdopen(descriptor, ZIP_RDONLY, &code);
    // zip_fdopen takes the descriptor over only when it succeeds, so after a failure it has to be
    // closed here.
    if (!zip) {
      dos::CloseHandedOver(descriptor);
      zip_error_init_with_code(&error, code);
    }
  } else {
    bool regular = false;
    // Checked first so that a missing file and one that is not a regular file get the usual file
    // messages instead of a zip error.
    if (!dos::HostFileExists(path_, &regular)) return fail(CannotRead(path_, dos::kFileNotFound));
    if (!regular) return fail(CannotRead(path_, dos::kAccessDenied));
    int code = 0;
    zip = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!zip) zip_error_init_with_code(&error, code);
  }
  if (!zip) {
    // Not a zip archive and an inconsistent one get one plain message; other codes keep libzip's
    // own text, which must be copied before zip_error_fini releases the error.
    const int code = zip_error_code_zip(&error);
    std::string problem = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS
                              ? "not a deck package (no zip archive, or a damaged one)"
                              : std::string("cannot read it: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(problem);
  }
  zip_error_fini(&error);
  // Closes the archive on each return below. zip_discard drops the handle without writing, and the
  // collection has been copied out by then, so nothing in memory depends on it.
  struct Closer {
    zip_t* zip;
    ~Closer() { zip_discard(zip); }
  } closer{zip};

  // Checked before the names are walked, so that a huge directory does not cost a pass over it.
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  if (entries > kMaxEntries)
    return fail("the archive holds " + WithThousands(static_cast<long>(entries)) +
                " entries; a deck package with more than " + WithThousands(kMaxEntries) +
                " is refused");
  // The newest collection the package has: a current package carries an
  // older one too, only to tell old programs to update.
  static const char* const kCollections[] = {"collection.anki21b", "collection.anki21",
                                             "collection.anki2"};
  // The entry index of each name in kCollections, -1 where it is absent; if a name comes twice,
  // the later entry wins.
  zip_int64_t found[3] = {-1, -1, -1};
  for (zip_int64_t i = 0; i < entries; ++i) {
    // ZIP_FL_ENC_RAW gives the name's bytes as stored, without conversion, so the checks below see
    // what the archive really holds.
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) return fail(std::string("the archive is damaged: ") + zip_strerror(zip));
    if (IsPath(name))
      return fail(std::string("the archive holds an entry named by a path (") + name +
                  "), which no deck package does; it is refused");
    for (int k = 0; k < 3; ++k)
      if (std::strcmp(name, kCollections[k]) == 0) found[k] = i;
  }
  // kCollections runs from newest to oldest, so the first index found is the one to read. With
  // only .anki21 and .anki2 present, found is {-1, a, b} and `which` becomes 1.
  int which = 0;
  while (which < 3 && found[which] < 0) ++which;
  if (which == 3)
    return fail("no collection in the archive (collection.anki21b, .anki21 or .anki2); is it a "
                "deck package?");
  layout_ = kCollections[which];
  Buffer packed, collection;
  std::string problem;
  if (!ReadEntry(zip, static_cast<zip_uint64_t>(found[which]), packed, problem)) return fail(problem);
  // Only the newest name, .anki21b, holds a zstd-compressed database; the other two are stored as
  // the database itself.
  if (which == 0) {
    if (!Unzstd(packed, collection, problem)) return fail(problem);
    // Frees the compressed copy now instead of at the end of Open. Release has nulled the pointer,
    // so the destructor does not free it again.
    sqlite3_free(packed.Release());
  } else {
    // Moves ownership member by member. Swapping whole Buffers would go through a temporary whose
    // destructor also calls sqlite3_free.
    std::swap(collection.data, packed.data);
    std::swap(collection.size, packed.size);
    std::swap(collection.capacity, packed.capacity);
  }
  // The database header is 100 bytes long and starts with this text, its closing NUL being the
  // 16th byte compared. The size test also makes sure that the bytes at 18 and 19 below exist.
  if (collection.size < 100 || std::memcmp(collection.data, "SQLite format 3", 16) != 0)
    return fail(layout_ + " is no SQLite database; the package is damaged");
  // A database kept in write-ahead mode is read as one in rollback mode:
  // the memory it is read from has no log beside it.
  if (collection.data[18] == 2) collection.data[18] = 1;
  if (collection.data[19] == 2) collection.data[19] = 1;

  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) !=
      SQLITE_OK)
    return fail("out of memory");
  // These four settings come before the collection is loaded, so that its schema is under them
  // from the first statement: no direct writes to SQLite's internal tables, no schema use of
  // functions not marked harmless, and no triggers or views. A view named like a table therefore
  // cannot stand in for one.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  // The current layout declares columns with this collation; without it SQLite would reject
  // statements that need to compare by it.
  sqlite3_create_collation(db_, "unicase", SQLITE_UTF8, nullptr, Unicase);
  // Has SQLite call PackageProgress about every 10000 steps of its virtual machine. It keeps
  // `this`, so the package must not move while the connection is open.
  sqlite3_progress_handler(db_, 10000, PackageProgress, this);
  const std::size_t size = collection.size, capacity = collection.capacity;
  // SQLite now owns the memory: with FREEONCLOSE it frees the block when the connection closes,
  // and also when this call fails, which is why Release is called either way. READONLY keeps it
  // from changing the pages.
  if (sqlite3_deserialize(db_, "main", collection.Release(), static_cast<sqlite3_int64>(size),
                          static_cast<sqlite3_int64>(capacity),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK)
    return fail(std::string("the collection cannot be read: ") + sqlite3_errmsg(db_));

  sqlite3_stmt* statement = nullptr;
  if (!Prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN ('notes', "
               "'cards', 'decks', 'col')",
               &statement))
    return false;
  bool row = false, notes = false, cards = false, decks = false, col = false;
  // The pattern of the query loops here: Step gives false on failure and clears `row` at the end,
  // so the loop stops on both and reported_ tells which it was, after the statement is finished.
  while (Step(statement, row) && row) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    notes |= name == "notes";
    cards |= name == "cards";
    decks |= name == "decks";
    col |= name == "col";
  }
  Finish(statement);
  if (reported_) return false;
  // Decks are kept either in a table of their own or as JSON in `col`; one of the two must be
  // there besides notes and cards.
  if (!notes || !cards || (!decks && !col))
    return fail(layout_ + " holds no notes, cards and decks; it is no deck collection");
  // The layout is chosen by the tables found and not by the entry's name: a `decks` table means
  // the current one. Decks, NoteTypes and Templates pick their SQL by this.
  current_ = decks;
  return true;
}

// Reports the first failure only, as later ones are likely to follow from it. It must run before
// further SQLite calls, which would replace the error code and message it reads. reported_ is not
// reset here, and the false lets callers write `return Failed()`.
bool DeckPackage::Failed() {
  if (!reported_) {
    const bool slow = sqlite3_errcode(db_) == SQLITE_INTERRUPT;
    diagnostics_->Error(path_, slow ? "reading the collection took more than 30 seconds; it is "
                                      "damaged or far too big"
                                    : std::string("the collection is damaged (SQLite: ") +
                                          sqlite3_errmsg(db_) + ")");
  }
  reported_ = true;
  return false;
}

bool DeckPackage::Prepare(const std::string& sql, sqlite3_stmt** statement) {
  // Restarts the clock for PackageProgress. It goes on running between the steps of a statement,
  // so time the caller spends on each row counts too.
  started_ = Now();
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, statement, nullptr) != SQLITE_OK) {
    *statement = nullptr;
    return Failed();
  }
  return true;
}

// True for a row and for the end, which `row` tells apart; false only after a failure that has
// been reported.
bool DeckPackage::Step(sqlite3_stmt* statement, bool& row) {
  const int rc = sqlite3_step(statement);
  row = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
  return Failed();
}

// Accepts null, which Prepare leaves behind when it fails.
void DeckPackage::Finish(sqlite3_stmt* statement) { sqlite3_finalize(statement); }

// The table name goes into the SQL as it is, so it has to be a fixed name from the program. On
// failure `count` is 0 if the query could be prepared, and left as it was otherwise.
bool DeckPackage::Count(const char* table, long long& count) {
  sqlite3_stmt* statement = nullptr;
  if (!Prepare(std::string("SELECT count(*) FROM ") + table, &statement)) return false;
  bool row = false;
  const bool ok = Step(statement, row);
  count = row ? sqlite3_column_int64(statement, 0) : 0;
  Finish(statement);
  return ok;
}

namespace {
std::string Text(sqlite3_stmt* statement, int column) {
  // The text is asked for before its length: the call may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts that form. A NULL column gives an empty string.
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}
}  // namespace

// Joins two queries in memory: names by deck id first, then the decks that hold cards. A deck
// without cards of its own, such as a mere parent, is thus not listed. Without `counted` both
// counts are 0.
bool DeckPackage::Decks(std::vector<PackageDeck>& decks, bool counted) {
  decks.clear();
  std::map<long long, std::string> names;
  sqlite3_stmt* statement = nullptr;
  bool row = false;
  // In the older layout `col.decks` is one JSON object whose keys are the deck ids as text, hence
  // the cast.
  if (!Prepare(current_ ? "SELECT id, name FROM decks"
                        : "SELECT CAST(j.key AS INTEGER), json_extract(j.value, '$.name') "
                          "FROM col, json_each(col.decks) AS j",
               &statement))
    return false;
  while (Step(statement, row) && row) {
    std::string name = Text(statement, 1);
    // The current layout parts the names of a deck and its parent with
    // the unit separator.
    for (std::size_t at; (at = name.find('\x1F')) != std::string::npos;) name.replace(at, 1, "::");
    names[sqlite3_column_int64(statement, 0)] = name;
  }
  Finish(statement);
  if (reported_) return false;
  if (!Prepare(counted ? "SELECT did, count(DISTINCT nid), count(*) FROM cards GROUP BY did"
                       : "SELECT DISTINCT did, 0, 0 FROM cards",
               &statement))
    return false;
  while (Step(statement, row) && row) {
    PackageDeck deck;
    deck.id = sqlite3_column_int64(statement, 0);
    deck.notes = static_cast<std::size_t>(sqlite3_column_int64(statement, 1));
    deck.cards = static_cast<std::size_t>(sqlite3_column_int64(statement, 2));
    const auto it = names.find(deck.id);
    // Cards may point to a deck that has no name entry; such a deck is still listed, as "deck 5"
    // for id 5.
    deck.name = it != names.end() ? it->second : "deck " + std::to_string(deck.id);
    decks.push_back(deck);
  }
  Finish(statement);
  return !reported_;
}

// Both layouts are brought to the same four columns: id, name, field names joined by character 31,
// and note count (0 unless `counted`). One loop then reads either, and Templates adds the kinds
// and templates at the end.
bool DeckPackage::NoteTypes(std::vector<PackageNoteType>& types, bool counted) {
  types.clear();
  sqlite3_stmt* statement = nullptr;
  bool row = false;
  bool fieldsTable = false;
  if (current_) {
    if (!Prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'fields'",
                 &statement))
      return false;
    // Without a `fields` table the types are still listed, with no field names; naming the table
    // in the query would make it fail.
    fieldsTable = Step(statement, row) && row && sqlite3_column_int64(statement, 0) > 0;
    Finish(statement);
  }
  // The names are joined in field order, which the inner ORDER BY gives in the current layout and
  // the array's own order in the older one. That order matters, as templates are later matched to
  // fields by position.
  const std::string sql =
      current_ ? std::string("SELECT t.id, t.name, ") +
                     (fieldsTable ? "(SELECT group_concat(f.name, char(31)) FROM (SELECT name "
                                    "FROM fields WHERE ntid = t.id ORDER BY ord) AS f)"
                                  : "''") +
                     (counted ? ", (SELECT count(*) FROM notes WHERE mid = t.id)" : ", 0") +
                     " FROM notetypes AS t"
               : std::string("SELECT CAST(j.key AS INTEGER), json_extract(j.value, '$.name'), "
                             "(SELECT group_concat(json_extract(f.value, '$.name'), char(31)) FROM "
                             "json_each(j.value, '$.flds') AS f), ") +
                     std::string(counted ? "(SELECT count(*) FROM notes WHERE mid = CAST(j.key AS INTEGER))"
                                         : "0") +
                     " FROM col, json_each(col.models) AS j";
  if (!Prepare(sql, &statement)) return false;
  while (Step(statement, row) && row) {
    PackageNoteType type;
    type.id = sqlite3_column_int64(statement, 0);
    type.name = Text(statement, 1);
    const std::string fields = Text(statement, 2);
    // Splits at character 31: "Front", 31, "Back" gives two fields. An empty text gives none, not
    // one with an empty name, and a separator at the end gives an empty last field.
    for (std::size_t from = 0; !fields.empty();) {
      const std::size_t us = fields.find('\x1F', from);
      type.fields.push_back(fields.substr(from, us == std::string::npos ? us : us - from));
      if (us == std::string::npos) break;
      from = us + 1;
    }
    type.notes = static_cast<std::size_t>(sqlite3_column_int64(statement, 3));
    types.push_back(type);
  }
  Finish(statement);
  return !reported_ && Templates(types);
}

// Leaves `statement` ready for NextNote, and the caller has to finish it. The position is kept in
// cards_ and nextCard_, so a package can run one such walk at a time; a new call starts over and
// spoils the old one.
bool DeckPackage::NotesQuery(const std::vector<long long>& deckIds, sqlite3_stmt** statement) {
  // The cards of the decks, found in one pass over the cards; then the
  // notes are read in the order they are stored, by id, each with its
  // cards.
  std::string ids;
  // Gives "3,8" for ids 3 and 8. No ids give an empty list, which SQLite accepts in IN () and
  // which matches no card.
  for (long long id : deckIds) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  cards_.clear();
  nextCard_ = 0;
  if (!Prepare("SELECT nid, ord, id FROM cards WHERE did IN (" + ids + ")", statement)) return false;
  bool row = false;
  while (Step(*statement, row) && row)
    cards_.push_back({sqlite3_column_int64(*statement, 0), sqlite3_column_int64(*statement, 1),
                      sqlite3_column_int64(*statement, 2)});
  Finish(*statement);
  *statement = nullptr;
  if (reported_) return false;
  // NextNote relies on the cards being in ascending order of their note, the order in which the
  // second query returns the notes.
  std::sort(cards_.begin(), cards_.end());
  return Prepare("SELECT id, mid, flds FROM notes ORDER BY id", statement);
}

// Merges two sorted lists, the notes and cards_. With cards of notes 3, 3 and 7 and stored notes
// 1, 3, 5 and 7, it passes over 1, returns 3 with two cards, passes over 5 and returns 7. False
// means the end or a failure; `failed` is set only for the latter, so the caller must clear it
// first.
bool DeckPackage::NextNote(sqlite3_stmt* statement, PackageNote& note, std::string_view& fields,
                           bool& failed) {
  for (;;) {
    bool row = false;
    if (!Step(statement, row)) {
      failed = true;
      return false;
    }
    if (!row) return false;
    const long long id = sqlite3_column_int64(statement, 0);
    // Both run in id order: the cards of notes before this one have none.
    while (nextCard_ < cards_.size() && cards_[nextCard_].note < id) ++nextCard_;
    // No chosen deck has a card of this note. Once the cards are used up, the remaining notes are
    // stepped through until the query ends.
    if (nextCard_ == cards_.size() || cards_[nextCard_].note != id) continue;
    note.id = id;
    note.type = sqlite3_column_int64(statement, 1);
    note.cards.clear();
    // Consumes each card of the note, so nextCard_ stands at the next note's first card when the
    // following call begins.
    for (; nextCard_ < cards_.size() && cards_[nextCard_].note == id; ++nextCard_)
      note.cards.push_back({cards_[nextCard_].card, cards_[nextCard_].ord});
    // `fields` points into SQLite's memory and holds until the statement is stepped again or
    // finished; a caller that needs it longer must copy it.
    const unsigned char* text = sqlite3_column_text(statement, 2);
    fields = text ? std::string_view(reinterpret_cast<const char*>(text),
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)))
                  : std::string_view();
    return true;
  }
}

namespace {

// The current layout keeps a note type's and a template's settings as
// protocol buffers. Only a few fields of them are read: a varint or a
// string at a field number of the top message.
struct Protobuf {
  // A view only: the blob behind it belongs to the statement and is gone after the next step.
  std::string_view bytes;

  // Seven bits per byte, lowest first, the top bit saying that more follow: AC 02 gives 0x2C + (2
  // << 7) = 44 + 256 = 300. At most ten bytes are taken; running out of bytes or going beyond ten
  // gives false. `at` ends after the last byte read.
  static bool Varint(std::string_view b, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at < b.size(); shift += 7) {
      const auto byte = static_cast<unsigned char>(b[at++]);
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
  // The last value of field `number`: a varint in `number`, a string in
  // `text`; false when the field is not there (or the bytes are damaged).
  bool Find(std::uint64_t wanted, std::uint64_t* number, std::string_view* text) const {
    bool found = false;
    // Each round reads one key and its value and goes on to the end even after a match, because
    // the last value of a repeated field is the one that counts. Damage after a match still gives
    // true, with the value read before it.
    for (std::size_t at = 0; at < bytes.size();) {
      std::uint64_t key = 0, value = 0;
      if (!Varint(bytes, at, key)) return found;
      // The key holds the field number above its three lowest bits, which tell how the value is
      // stored: 0x0A is field 1 with a length before its bytes, 0x10 is field 2 as a varint.
      const std::uint64_t field = key >> 3;
      switch (key & 7) {
        case 0:
          if (!Varint(bytes, at, value)) return found;
          if (field == wanted && number) *number = value, found = true;
          break;
        // Fixed-size values are stepped over. This may take `at` past the end, where the loop's
        // test stops it.
        case 1: at += 8; break;
        case 5: at += 4; break;
        case 2:
          // `at` is within the bytes after a good Varint, so the subtraction cannot wrap, and a
          // length beyond what is left ends the search.
          if (!Varint(bytes, at, value) || value > bytes.size() - at) return found;
          if (field == wanted && text) *text = bytes.substr(at, value), found = true;
          at += value;
          break;
        // Other storage kinds have no length this reader knows, so it cannot find the next key.
        default: return found;
      }
    }
    return found;
  }
};

}  // namespace

// Fills in the kind and templates of types already listed by NoteTypes. A template whose type is
// not in the list is passed over.
bool DeckPackage::Templates(std::vector<PackageNoteType>& types) {
  // Points into `types`, which therefore must not grow or be reordered while the map is in use.
  std::map<long long, PackageNoteType*> byId;
  for (PackageNoteType& t : types) byId[t.id] = &t;
  sqlite3_stmt* statement = nullptr;
  bool row = false;
  if (current_) {
    // The kind (normal or cloze) is field 1 of the note type's config;
    // the front and back formats fields 1 and 2 of a template's.
    if (!Prepare("SELECT id, config FROM notetypes", &statement)) return false;
    while (Step(statement, row) && row) {
      const auto it = byId.find(sqlite3_column_int64(statement, 0));
      if (it == byId.end()) continue;
      const void* blob = sqlite3_column_blob(statement, 1);
      const Protobuf config{std::string_view(static_cast<const char*>(blob),
                                             blob ? static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)) : 0)};
      // Protocol buffers may leave out a field at its default, so a missing kind stays 0 and the
      // type is not cloze.
      std::uint64_t kind = 0;
      config.Find(1, &kind, nullptr);
      it->second->cloze = kind == 1;
    }
    Finish(statement);
    if (reported_) return false;
    if (!Prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'templates'",
                 &statement))
      return false;
    const bool templates = Step(statement, row) && row && sqlite3_column_int64(statement, 0) > 0;
    Finish(statement);
    // A collection without a `templates` table is no failure: its types just keep an empty
    // template list.
    if (reported_ || !templates) return !reported_;
    if (!Prepare("SELECT ntid, ord, config FROM templates ORDER BY ntid, ord", &statement))
      return false;
    while (Step(statement, row) && row) {
      const auto it = byId.find(sqlite3_column_int64(statement, 0));
      if (it == byId.end()) continue;
      const void* blob = sqlite3_column_blob(statement, 2);
      const Protobuf config{std::string_view(static_cast<const char*>(blob),
                                             blob ? static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)) : 0)};
      PackageTemplate t;
      t.ord = sqlite3_column_int64(statement, 1);
      std::string_view front, back;
      config.Find(1, nullptr, &front);
      config.Find(2, nullptr, &back);
      // Copied because the two views point into the row's blob, which the next step replaces.
      t.front = std::string(front);
      t.back = std::string(back);
      it->second->templates.push_back(t);
    }
  } else {
    // One row per template, each repeating its type's kind, so `cloze` is set again to the same
    // value for every template of a type.
    if (!Prepare("SELECT CAST(j.key AS INTEGER), json_extract(j.value, '$.type'), "
                 "json_extract(t.value, '$.ord'), json_extract(t.value, '$.qfmt'), "
                 "json_extract(t.value, '$.afmt') FROM col, json_each(col.models) AS j, "
                 "json_each(j.value, '$.tmpls') AS t",
                 &statement))
      return false;
    while (Step(statement, row) && row) {
      const auto it = byId.find(sqlite3_column_int64(statement, 0));
      if (it == byId.end()) continue;
      it->second->cloze = sqlite3_column_int64(statement, 1) == 1;
      PackageTemplate t;
      t.ord = sqlite3_column_int64(statement, 2);
      t.front = Text(statement, 3);
      t.back = Text(statement, 4);
      it->second->templates.push_back(t);
    }
  }
  Finish(statement);
  // The older layout's query has no ORDER BY, so the order is settled here for both: the template
  // with the lowest ord comes first.
  for (PackageNoteType& t : types)
    std::sort(t.templates.begin(), t.templates.end(),
              [](const PackageTemplate& a, const PackageTemplate& b) { return a.ord < b.ord; });
  return !reported_;
}

}  // namespace quiztool

// ------------------------------------------------------------ the writer --

namespace quiztool {
namespace {

// SHA-1, for the checksum a collection keeps of each note's first field
// (the program finds duplicates by it).
std::array<std::uint8_t, 20> Sha1(std::string_view text) {
  // The starting state and the four round constants below are fixed by the SHA-1 standard;
  // changing one would make the checksums useless to other programs.
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string m(text);
  // Pads to whole blocks of 64 bytes: a byte 0x80, zeros up to 56 modulo 64, then the length in
  // bits as eight bytes, highest first. A text of 3 bytes gets 52 zeros and fills one block; one
  // of 56 bytes has no room left for the length and takes two.
  const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
  m += static_cast<char>(0x80);
  while (m.size() % 64 != 56) m += '\0';
  for (int i = 7; i >= 0; --i) m += static_cast<char>((bits >> (8 * i)) & 0xFF);
  // `n` must be from 1 to 31, as a shift by 32 is undefined; the calls here use 1, 5 and 30.
  const auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
  for (std::size_t chunk = 0; chunk < m.size(); chunk += 64) {
    // The block's 16 words, highest byte first, are stretched to 80, one for each round.
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
      w[i] = (std::uint32_t{static_cast<std::uint8_t>(m[chunk + 4 * i])} << 24) |
             (std::uint32_t{static_cast<std::uint8_t>(m[chunk + 4 * i + 1])} << 16) |
             (std::uint32_t{static_cast<std::uint8_t>(m[chunk + 4 * i + 2])} << 8) |
             std::uint32_t{static_cast<std::uint8_t>(m[chunk + 4 * i + 3])};
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
      else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
      else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      else f = b ^ c ^ d, k = 0xCA62C1D6;
      const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = rotl(b, 30);
      b = a;
      a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::array<std::uint8_t, 20> digest;
  // Takes each word's bytes from the highest down: byte 5 is h[1] >> 16.
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The older layout's tables, as the program made them.
const char* const kSchema =
    "CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null, "
    "scm integer not null, ver integer not null, dty integer not null, usn integer not null, "
    "ls integer not null, conf text not null, models text not null, decks text not null, "
    "dconf text not null, tags text not null);"
    "CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null, "
    "mod integer not null, usn integer not null, tags text not null, flds text not null, "
    "sfld integer not null, csum integer not null, flags integer not null, data text not null);"
    "CREATE TABLE cards (id integer primary key, nid integer not null, did integer not null, "
    "ord integer not null, mod integer not null, usn integer not null, type integer not null, "
    "queue integer not null, due integer not null, ivl integer not null, factor integer not "
    "null, reps integer not null, lapses integer not null, left integer not null, odue integer "
    "not null, odid integer not null, flags integer not null, data text not null);"
    "CREATE TABLE revlog (id integer primary key, cid integer not null, usn integer not null, "
    "ease integer not null, ivl integer not null, lastIvl integer not null, factor integer not "
    "null, time integer not null, type integer not null);"
    "CREATE TABLE graves (usn integer not null, oid integer not null, type integer not null);"
    "CREATE INDEX ix_notes_usn on notes (usn);"
    "CREATE INDEX ix_cards_usn on cards (usn);"
    "CREATE INDEX ix_revlog_usn on revlog (usn);"
    "CREATE INDEX ix_cards_nid on cards (nid);"
    "CREATE INDEX ix_cards_sched on cards (did, queue, due);"
    "CREATE INDEX ix_revlog_cid on revlog (cid);"
    "CREATE INDEX ix_notes_csum on notes (csum);";

}  // namespace

// Returns the package's bytes, or an empty string with the reason in `problem`. `pairs` holds
// plain text, turned into HTML here, and `now` is in milliseconds, as the ids are built on it.
std::string MakeDeckPackage(std::string_view deckName,
                            const std::vector<std::pair<std::string, std::string>>& pairs,
                            long long now, std::string& problem) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) !=
      SQLITE_OK) {
    problem = "out of memory";
    if (db) sqlite3_close(db);
    return "";
  }
  // Reads the message before closing, since it belongs to the connection. `db` is gone afterwards,
  // so the result has to be returned at once.
  const auto failed = [&]() {
    problem = std::string("SQLite: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return std::string();
  };
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return failed();

  // Ids are times in milliseconds, as the program makes them: the deck
  // and the note type take the first, each note and card the next.
  const long long deckId = now, modelId = now + 1;
  // Most time columns and JSON entries take seconds; only `mod` and `scm` of `col` get the
  // milliseconds.
  const long long seconds = now / 1000;
  const std::string deck = std::to_string(deckId), model = std::to_string(modelId);
  const std::string name = Json(deckName);
  const std::string conf =
      "{\"nextPos\":1,\"estTimes\":true,\"activeDecks\":[1],\"sortType\":\"noteFld\","
      "\"timeLim\":0,\"sortBackwards\":false,\"addToCur\":true,\"curDeck\":" + deck +
      ",\"newBury\":true,\"newSpread\":0,\"dueCounts\":true,\"curModel\":\"" + model +
      "\",\"collapseTime\":1200}";
  // One note type whose two fields, Front and Back, stand in the order in which the notes below
  // store their texts. The doubled backslashes leave JSON escapes in the text, as a raw line break
  // inside a JSON string would be invalid.
  const std::string models =
      "{\"" + model + "\":{\"id\":" + model + ",\"name\":\"Basic\",\"type\":0,\"mod\":" +
      std::to_string(seconds) + ",\"usn\":-1,\"sortf\":0,\"did\":" + deck +
      ",\"tmpls\":[{\"name\":\"Card 1\",\"ord\":0,\"qfmt\":\"{{Front}}\",\"afmt\":"
      "\"{{FrontSide}}\\n\\n<hr id=answer>\\n\\n{{Back}}\",\"did\":null,\"bqfmt\":\"\","
      "\"bafmt\":\"\"}],\"flds\":[{\"name\":\"Front\",\"ord\":0,\"sticky\":false,\"rtl\":false,"
      "\"font\":\"Arial\",\"size\":20,\"media\":[]},{\"name\":\"Back\",\"ord\":1,\"sticky\":false,"
      "\"rtl\":false,\"font\":\"Arial\",\"size\":20,\"media\":[]}],\"css\":\".card {\\n "
      "font-family: arial;\\n font-size: 20px;\\n text-align: center;\\n color: black;\\n "
      "background-color: white;\\n}\\n\",\"latexPre\":\"\\\\documentclass[12pt]{article}\\n"
      "\\\\special{papersize=3in,5in}\\n\\\\usepackage[utf8]{inputenc}\\n"
      "\\\\usepackage{amssymb,amsmath}\\n\\\\pagestyle{empty}\\n\\\\setlength{\\\\parindent}{0in}"
      "\\n\\\\begin{document}\\n\",\"latexPost\":\"\\\\end{document}\",\"tags\":[],\"vers\":[],"
      "\"req\":[[0,\"any\",[0]]]}}";
  // The shared start of a deck's object, left open after a comma: each use below adds the name,
  // ids and closing brace. Its "conf":1 refers to the one entry of `dconf`.
  const std::string deckJson =
      "{\"desc\":\"\",\"extendRev\":50,\"collapsed\":false,\"newToday\":[0,0],"
      "\"timeToday\":[0,0],\"dyn\":0,\"extendNew\":10,\"conf\":1,\"revToday\":[0,0],"
      "\"lrnToday\":[0,0],";
  // Two decks, the default one under id 1 and the new one under its own. `name` comes from Json
  // with its quotes, so none are written around it.
  const std::string decks =
      "{\"1\":" + deckJson + "\"name\":\"Default\",\"usn\":0,\"id\":1,\"mod\":" +
      std::to_string(seconds) + "},\"" + deck + "\":" + deckJson + "\"name\":" + name +
      ",\"usn\":-1,\"id\":" + deck + ",\"mod\":" + std::to_string(seconds) + "}}";
  const std::string dconf =
      "{\"1\":{\"id\":1,\"name\":\"Default\",\"mod\":0,\"usn\":0,\"maxTaken\":60,\"autoplay\":"
      "true,\"timer\":0,\"replayq\":true,\"dyn\":false,\"new\":{\"delays\":[1,10],\"ints\":"
      "[1,4,7],\"initialFactor\":2500,\"order\":1,\"perDay\":20,\"bury\":true,\"separate\":"
      "true},\"lapse\":{\"delays\":[10],\"mult\":0,\"minInt\":1,\"leechFails\":8,"
      "\"leechAction\":0},\"rev\":{\"perDay\":100,\"ease4\":1.3,\"fuzz\":0.05,\"ivlFct\":1,"
      "\"maxIvl\":36500,\"bury\":true,\"minSpace\":1}}}";

  // Each statement with its values, in the order of its placeholders: a
  // number or a text.
  struct Value {
    bool text;
    long long number;
    // Only a view: the text must live until `run` returns. A temporary in the argument list does,
    // as it lasts to the end of the whole call expression.
    std::string_view string;
    Value(long long n) : text(false), number(n) {}
    Value(const std::string& t) : text(true), number(0), string(t) {}
  };
  const auto run = [&](const char* sql, std::initializer_list<Value> values) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    // SQLite counts placeholders from 1. One left without a value would be NULL, which the NOT
    // NULL columns reject.
    int k = 1;
    for (const Value& v : values) {
      if (v.text)
        sqlite3_bind_text(statement, k++, v.string.data(), static_cast<int>(v.string.size()),
                          SQLITE_TRANSIENT);
      else
        sqlite3_bind_int64(statement, k++, v.number);
    }
    // An INSERT gives no rows, so SQLITE_DONE is its only success.
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
  };
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  // The values go by column order: crt in seconds, mod and scm in milliseconds, then the fixed
  // numbers, then the four JSON texts and an empty tag list.
  if (!run("INSERT INTO col VALUES (1, ?, ?, ?, 11, 0, 0, 0, ?, ?, ?, ?, '{}')",
           {seconds, now, now, conf, models, decks, dconf}))
    return failed();
  // Notes and cards take ids in turn: with `now` 1000 the deck is 1000 and the type 1001, the
  // first note and card are 1002 and 1003, the second 1004 and 1005.
  long long id = now + 2;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::string front = TextToHtml(pairs[k].first), back = TextToHtml(pairs[k].second);
    // The checksum is of the first field as text: the first 32 bits of
    // its SHA-1.
    const std::array<std::uint8_t, 20> sum = Sha1(pairs[k].first);
    // Widened before shifting, so a first byte from 0x80 up cannot reach a sign bit. The bytes 0A
    // 00 00 01 give 167772161.
    const long long checksum = (static_cast<long long>(sum[0]) << 24) |
                               (static_cast<long long>(sum[1]) << 16) |
                               (static_cast<long long>(sum[2]) << 8) | sum[3];
    // A note's guid is the same for the same deck, place and text, so
    // that a package exported again updates the notes it brought.
    const std::array<std::uint8_t, 20> g =
        Sha1(std::string(deckName) + '\x1F' + std::to_string(k) + '\x1F' + front + '\x1F' + back);
    // The first 8 bytes of the hash as 16 hex digits. As the place `k` is hashed too, the same
    // pair twice in a deck gives two guids; `now` is left out, since it differs from export to
    // export.
    std::string guid;
    for (int i = 0; i < 8; ++i) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", g[i]);
      guid += hex;
    }
    const long long noteId = id++, cardId = id++;
    // The card goes in only if its note did. Its ord 0 names the type's single template, and its
    // due, k + 1, keeps new cards in the order of `pairs`.
    if (!run("INSERT INTO notes VALUES (?, ?, ?, ?, -1, '', ?, ?, ?, 0, '')",
             {noteId, guid, modelId, seconds, front + '\x1F' + back, front, checksum}) ||
        !run("INSERT INTO cards VALUES (?, ?, ?, 0, ?, -1, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, '')",
             {cardId, noteId, deckId, seconds, static_cast<long long>(k + 1)}))
      return failed();
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  sqlite3_int64 size = 0;
  // Has to come after COMMIT, to hold the finished data, and before the close. The result is a
  // separate block from SQLite's allocator, so it outlives the connection and is freed by
  // sqlite3_free at the end.
  unsigned char* collection = sqlite3_serialize(db, "main", &size, 0);
  sqlite3_close(db);
  if (!collection) {
    problem = "out of memory";
    return "";
  }

  // The archive, made in memory: the collection and an empty media list.
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer that libzip owns and lets grow as the archive is written into it.
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = archive ? zip_open_from_source(archive, ZIP_TRUNCATE, &error) : nullptr;
  std::string bytes;
  if (zip) {
    // The zip handle owns the source and would release it on closing. The extra reference keeps
    // the finished archive readable after zip_close; zip_source_free below gives it back.
    zip_source_keep(archive);
    static const char kMedia[] = "{}";
    // The last argument 0 leaves the collection's memory ours. libzip reads it only in zip_close,
    // so it must not be freed before then.
    zip_source_t* db = zip_source_buffer(zip, collection, static_cast<zip_uint64_t>(size), 0);
    zip_source_t* media = zip_source_buffer(zip, kMedia, 2, 0);
    const bool added = db && zip_file_add(zip, "collection.anki2", db, ZIP_FL_ENC_UTF_8) >= 0 &&
                       media && zip_file_add(zip, "media", media, ZIP_FL_ENC_UTF_8) >= 0;
    // zip_close does the actual writing. If it fails the handle stays open, so its message can be
    // read and it must then be discarded; if it succeeds the handle is gone.
    if (!added || zip_close(zip) < 0) {
      problem = std::string("zip: ") + zip_strerror(zip);
      zip_discard(zip);
    } else if (zip_source_open(archive) == 0) {
      // The length is found by going to the end and asking for the position; the source must then
      // be set back to the start for the read.
      zip_source_seek(archive, 0, SEEK_END);
      const zip_int64_t length = zip_source_tell(archive);
      zip_source_seek(archive, 0, SEEK_SET);
      bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
      // A short read would leave zeros at the end of the string, so anything but the full length
      // clears it, and the empty result tells the caller of the failure.
      if (length <= 0 || zip_source_read(archive, bytes.data(), bytes.size()) != length) {
        problem = "zip: the archive could not be read back";
        bytes.clear();
      }
      zip_source_close(archive);
    }
    zip_source_free(archive);
  } else {
    problem = std::string("zip: ") + zip_error_strerror(&error);
    // The open failed and so did not take the source over; the one reference is still ours to
    // free.
    if (archive) zip_source_free(archive);
  }
  zip_error_fini(&error);
  sqlite3_free(collection);
  return bytes;
}

}  // namespace quiztool
