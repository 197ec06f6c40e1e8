// The DOS file services on a POSIX file system: drives, DOS paths, the
// directory search, attributes, directories, text files and a file copy.
// The program logic names every file the DOS way ("C:\VELTRIX.OPT",
// quizDirectory + "\" + name + ".VLX") and gets DOS result codes back; this
// layer is the only place that knows where those files really are.
//
// Host decisions
// - Drives. Drive X's root is the host directory named by the environment
//   variable VELTRIX_DRIVE_X. Drive C defaults to $XDG_DATA_HOME/veltrix/C
//   (~/.local/share/veltrix/C when XDG_DATA_HOME is unset), made on first
//   use. Any other letter exists only while its variable names a directory.
//   Each drive keeps its own current directory, at first its root. At
//   start drive C is the current drive; its current directory is the
//   process's working directory when that lies inside C's root.
//   Besides the lettered drives there is the host drive: its root is "/",
//   it has no letter, and its current directory is the process's working
//   directory.
// - Paths. "X:\a\b" (from drive X's root), "X:a" (from drive X's current
//   directory), "\a" (from the current drive's root), "a\b" (from the
//   current directory). "\" and "/" both separate components. A path that
//   begins with "/" is a host absolute path on the host drive, where a
//   component that is exactly an entry's host name names it. "." and ".."
//   (blanks at their end dropped) work as usual; ".." never climbs above a
//   drive's root. A byte below 32 makes a path invalid (3).
// - Names (dos_names.h). A name is cut to 8.3 and put in upper case, as DOS
//   does ("abcdefghijkl.VLX" is ABCDEFGH.VLX; "AB      .VLX" is AB.VLX); an
//   empty base, a second dot or a byte DOS refuses makes it invalid (3).
//   Each host entry is seen under one DOS name: its own when it is 8.3 in
//   any case, otherwise a short alias (LongerFrenchQuiz.vlx is
//   LONGER~1.VLX); every service works through that name.
// - Hidden is a leading dot on the host: the DOS name VELTRIX.OPT matches the
//   host entries VELTRIX.OPT and .VELTRIX.OPT (the visible one first), and
//   setting or clearing the hidden attribute renames. Read-only is a file
//   with no write permission bit. There are no system files or volume labels.
// - Program files. The DOS name X.EXE names the host file `x` (VELTRIX.EXE is
//   `veltrix`), created in lower case; the directory search lists a regular,
//   executable host file without a dot in its name as X.EXE.
// - Writing is atomic. Create and OpenForAppending write a hidden sibling of
//   the target in the same directory; Close flushes it to the disk and
//   renames it over the target. Until then, and after any failure, the old
//   file is untouched: a crash, a kill or a full disk leaves the old file or
//   the new one, never a mixture. CopyFile works the same way at its target.
//   A sibling left by a killed writer goes at the next write in its
//   directory; one whose writer still runs is never touched.
// - Links. Nothing is written through a symbolic link: a link in the place
//   of a file being written (replaced, copied over, locked) is replaced
//   itself, and what it leads to stays as it was. Reading follows links.
//   Two exceptions, each whole at every moment: a scratch file is not
//   waited for on the disk (CreateScratch, ShareFile), and AppendInPlace
//   adds a few hundred bytes to a file with a single write.
// - Locks. LockFile takes a record lock for a read-modify-write that other
//   programs may do at the same time (a shared quiz directory).
// - Nothing here ever starts a program or a command interpreter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// ------------------------------------------------------------ result codes --
enum : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kSharingViolation = 32,  // "in use": another program holds the file's lock
  kNoMoreFiles = 18,
  kFileExists = 80,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpenForInput = 104,
  kFileNotOpenForOutput = 105,
};

// -------------------------------------------------------------- attributes --
enum : std::uint8_t {
  kReadOnly = 1,
  kHidden = 2,
  kSystem = 4,
  kVolumeId = 8,
  kDirectory = 16,
  kArchive = 32,
  kAnyFile = 63,
};

// ------------------------------------------------------ drives and folders --
// Forgets the drives and current directories; the next call reads the
// environment and the process's working directory again. For tests.
void ResetFileLayer();

// From now on a write past the file size limit (ulimit -f) fails with its
// code rather than killing the program with SIGXFSZ. The layer does it
// before its own writes; a program that also writes to its standard
// output calls it at start.
void IgnoreFileSizeLimitSignal();

// Makes a directory, one level (its parent must exist): 0, 3 (the parent is
// missing or the drive cannot be selected), 5 (the name exists or the host
// refused).
int MakeDirectory(std::string_view path);

// Changes the current directory. A leading "X:" first makes X the current
// drive (15 when it cannot be selected; then nothing changes); "X:" alone
// then succeeds. A leading "/" selects the host drive in the same way. The
// rest must name an existing directory (3 otherwise; a drive selected before
// stays selected), which becomes its drive's current directory.
int ChangeDirectory(std::string_view path);

// The current directory of the current drive: "C:\QUIZ\FRENCH" for a
// lettered drive (names upper case), the host path for the host drive.
std::string CurrentDirectory();

// The host path a DOS path stands for: an existing entry under its own host
// name, a new one under the name it would be created with. 0, 3 or 15.
int HostPathOf(std::string_view path, std::string& hostPath);

// ------------------------------------------------------- directory search --
// A search over one directory. `name` is the DOS name of the entry found
// (upper case, "X.EXE" for a host program), `attributes` its attributes.
struct SearchRec {
  std::string name;
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
  std::string hostName;   // the host entry of `name`, in `directory`

  struct Entry {
    std::string name;
    std::uint8_t attributes;
    std::uint64_t size;
    std::string hostName;
  };
  std::string directory;  // the host directory searched
  std::vector<Entry> remaining;  // what FindNext gives, in order
  std::size_t next = 0;
};

// Searches the directory part of `pattern` for names matching its last part,
// with "*" (any run of characters) and "?" (any one character); a pattern
// ending in ".*" also matches names without a dot. Normal files always
// match; hidden files, system files and directories only when `attributes`
// holds their bit. "." and ".." are not listed; entries come in name order.
// 0: `rec` holds the first match; 3: the directory (or drive) does not
// exist; 2: a pattern without wildcards names nothing; 18: no name matches.
int FindFirst(std::string_view pattern, std::uint8_t attributes, SearchRec& rec);
// 0: `rec` holds the next match; 18: no more files.
int FindNext(SearchRec& rec);


// ------------------------------------------------------------- attributes --
// 0, 2 (no such entry), 3 (path not found).
int GetFileAttributes(std::string_view path, std::uint8_t& attributes);
// Sets hidden (renames to or from the dot name) and read-only (the write
// permission bits); the archive bit is always accepted and has no host form.
// 0, 2, 3, 5 (the host refused).
int SetFileAttributes(std::string_view path, std::uint8_t attributes);

// ------------------------------------------------------------- text files --
// A text file as a Pascal program has it: bound to a DOS path by Assign,
// then opened for reading, created, or opened for appending, read or
// written byte by byte, and closed. A closed file reads as empty and ignores
// writes. Copying a TextFile copies only its binding.
struct TextFile {
  TextFile() = default;
  TextFile(const TextFile& other) : name(other.name) {}
  TextFile& operator=(const TextFile& other);
  ~TextFile();

  std::string name;  // the DOS path it is bound to

  // What the layer keeps while the file is open. Input: the bytes of
  // buffer[bufferPosition, bufferLength) are the next to read. `ctrlZAt`
  // keeps what TextEndInBuffer last found: it holds while it lies in
  // [bufferPosition, bufferLength]; a fill leaves it unsearched.
  enum Mode { kClosed, kInput, kOutput };
  Mode mode = kClosed;
  int fd = -1;
  static constexpr std::size_t kBufferSize = 65536;
  // The first read of a file is small: many files are opened for their
  // first lines only (the browser's list, the count).
  static constexpr std::size_t kFirstReadSize = 4096;
  // Left uninitialised: a file is made for every listed quiz, and nothing
  // is read from the buffer beyond what was put there.
  unsigned char buffer[kBufferSize];
  std::size_t bufferLength = 0;  // input: bytes in buffer; output: bytes pending
  std::size_t bufferPosition = 0;
  static constexpr std::size_t kUnsearched = static_cast<std::size_t>(-1);
  std::size_t ctrlZAt = kUnsearched;
  bool endOfFile = false;
  bool readFailed = false;  // input: the end came from a failing read, not the file's end
  unsigned filled = 0;     // input: buffers read since the file was opened
  bool scratch = false;    // output: Close does not wait for the disk
  int writeError = 0;
  std::string targetPath;  // output: the host file that Close replaces
  std::string siblingPath; // output: the sibling being written
  bool keepExisting = false;  // output: Close gives 80 rather than replace a file
};

void Assign(TextFile& file, std::string_view path);
bool IsOpen(const TextFile& file);

// Opens the bound file for reading from its start (an open file is closed
// first): 0, 2 (no such file), 3, 5 (a directory, or the host refused).
int OpenForReading(TextFile& file);
// Creates the bound file, empty; it replaces an existing file of that name
// when the file is closed: 0, 3, 5 (read-only, a directory, or refused),
// 101 (no room for the sibling).
int Create(TextFile& file);
// Opens the bound file for writing at its end (a Ctrl-Z that ends the old
// text is dropped); the result replaces the file when it is closed: 0, 2,
// 3, 5, 101.
int OpenForAppending(TextFile& file);
// Opens the entry a directory search holds now (rec.name) for reading, as
// OpenForReading would open its DOS path, without looking the path up
// again: a listing reads each file it lists at the cost of an open.
int OpenFound(TextFile& file, const SearchRec& rec);
// Create for a scratch file: the same atomic replace when it is closed, but
// Close does not wait for the disk to hold it (no sync). A power cut may
// leave the old file in its place; a kill still leaves old or new, whole.
int CreateScratch(TextFile& file);

// The next byte, or -1 at the end of the file (and on a file not open for
// reading, and after a read error, which sets `readFailed`). Fill reads the
// next buffer: true when there are bytes to read.
bool Fill(TextFile& file);
inline int PeekByte(TextFile& file) {
  if (file.mode != TextFile::kInput) return -1;
  if (file.bufferPosition >= file.bufferLength && !Fill(file)) return -1;
  return file.buffer[file.bufferPosition];
}
inline int ReadByte(TextFile& file) {
  if (file.mode != TextFile::kInput) return -1;
  if (file.bufferPosition >= file.bufferLength && !Fill(file)) return -1;
  return file.buffer[file.bufferPosition++];
}

// The end of the readable text within the buffer: the place of the first
// Ctrl-Z (26) at or after bufferPosition, or bufferLength when there is
// none. The buffer is searched when this is first asked after a fill, or
// after a byte reader went past the Ctrl-Z found, so a reader that runs a
// buffer at a time looks at each byte once; a reader that looks for its own
// stop bytes and the Ctrl-Z together never needs it.
std::size_t TextEndInBuffer(TextFile& file);

// 0, 105 (not open for writing), 101 (the disk refused; the file will not
// replace the old one).
int Write(TextFile& file, std::string_view bytes);

// Closes the file. A file being written replaces its target now (0), or is
// thrown away and the old file kept (101, 5). Closing a file that is not
// open does nothing and gives 0.
int Close(TextFile& file);
// Close for a file being written that is also to stand under the name
// `alsoAs` (a scratch copy, see ShareFile): once it is on the disk it is
// copied there, and only then replaces its target. When the second name
// cannot be made, nothing is replaced and the result is its code.
int CloseSharing(TextFile& file, std::string_view alsoAs);

// ----------------------------------------------------------------- locks --
// An advisory lock on one file, for a read-modify-write that several
// programs may do at once (a quiz directory on a network drive). The lock
// is an fcntl record lock (an open file description lock) on a lock file
// beside the file, ".~NAME.lock", named from its host name without the dot
// of a hidden entry, upper case, so VELTRIX.OPT and .VELTRIX.OPT share one.
// The directory search never lists it. Record locks are kept by the file
// server of a network file system, and a lock goes with its program when
// that ends in any way.
//
// Only a holder removes a lock file, and it does so before it lets go
// (Unlock), so a program that gets the lock of a file already removed
// tries again with a new one. A run of steps on one file (adding pairs
// while the user types them) may let go of the lock between its steps and
// keep the lock file open for the next one (Release): creating and
// removing it each time would change the directory, which the step's sync
// then has to carry to the disk too.
struct FileLock {
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();  // Unlock
  int fd = -1;         // the lock file, held or kept for the next lock
  bool held = false;   // the record lock is this program's now
  std::string path;    // the lock file's host path
  std::string target;  // the host path of the file it is the lock of
};

// Takes the lock of the file a DOS path names (an existing file or one to be
// made), waiting while another program holds it, at most the lock wait
// (2 seconds unless set). 0; 32 when the wait ran out ("in use"); 3 or 15
// when the path cannot be found; 5 or 101 when the lock file cannot be made
// (a directory that cannot be written to cannot be written to either). A
// new lock file may be read and written by every class of user that may
// write its directory; one this user cannot write is taken over when
// nobody holds it, and is in use while somebody does; a link in its place
// is removed, never followed. A lock held in `lock` is let go first; a
// lock file `lock` kept for this file (Release) is locked again when it
// still is the one at its place.
int LockFile(std::string_view path, FileLock& lock);
// The same for a file named by a host path (the companion's files).
int LockHostFile(std::string_view hostPath, FileLock& lock);
// Removes the lock file and lets go of the lock. A lock file only kept
// (Release) is removed when it can be had at once, and left to its holder
// otherwise.
void Unlock(FileLock& lock);
// Lets go of the lock but keeps the lock file open for the next LockFile
// of the same file.
void Release(FileLock& lock);
// The longest LockFile waits, in milliseconds. For tests.
void SetLockWait(int milliseconds);

// Whether this user may put a new file in the place of the one a DOS path
// names: 0, or 5 where the directory cannot be written or has the sticky
// bit and neither the file nor the directory is this user's (nor is the
// user root), so a rename over it would be refused.
int MayReplace(std::string_view path);

// Writes whose new file stands in place but whose directory the disk then
// did not take (its sync failed): after a crash the old file may be back.
// Counted since the program started, so a writer tells its own by the
// count before and after.
long UnconfirmedWrites();

// Removes the file a DOS path names (a link at the path, not what it leads
// to): 0, 2, 3, 5 (a directory, or refused).
int Erase(std::string_view path);

// ---------------------------------------------------------- locked writes --
// The one way a file that several programs (or users) may write is
// replaced: its lock is taken, the old file read, the new content written
// beside it, renamed over it, and the lock let go. Every writer of a quiz,
// the options file and the progress file goes through it: the screens,
// the installer and each command of the companion. A lock that cannot be
// had, for whatever reason (in use, refused, an I/O error), is a write
// that fails: nothing is written without it.
struct LockedWrite {
  FileLock lock;
  TextFile file;  // the new content, from BeginWriting to FinishWriting
  bool host = false;  // named by a host path
};
// Takes the lock of the file a DOS path names; LockFile's result. The old
// file may then be read: nobody else replaces it until FinishWriting.
int LockForWriting(LockedWrite& write, std::string_view path);
// The same for a file named by a host path (the companion's files).
int LockHostForWriting(LockedWrite& write, std::string_view hostPath);
// Starts the new content beside the file (Create, or CreateHostFile with
// `replaceExisting`); 5 when its lock is not held.
int BeginWriting(LockedWrite& write, bool replaceExisting = true);
// Puts the new content in place (Close, or CloseSharing with `alsoAs`)
// and lets go of the lock: Close's result. Without a file begun it only
// lets go.
int FinishWriting(LockedWrite& write, std::string_view alsoAs = {});
// Throws the new content away and lets go of the lock.
void AbandonWriting(LockedWrite& write);

// ----------------------------------------------------- appending in place --
// What identifies one state of a file: a file that another program replaced
// or wrote to since has another stamp.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  // The change time, not the modification time: any write, and any
  // change of names or permissions, moves it, and no program can set it
  // back, as `touch` or a copy that keeps times sets back the other.
  std::int64_t changedNanoseconds = 0;
  std::uint64_t links = 0;  // the names the file has
  bool operator==(const FileStamp&) const = default;
};
// 0, 2 (no such file), 3.
int StampOf(std::string_view path, FileStamp& stamp);

// The stamp of an open file: 0, or 104 when it is not open.
int StampOf(const TextFile& file, FileStamp& stamp);

// The stamp of the file whose lock `lock` holds, found where its path was
// found when the lock was taken, so the path is not read again. 0, 2, 3.
int StampOf(const FileLock& lock, FileStamp& stamp);

// Puts `bytes` at the end of the file whose lock `lock` holds, in place,
// with one write, and syncs them to the disk; for a few hundred bytes at
// most, so that a kill leaves the file as it was or with all of them.
// `after` is the file's stamp once they are in. 0, 2, 3, 5 (also when the
// lock is not held, and for a file with another number of names than
// `names`, which would change under each), 101 (the disk refused: the file
// is cut back to its old length). A scratch file (`scratch`) is not
// waited for on the disk, as with CreateScratch: a kill still finds all
// of the bytes or none.
int AppendInPlace(const FileLock& lock, std::string_view bytes, FileStamp& after,
                  std::uint64_t names = 1, bool scratch = false);

// --------------------------------------------------------------- copying --
// Copies the file `from` to `to`; when `to` is a directory, into it under
// the same name. The target is replaced atomically and keeps the source's
// permission bits, so a program stays runnable. 0, 2, 3, 5, 101.
int CopyFile(std::string_view from, std::string_view to);

// Makes `to` a scratch copy of the file `from`, a file of its own (never a
// second name, which a write in place into either would change under
// both), replacing what was there in one step and not waited for on the
// disk; the kernel copies it, sharing the blocks where the file system
// can. 0, 2, 3, 5, 101.
int ShareFile(std::string_view from, std::string_view to);

// ------------------------------------------------------------- host paths --
// For programs whose users name files the host's way (the command-line
// companion): the path is taken as it is, with no drive, no case folding
// and no DOS name rules. The file then reads and writes like any other.

// Opens the host file for reading: 0, 2, 3, 5 (a directory, or refused).
// With `fileOnly` anything but a regular file (a FIFO, a device) is
// refused at once with 5, never waited for: a quiz is always a file.
int OpenHostFileForReading(TextFile& file, std::string_view hostPath, bool fileOnly = false);
// Starts writing the host file; like Create, nothing shows at the path
// until Close, which puts the whole file there at once. Unless
// `replaceExisting`, an existing file is never replaced: 80 (it exists)
// here, or from Close when the file appeared in the meantime. 0, 3 (the
// directory is missing), 5, 80, 101.
int CreateHostFile(TextFile& file, std::string_view hostPath, bool replaceExisting);
// A scratch file for text that must wait (a count that goes before the
// lines it counts): unnamed, on the disk of the directory that holds
// `hostPathBeside`, and gone when closed or when the program ends in any
// way. Written like a file being created, then RewindScratchFile makes it
// readable from its start. 0, 3 (no such directory), 5, 101.
int CreateScratchFile(TextFile& file, std::string_view hostPathBeside);
int RewindScratchFile(TextFile& file);  // 0 or 101 (a write had failed)
// For a library that reads a file by its descriptor (an archive's reader):
// the scratch file rewound to its start and its descriptor given over,
// the TextFile closed without closing it. The new owner closes it, or
// CloseHandedOver does. 0 or 101 (a write had failed).
int HandOverScratchFile(TextFile& file, int& descriptor);
void CloseHandedOver(int descriptor);
// Writes all that a rewound scratch file holds to `file` (open for
// writing), and closes the scratch file: 0, 100 or 101.
int CopyScratchFile(TextFile& scratch, TextFile& file);

// The DOS name the program sees an existing host file under (code page 437
// bytes): the file's own name in upper case when it is an 8.3 name, else
// its alias (LONGER~1.VLX), and whether it is an alias. 0, or 2 when there
// is no such entry.
int DosNameOfHostFile(std::string_view hostPath, std::string& dosName, bool* alias = nullptr);

// Whether a file of this host name (a name, not a path) would be seen
// under its own name, in upper case, rather than under an alias.
bool HasOwnDosName(std::string_view hostFileName);

// Whether a host path names an existing entry, and whether that is a
// regular file.
bool HostFileExists(std::string_view hostPath, bool* isRegular = nullptr);

// A host path made absolute: a relative one is taken from the process's
// working directory, so that it means what it meant to the shell (the
// lettered drive C, not the host, is current at start). "" when the
// working directory cannot be found.
std::string AbsoluteHostPath(std::string_view hostPath);

}  // namespace dos
