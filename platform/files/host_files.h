// Host files named by host paths, for the few files that live outside the
// DOS drives: the answer history in the user's state directory. The DOS
// file layer (dos_files.h) stays the way to everything a DOS program names.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hostfiles {

// Appends one record to the file with a single write on a descriptor opened
// with O_APPEND, so records of programs appending at the same time never
// interleave. The file is made (mode 0600) when it is missing, and so are
// its missing directories (0700). No fsync: a power cut may lose the last
// records, and can tear only the very last one. When the file does not end
// in a line feed (a record torn before), one goes in front of the record so
// that the torn one stays a line of its own. Gives 0 or the errno of the
// failure; nothing is ever left open. Anything but a regular file at the
// path (a FIFO, a device) is left alone: EINVAL.
int AppendRecord(const std::string& path, std::string_view record);

// AppendRecord for a file written again and again (the history, a line per
// try): the descriptor stays open between records, so a record costs its
// one write. Before a record that comes a second or more after the last
// look, a statx of the descriptor (names and size only) tells whether the
// file was removed or replaced (no name is left on the open file), and then
// the path is opened again, and whether another writer left a torn line; a
// record for another path closes the old one. Records less than a second
// apart go on the same descriptor. The same guarantees as AppendRecord:
// one write per record, O_APPEND, the line feed in front of a record after
// a torn one (seen at a look), a regular file only, a FIFO never waited
// for. A failed open is tried again at the next record.
class RecordAppender {
 public:
  // `lookAgain`: how long records share one look at the file (tests: 0).
  explicit RecordAppender(std::chrono::milliseconds lookAgain = std::chrono::seconds(1))
      : lookAgain_(lookAgain) {}
  RecordAppender(const RecordAppender&) = delete;
  RecordAppender& operator=(const RecordAppender&) = delete;
  ~RecordAppender() { Close(); }

  // 0 or the errno of the failure, as AppendRecord.
  int Append(const std::string& path, std::string_view record);
  void Close();
  bool open() const { return fd_ >= 0; }

 private:
  std::chrono::milliseconds lookAgain_;
  int fd_ = -1;
  std::string path_;
  long long expectedSize_ = -1;  // the size after the last record written here
  std::chrono::steady_clock::time_point lookedAt_;
};

// The file from its start to its end, handed to `take` a piece at a time
// (a piece ends anywhere, not at a line end): 0, or the errno of the
// failure, as ReadWholeFile. Once `enough` is true (set by `take`) the rest
// is not read: a reader that has seen the file is no good stops there.
int ReadInPieces(const std::string& path, const std::function<void(std::string_view)>& take,
                 const bool* enough = nullptr);

// The whole file: 0, or the errno of the failure (ENOENT for a missing file,
// EISDIR for a directory, EINVAL for anything else but a regular file).
int ReadWholeFile(const std::string& path, std::string& bytes);

// The user's state directory: $XDG_STATE_HOME when it is an absolute path,
// else $HOME/.local/state (the home from the password database when HOME is
// unset or relative); "" when there is none.
std::string StateHome();

// An absolute path for `path`: the real path when it exists (links
// resolved), otherwise the path made absolute against the working directory
// with "." and ".." taken out.
std::string CanonicalPath(const std::string& path);

// Whether `path` is a regular file of this user's own (not followed
// through a link): a file another user put in a shared directory is no
// file of this user's to act on.
bool IsOwnFile(const std::string& path);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
// closed. Called first in every program, before any file is opened: a
// program started with one closed would get that number for its next file,
// and a message meant for standard error would land in it (a quiz). False
// when one is closed and /dev/null cannot be had; the program then ends.
bool OpenStandardDescriptors();

// Whether two host paths name one file: the same device and inode, links
// followed (a symbolic link to a file and a second hard name of it are that
// file). False when either is not there.
bool SameFile(const std::string& a, const std::string& b);

// The names of the regular files (links followed) in a host directory, in
// no particular order: 0, or the errno of the failure (ENOENT when the
// directory is not there).
int RegularFilesIn(const std::string& directory, std::vector<std::string>& names);

// A file read from its start a piece at a time as the reader asks for them
// (ReadInPieces hands them on instead): for reading several files side by
// side. Only a regular file is opened, without waiting for a FIFO.
class PieceReader {
 public:
  PieceReader() = default;
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;
  ~PieceReader() { Close(); }
  // 0, or the errno of the failure (EINVAL for anything but a regular file,
  // EISDIR for a directory).
  int Open(const std::string& path);
  // The next piece; false at the end, or after a failure (error()).
  bool Next(std::string_view& piece);
  int error() const { return error_; }
  void Close();

 private:
  int fd_ = -1;
  int error_ = 0;
  std::vector<char> buffer_;
};

// Puts a small file at `path` only when nothing is there: written beside,
// then given its name with link(2), which never replaces. 0, EEXIST when a
// file is there already, or the errno of the failure. The file's directory
// and its missing parents are made (0700).
int CreateOnce(const std::string& path, std::string_view bytes);

}  // namespace hostfiles
