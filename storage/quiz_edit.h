// Adding pairs to the loaded quiz file and deleting one, safe when several
// programs edit the same quiz at once (a quiz directory on a network drive):
// every change is made under the file's lock (dos::LockFile), from the file
// as it stands then.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"

// Not a DOS code: the quiz file no longer is what this program read, as
// another program changed it.
constexpr int kQuizChanged = 256;

// What one run of adding has put into the quiz file so far. The pairs go at
// the end of its readable text, each as soon as it has been typed.
struct AddedPairs {
  QuizFileShape before;      // the file before the first pair went in
  std::int16_t beforeCount = 0;  // its count line then
  int pairs = 0;
  long insertedBytes = 0;    // the pairs and the line end written before them
  // Another program changed the file between two of this program's steps:
  // its pairs no longer stand as one run after `before`.
  bool shared = false;
  dos::FileStamp stamp;      // the file as this program's last pair left it
  // Each pair as it went in, so that the count rewrite can tell whether
  // another program took any of them out meanwhile (a quiz rewritten from
  // its counted pairs alone), and how many it found missing then.
  std::vector<std::pair<std::string, std::string>> typed;
  int missing = 0;
  // The lock files of the quiz and of tempfile.tmp, kept open from one pair
  // to the next (the locks themselves are let go after each step); the
  // count rewrite, or the end of the run, removes them.
  dos::FileLock quizLock, temporaryLock;
  long FileBytesNow() const { return before.fileBytes + insertedBytes; }
};

// The count line as LoadQuizFile reads it: 0, OpenForReading's code, or
// 100 (a read failed).
int ReadQuizCount(std::string_view path, std::int16_t& count);

// Puts one pair at the end of the quiz file's readable text: with a single
// write in place when nothing follows the text, as a whole-file replace
// otherwise. A last line without a line end gets one first. 0, 32 (in use),
// or the file layer's code; on a failure the file is as it was.
int AddQuizPair(AddedPairs& added, std::string_view question, std::string_view answer);

// Gives the quiz file its new count: the count the file holds now plus the
// pairs added, returned in `newCount`. While no other program has changed
// the file, the pairs the old count covered stay first (empty ones stand in
// for those the file lacked), the added ones follow them, then the pairs
// the old count did not cover, then what stood after the readable text;
// otherwise every pair stays where it is and only the count changes, and
// `added.missing` is the number of added pairs the file no longer holds.
// quizDirectory\tempfile.tmp is left with the same content. The quiz file
// is replaced in one step: 0, or the first failure's code (32: in use),
// and then the quiz file is as it was.
int RewriteQuizCount(AddedPairs& added, std::int16_t& newCount);

// Takes the added pairs out again after a failed count rewrite. Not possible
// once another program has changed the file (kQuizChanged then).
int TakeBackAddedPairs(AddedPairs& added);

// Deletes pair `question` of the quiz file, through the temporary file
// (quizDirectory + "\tempfile.tmp"), which is left with the new content; the count becomes the
// file's count less one (`newCount`). The pair must still read as `shown`
// (question and answer), or nothing is deleted and the result is
// kQuizChanged: another program changed the quiz since it was shown. 0, 32 (in use), or the file
// layer's code; on a failure the quiz file keeps its old content.
int DeleteQuizPair(std::int16_t question, std::string_view shownQuestion,
                   std::string_view shownAnswer, std::int16_t& newCount);
