// A code page 437 quiz rewritten as UTF-8.
#include "storage/quiz_convert.h"

#include <vector>

#include "platform/files/dos_files.h"
#include "platform/text_convert.h"
#include "storage/quizfile.h"

// Rewrites the loaded quiz from code page 437 to UTF-8 in one pass. ConvertQuizToUtf8 closes the
// quiz, locks it and checks its first bytes for the mark, then writes the mark, any bytes that
// check consumed, and the rest through CopyRestAsUtf8. The new content takes the old one's place
// when the written file is closed, so a failure before that leaves the old quiz standing.
std::string Cp437TextAsUtf8(std::string_view cp437Text) {
  std::string out;
  textconv::Cp437ToUtf8(cp437Text, out);
  return out;
}

bool Utf8TextAsCp437(std::string_view utf8, std::string& out) {
  out.clear();
  std::vector<textconv::Unmappable> problems;
  return textconv::Utf8ToCp437(utf8, out, problems) && problems.empty();
}

int CopyRestAsUtf8(dos::TextFile& from, dos::TextFile& to) {
  int failure = dos::kOk;
  // The readable text, converted, up to its first Ctrl-Z; the rest as it is.
  std::string converted;
  while (failure == dos::kOk && (from.bufferPosition < from.bufferLength || dos::Fill(from))) {
    const std::size_t textEnd = dos::TextEndInBuffer(from);
    if (from.bufferPosition >= textEnd) break;  // at the Ctrl-Z
    converted.clear();
    textconv::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(from.buffer) + from.bufferPosition,
                                           textEnd - from.bufferPosition),
                          converted);
    failure = dos::Write(to, converted);
    // The next pass refills the buffer or, when a Ctrl-Z stands here, stops and leaves it for the
    // byte-for-byte copy.
    from.bufferPosition = textEnd;
  }
  if (failure == dos::kOk) failure = CopyRestOfFile(from, to);
  return failure;
}

int ConvertQuizToUtf8() {
  CloseQuizFile();
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  const std::string name = quizFile.name;
  dos::FileLock lock;
  if (int rc = dos::LockFile(name, lock)) return rc;
  struct Unlocker {
    dos::FileLock& lock;
    ~Unlocker() { dos::Unlock(lock); }
  } unlocker{lock};

  dos::TextFile old;
  dos::Assign(old, name);
  int failure = dos::OpenForReading(old);
  if (failure != dos::kOk) return failure;
  // Already UTF-8 (another program converted it meanwhile): nothing to do.
  char head[3];
  std::size_t headLength = 0;
  // A matching byte is consumed, so head keeps it: a file starting EF BB 41 stops with headLength
  // 2 and the 41 still unread.
  while (headLength < 3 && (old.bufferPosition < old.bufferLength || dos::Fill(old)) &&
         old.buffer[old.bufferPosition] == static_cast<unsigned char>(kUtf8Mark[headLength]))
    head[headLength++] = static_cast<char>(old.buffer[old.bufferPosition++]);
  if (headLength == 3) {
    dos::Close(old);
    return old.readFailed ? dos::kDiskReadError : dos::kOk;
  }
  failure = dos::Create(quizFile);
  if (failure != dos::kOk) {
    dos::Close(old);
    return failure;
  }
  auto put = [&](std::string_view bytes) {
    if (failure == dos::kOk) failure = dos::Write(quizFile, bytes);
  };
  put(kUtf8Mark);
  // A mark begun but not completed is quiz text, and would be lost without this.
  put(Cp437TextAsUtf8(std::string_view(head, headLength)));
  if (failure == dos::kOk) failure = CopyRestAsUtf8(old, quizFile);
  // A failed read ends the copying loop as the end of the file does; unchecked, a cut-off quiz
  // would replace the whole one.
  if (failure == dos::kOk && old.readFailed) failure = dos::kDiskReadError;
  dos::Close(old);
  if (failure != dos::kOk) {
    dos::Assign(quizFile, name);  // throws the new content away: the old file stays
    return failure;
  }
  failure = dos::Close(quizFile);
  QuizFileCursor.quizFileClosed = 1;
  return failure;
}
