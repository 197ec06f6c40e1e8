/* The floor of a deck package's import: a plain C program that opens the
 * unpacked collection and steps through its notes' fields in creation
 * order, as SQLite alone reads them.
 *
 *   deck_floor collection.anki2
 */
#include <sqlite3.h>
#include <stdio.h>

int main(int argc, char** argv) {
  sqlite3* db;
  sqlite3_stmt* statement;
  long long bytes = 0, notes = 0;
  if (argc != 2 || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 1;
  if (sqlite3_prepare_v2(db, "SELECT flds FROM notes ORDER BY id", -1, &statement, NULL) != SQLITE_OK)
    return 1;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    bytes += sqlite3_column_bytes(statement, 0);
    ++notes;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  printf("%lld notes, %lld bytes of fields\n", notes, bytes);
  return 0;
}
