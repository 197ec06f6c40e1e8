// The answer history: the line format and its reader, the append from the
// play screen (right, wrong, Retry repeats, Random, Capitals), appends from
// two processes at once, torn and damaged lines, and VELTRIX_HISTORY=off.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/file_calls.h"
#include "platform/files/host_files.h"
#include "platform/services.h"
#include "quiz/screens.h"
#include "storage/history.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiz_directory.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using namespace testing_support;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A line without its time stamp: "path\tnumber\tverdict\tquestion\tanswer\ttyped".
std::string WithoutTime(const std::string& line) { return line.substr(line.find('\t') + 1); }

// ------------------------------------------------------------ the format --
TEST(HistoryFormat, LineRoundTripsAndBreaksInsideFieldsBecomeBlanks) {
  history::Try t;
  t.time = "2026-12-22T09:05:07+01:00";
  t.quizPath = "/home/me/quizzes/GENERAL.VLX";
  t.question = 12;
  t.right = false;
  t.questionText = "Capital\tof\rPeru?";
  t.storedAnswer = "Lima\n";
  t.typedAnswer = "lima  ";
  const std::string line = history::FormatLine(t);
  EXPECT_EQ(line,
            "2026-12-22T09:05:07+01:00\t/home/me/quizzes/GENERAL.VLX\t12\t0\t"
            "Capital of Peru?\tLima \tlima  \n");

  history::Try back;
  ASSERT_TRUE(history::ParseLine(line.substr(0, line.size() - 1), back));
  EXPECT_EQ(back.time, t.time);
  EXPECT_EQ(back.Date(), "2026-12-22");
  EXPECT_EQ(back.quizPath, t.quizPath);
  EXPECT_EQ(back.question, 12);
  EXPECT_FALSE(back.right);
  EXPECT_EQ(back.questionText, "Capital of Peru?");
  EXPECT_EQ(back.storedAnswer, "Lima ");
  EXPECT_EQ(back.typedAnswer, "lima  ") << "blanks at the end are part of what was typed";
}

TEST(HistoryFormat, TimeInIsoWithTheOffset) {
  struct Case {
    platform::LocalDateTime when;
    const char* text;
  } cases[] = {
      {{{2026, 12, 22, 2}, 9, 5, 7, 60}, "2026-12-22T09:05:07+01:00"},
      {{{2027, 1, 1, 5}, 0, 0, 0, 0}, "2027-01-01T00:00:00+00:00"},
      {{{2026, 7, 4, 6}, 23, 59, 59, -330}, "2026-07-04T23:59:59-05:30"},
  };
  for (const Case& c : cases) EXPECT_EQ(history::FormatTime(c.when), c.text);
}

// Tries brought in from another trainer's log carry their own instant: it
// becomes the local time of that moment (the offset of summer or winter
// then, not now's), and reads back to the same second.
TEST(HistoryFormat, InstantsAndTimeStampsTurnIntoEachOther) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  struct Case {
    long long seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T01:00:00+01:00"},
      {1798971600, "2027-01-03T11:20:00+01:00"},
      {1785748800, "2026-08-03T11:20:00+02:00"},    // summer time
      {1774745999, "2026-03-29T01:59:59+01:00"},    // the last second before the change
      {1774746000, "2026-03-29T03:00:00+02:00"},
      {-62135596800, "0001-01-01T01:00:00+01:00"},  // the earliest the form holds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(history::TimeOfSeconds(c.seconds), c.text) << c.seconds;
    long long back = 0;
    ASSERT_TRUE(history::SecondsOfTime(c.text, back)) << c.text;
    EXPECT_EQ(back, c.seconds) << c.text;
  }
  EXPECT_EQ(history::TimeOfSeconds(-62135683200), "") << "year 0 has no four-digit form";
  EXPECT_EQ(history::TimeOfSeconds(253402300800), "") << "nor year 10000";

  long long seconds = 0;
  struct Read {
    const char* text;
    long long seconds;
  } reads[] = {
      {"2027-01-03T10:20:00Z", 1798971600},
      {"2027-01-03T05:50:00-04:30", 1798971600},
      {"2027-01-03T11:20:00", 1798971600},  // no zone: local time
      {"2026-08-03T11:20:00", 1785748800},
  };
  for (const Read& r : reads) {
    ASSERT_TRUE(history::SecondsOfTime(r.text, seconds)) << r.text;
    EXPECT_EQ(seconds, r.seconds) << r.text;
  }
  for (const char* bad : {"", "2027-01-03", "2027-13-03T10:20:00Z", "2027-01-03T10:20:00+1:00",
                          "2027-01-03 10:20:00Z"})
    EXPECT_FALSE(history::SecondsOfTime(bad, seconds)) << bad;
  unsetenv("TZ");
  tzset();
}

TEST(HistoryFormat, Cp437TextBecomesUtf8WithBreaksAsBlanks) {
  EXPECT_EQ(history::TextFromCp437("caf\x82"), "caf\xC3\xA9");             // é
  EXPECT_EQ(history::TextFromCp437("\x9A" "ber"), "\xC3\x9C" "ber");       // Ü
  EXPECT_EQ(history::TextFromCp437("a\tb\rc\nd"), "a b c d");
  EXPECT_EQ(history::TextFromCp437("\x01" "\x7F"), "\x01" "\xE2\x8C\x82") << "control codes stay data";
}

TEST(HistoryFormat, DamagedLinesDoNotParse) {
  const std::string good = "2026-12-22T09:05:07+01:00\t/q/A.VLX\t3\t1\tq\ta\tt";
  history::Try t;
  ASSERT_TRUE(history::ParseLine(good, t));
  const std::string bad[] = {
      "",
      "2026-12-22T09:05:07+01:00\t/q/A.VLX\t3\t1\tq\ta",             // a field short
      good + "\textra",                                             // a field too many
      "2026-12-2",                                                  // torn in the time
      "2026-12-22 09:05:07+01:00\t/q/A.VLX\t3\t1\tq\ta\tt",          // not ISO
      "2026-13-22T09:05:07+01:00\t/q/A.VLX\t3\t1\tq\ta\tt",          // month 13
      "2026-12-22T09:05:07+1\t/q/A.VLX\t3\t1\tq\ta\tt",              // broken offset
      "2026-12-22T09:05:07+01:00\t\t3\t1\tq\ta\tt",                  // no quiz
      "2026-12-22T09:05:07+01:00\t/q/A.VLX\tx3\t1\tq\ta\tt",         // not a number
      "2026-12-22T09:05:07+01:00\t/q/A.VLX\t40000\t1\tq\ta\tt",      // not 16 bits
      "2026-12-22T09:05:07+01:00\t/q/A.VLX\t3\t2\tq\ta\tt",          // verdict 2
      "2026-12-22T09:05:07+01:00\t/q/A.VLX\t3\t\tq\ta\tt",           // no verdict
      "2026-12-2" + good,                                           // torn line glued on
      "2026-12-22T09:05:07+01:00\t/q/A\r.VLX\t3\t1\tq\ta\tt",        // a CR in a field
  };
  for (const std::string& line : bad) EXPECT_FALSE(history::ParseLine(line, t)) << line;
  EXPECT_TRUE(history::ParseLine("2026-12-22T09:05:07Z\t/q/A.VLX\t-1\t0\t\t\t", t))
      << "UTC, a negative number and empty texts are whole";
}

// The reader splits and checks lines sixteen bytes at a time: every place
// of a line, whatever its length, is seen, and a field ends where it ends.
TEST(HistoryFormat, EveryPlaceOfALineIsSeen) {
  const std::string time = "2026-12-22T09:05:07+01:00";
  history::TryView v;
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string text(length, 'q');
    const std::string line = time + "\t/q/A.VLX\t3\t1\t" + text + "\tthe answer\tthe answe";
    ASSERT_TRUE(history::ParseLine(line, v)) << line;
    EXPECT_EQ(v.time, time);
    EXPECT_EQ(v.quizPath, "/q/A.VLX");
    EXPECT_EQ(v.questionText, text);
    EXPECT_EQ(v.storedAnswer, "the answer");
    EXPECT_EQ(v.typedAnswer, "the answe");
    // A TAB or a CR put in anywhere (a CR at the very end is a CRLF line end).
    for (std::size_t at = 0; at < line.size(); ++at) {
      for (const char c : {'\t', '\r'}) {
        std::string damaged = line;
        damaged.insert(at, 1, c);
        EXPECT_FALSE(history::ParseLine(damaged, v)) << length << " " << at << " " << int(c);
      }
    }
    const std::string crlf = line + "\r";  // the views point into it
    EXPECT_TRUE(history::ParseLine(crlf, v));
    EXPECT_EQ(v.typedAnswer, "the answe");
  }
  // Each place of the time: a digit where a separator goes, a letter where a
  // digit goes; and the ranges of each number.
  for (std::size_t at = 0; at < time.size(); ++at) {
    std::string damaged = time;
    damaged[at] = time[at] >= '0' && time[at] <= '9' ? 'x' : '0';
    EXPECT_FALSE(history::ParseLine(damaged + "\t/q/A.VLX\t3\t1\tq\ta\tt", v)) << damaged;
  }
  for (const char* bad : {"2026-00-22T09:05:07+01:00", "2026-12-00T09:05:07+01:00",
                          "2026-12-32T09:05:07+01:00", "2026-12-22T24:05:07+01:00",
                          "2026-12-22T09:60:07+01:00", "2026-12-22T09:05:61+01:00",
                          "2026-12-22T09:05:07+24:00", "2026-12-22T09:05:07+01:60",
                          "2026-12-22T09:05:07*01:00"})
    EXPECT_FALSE(history::ParseLine(std::string(bad) + "\t/q/A.VLX\t3\t1\tq\ta\tt", v)) << bad;
  for (const char* good : {"0000-01-01T00:00:00-23:59", "9999-12-31T23:59:60+00:00"})
    EXPECT_TRUE(history::ParseLine(std::string(good) + "\t/q/A.VLX\t3\t1\tq\ta\tt", v)) << good;
}

TEST(HistoryReader, TornLastLineAndDamagedLinesAreSkipped) {
  const std::string a = "2026-12-20T10:00:00+01:00\t/q/A.VLX\t1\t1\tq1\ta1\ta1\n";
  const std::string b = "2026-12-21T10:00:00+01:00\t/q/A.VLX\t2\t0\tq2\ta2\tx\n";
  std::size_t skipped = 99;
  auto tries = history::ParseHistory(a + "garbage\n\n" + b + "2026-12-22T10:00:00+01:00\t/q/A", &skipped);
  ASSERT_EQ(tries.size(), 2u);
  EXPECT_EQ(tries[0].questionText, "q1");
  EXPECT_EQ(tries[1].questionText, "q2");
  EXPECT_EQ(skipped, 2u) << "the garbage line and the torn last one; the empty line is nothing";

  // A last line that lacks only its line feed is still torn: a writer ends
  // every line with one.
  tries = history::ParseHistory(a + b.substr(0, b.size() - 1), &skipped);
  EXPECT_EQ(tries.size(), 1u);
  EXPECT_EQ(skipped, 1u);
}

// A damaged file may hold a "line" of any length. No line the writer makes
// is longer than a few kilobytes, so one far longer is skipped as it goes
// by instead of being gathered whole: reading takes the memory of the
// tries kept, not of the damage. The reader runs in a child whose address
// space leaves room for far less than the damaged line.
TEST(HistoryReader, AnEndlessLineIsSkippedWithoutBeingHeld) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#else
  const std::string path = SandboxRoot() + "/history.tsv";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string megabyte(1 << 20, 'x');
    for (int i = 0; i < 96; ++i) out << megabyte;
    out << "\n2026-12-20T10:00:00+01:00\t/q/A.VLX\t1\t1\tq1\ta1\ta1\n";
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                        (32u << 20);
    const struct rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    try {
      std::vector<history::Try> tries;
      std::size_t skipped = 0;
      const int rc = history::ReadHistory(path, tries, &skipped);
      _exit(rc == 0 && tries.size() == 1 && skipped == 1 ? 0 : 1);
    } catch (...) {
      _exit(2);  // out of memory
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the tries were wrong, 2: out of memory, 3: no limit set";
#endif
}

TEST(HistoryReader, ReadsInPiecesAndKeepsWhatIsAsked) {
  // Lines of differing lengths, so that many cross the reader's 64 KB pieces.
  std::string bytes;
  for (int k = 1; k <= 3000; ++k) {
    history::Try t;
    t.time = "2026-12-22T09:05:07+01:00";
    t.quizPath = k % 3 == 0 ? "/q/B.VLX" : "/q/A.VLX";
    t.question = k % 32767;
    t.right = k % 2 == 0;
    t.questionText = std::string(static_cast<std::size_t>(k % 97), 'q');
    bytes += history::FormatLine(t);
  }
  bytes += "2026-12-22T09:05:07+01:00\t/q/A.VLX\t1";  // torn
  const std::string path = SandboxRoot() + "/history.tsv";
  WriteHostFile(path, bytes);

  std::vector<history::Try> all, onlyB;
  std::size_t skipped = 0;
  ASSERT_EQ(history::ReadHistory(path, all, &skipped), 0);
  EXPECT_EQ(all.size(), 3000u);
  EXPECT_EQ(skipped, 1u);
  const auto parsed = history::ParseHistory(bytes);
  ASSERT_EQ(parsed.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(history::FormatLine(all[i]), history::FormatLine(parsed[i])) << i;

  ASSERT_EQ(history::ReadHistory(path, onlyB, nullptr,
                                 [](const history::Try& t) { return t.quizPath == "/q/B.VLX"; }),
            0);
  EXPECT_EQ(onlyB.size(), 1000u);
  EXPECT_EQ(onlyB.front().question, 3);

  // The same tries as views, the other quiz's lines passed over unread.
  std::size_t seen = 0;
  ASSERT_EQ(history::ScanHistoryViews(
                path,
                [&](const history::TryView& t) {
                  ASSERT_LT(seen, onlyB.size());
                  EXPECT_EQ(t.quizPath, "/q/B.VLX");
                  EXPECT_EQ(t.question, onlyB[seen].question);
                  EXPECT_EQ(t.questionText, onlyB[seen].questionText);
                  ++seen;
                },
                &skipped, [](std::string_view quiz) { return quiz == "/q/B.VLX"; }),
            0);
  EXPECT_EQ(seen, 1000u);
  EXPECT_EQ(skipped, 1u) << "the torn last line";

  EXPECT_EQ(history::ReadHistory(SandboxRoot() + "/none.tsv", all), ENOENT);
  EXPECT_TRUE(all.empty());
}

// ------------------------------------------------------------ appending --
TEST(HistoryAppend, MakesTheDirectoriesAndAppends) {
  const std::string path = SandboxRoot() + "/state/deep/veltrix/history.tsv";
  EXPECT_EQ(hostfiles::AppendRecord(path, "one\n"), 0);
  EXPECT_EQ(hostfiles::AppendRecord(path, "two\n"), 0);
  EXPECT_EQ(ReadHostFile(path), "one\ntwo\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "answers are the user's own";
}

TEST(HistoryAppend, OnlyARegularFileIsWrittenOrRead) {
  const std::string fifo = SandboxRoot() + "/fifo.tsv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(hostfiles::AppendRecord(fifo, "one\n"), EINVAL) << "no stall on a FIFO";
  std::string bytes;
  EXPECT_EQ(hostfiles::ReadWholeFile(fifo, bytes), EINVAL);
  EXPECT_EQ(hostfiles::AppendRecord(SandboxRoot(), "one\n"), EISDIR);
  EXPECT_EQ(hostfiles::ReadWholeFile(SandboxRoot(), bytes), EISDIR);
  EXPECT_EQ(hostfiles::ReadWholeFile(SandboxRoot() + "/none.tsv", bytes), ENOENT);
}

// A try brought in goes to the play screen's history as its line, and a
// history that cannot take it says so (play's own tries are given up
// silently; a command must report what it did not write).
TEST(HistoryAppend, ATryBroughtInIsAppendedAsPlaysAreAndAFailureIsSaid) {
  history::EndSession();
  MakeHostDirectory(SandboxRoot() + "/state");
  std::remove(HistoryFile().c_str());
  history::Try t;
  t.time = "2026-12-22T09:05:07+01:00";
  t.quizPath = "/q/WORDS.VLX";
  t.question = 3;
  t.right = true;
  t.questionText = "la mer";
  t.storedAnswer = "the sea";
  EXPECT_EQ(history::AppendTry(t), 0);
  t.right = false;
  EXPECT_EQ(history::AppendTry(t), 0);
  EXPECT_EQ(ReadHostFile(HistoryFile()),
            "2026-12-22T09:05:07+01:00\t/q/WORDS.VLX\t3\t1\tla mer\tthe sea\t\n"
            "2026-12-22T09:05:07+01:00\t/q/WORDS.VLX\t3\t0\tla mer\tthe sea\t\n");
  history::EndSession();
  std::remove(HistoryFile().c_str());
  MakeHostDirectory(HistoryFile());  // a directory where the file goes
  EXPECT_EQ(history::AppendTry(t), EISDIR);
  rmdir(HistoryFile().c_str());
  history::EndSession();
}

// A link put at the history's path, dangling or not, is never written
// through: what it leads to stays as it was, nor is a file made there.
TEST(HistoryAppend, ALinkAtThePathIsNotFollowed) {
  const std::string target = SandboxRoot() + "/elsewhere.txt";
  const std::string path = SandboxRoot() + "/history.tsv";
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    std::remove(target.c_str());
    std::remove(path.c_str());
    if (!dangling) WriteHostFile(target, "mine\n");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_EQ(hostfiles::AppendRecord(path, "one\n"), ELOOP);
    hostfiles::RecordAppender appender(std::chrono::milliseconds(0));
    EXPECT_EQ(appender.Append(path, "two\n"), ELOOP);
    if (dangling)
      EXPECT_FALSE(HostExists(target));
    else
      EXPECT_EQ(ReadHostFile(target), "mine\n");
  }
}

TEST(HistoryAppend, AfterATornLineTheNextRecordStartsALineOfItsOwn) {
  const std::string path = SandboxRoot() + "/history.tsv";
  const std::string whole = "2026-12-20T10:00:00+01:00\t/q/A.VLX\t1\t1\tq1\ta1\ta1\n";
  WriteHostFile(path, whole + "2026-12-21T10:0");  // a power cut mid-line
  ASSERT_EQ(hostfiles::AppendRecord(path, whole), 0);
  std::size_t skipped = 0;
  auto tries = history::ParseHistory(ReadHostFile(path), &skipped);
  EXPECT_EQ(tries.size(), 2u) << "both whole lines survive";
  EXPECT_EQ(skipped, 1u);
}

// The descriptor kept open between records still writes where the path
// leads: after the file was replaced, removed, torn by another writer, or
// when the path names another file; and a FIFO put in its place is never
// waited for.
TEST(HistoryAppend, AnOpenDescriptorFollowsTheFileAtItsPath) {
  const std::string path = SandboxRoot() + "/history.tsv";
  hostfiles::RecordAppender appender{std::chrono::milliseconds(0)};  // a look before each
  EXPECT_EQ(appender.Append(path, "one\n"), 0);
  EXPECT_TRUE(appender.open()) << "kept open for the next record";
  EXPECT_EQ(appender.Append(path, "two\n"), 0);
  EXPECT_EQ(ReadHostFile(path), "one\ntwo\n");

  // Replaced (written beside, renamed over it).
  WriteHostFile(path + ".new", "new\n");
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(appender.Append(path, "three\n"), 0);
  EXPECT_EQ(ReadHostFile(path), "new\nthree\n");

  // Removed: made again.
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(appender.Append(path, "four\n"), 0);
  EXPECT_EQ(ReadHostFile(path), "four\n");

  // Another writer left a torn line: ours starts a line of its own.
  {
    std::ofstream other(path, std::ios::app | std::ios::binary);
    other << "torn";
  }
  EXPECT_EQ(appender.Append(path, "five\n"), 0);
  EXPECT_EQ(appender.Append(path, "six\n"), 0);
  EXPECT_EQ(ReadHostFile(path), "four\ntorn\nfive\nsix\n");

  // Another path.
  const std::string other = SandboxRoot() + "/other.tsv";
  EXPECT_EQ(appender.Append(other, "seven\n"), 0);
  EXPECT_EQ(ReadHostFile(other), "seven\n");
  EXPECT_EQ(ReadHostFile(path), "four\ntorn\nfive\nsix\n");

  // A FIFO in the file's place: refused at once, and the file written
  // again once it is back.
  ASSERT_EQ(unlink(other.c_str()), 0);
  ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
  EXPECT_EQ(appender.Append(other, "eight\n"), EINVAL) << "no stall on a FIFO";
  EXPECT_FALSE(appender.open());
  ASSERT_EQ(unlink(other.c_str()), 0);
  EXPECT_EQ(appender.Append(other, "nine\n"), 0);
  EXPECT_EQ(ReadHostFile(other), "nine\n");

  // Records in a burst share one look: within it, they go on the same
  // descriptor.
  hostfiles::RecordAppender burst{std::chrono::hours(1)};
  EXPECT_EQ(burst.Append(path, "ten\n"), 0);
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(burst.Append(path, "eleven\n"), 0);
  EXPECT_FALSE(HostExists(path)) << "no look, no new file";
}

TEST(HistoryAppend, TwoProcessesAppendingAtOnceLeaveWholeLines) {
  const std::string path = SandboxRoot() + "/history.tsv";
  constexpr int kLines = 1000;
  // Long lines, so that lines written in pieces would show.
  auto lineOf = [](char who, int k) {
    history::Try t;
    t.time = "2026-12-22T09:05:07+01:00";
    t.quizPath = std::string("/q/") + who + ".VLX";
    t.question = k;
    t.right = k % 2 == 0;
    t.questionText = std::string(1500, who);
    t.storedAnswer = std::string(700, who);
    t.typedAnswer = std::string(700, who);
    return history::FormatLine(t);
  };
  std::vector<pid_t> children;
  for (char who : {'a', 'b'}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int k = 1; k <= kLines; ++k) failures += hostfiles::AppendRecord(path, lineOf(who, k)) != 0;
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::size_t skipped = 0;
  auto tries = history::ParseHistory(ReadHostFile(path), &skipped);
  EXPECT_EQ(skipped, 0u);
  ASSERT_EQ(tries.size(), 2u * kLines);
  int next[2] = {1, 1};
  for (const auto& t : tries) {
    const int who = t.quizPath == "/q/a.VLX" ? 0 : 1;
    const char c = who == 0 ? 'a' : 'b';
    ASSERT_EQ(t.questionText, std::string(1500, c));
    ASSERT_EQ(t.typedAnswer, std::string(700, c));
    ASSERT_EQ(t.question, next[who]) << "each writer's lines in its own order";
    ++next[who];
  }
}

// A quiz that no longer exists (deleted, or on an unmounted drive) is still
// named by one path for the same file, however the path was written.
TEST(HistoryPlaces, AQuizThatIsGoneIsNamedByItsPlainAbsolutePath) {
  const struct {
    const char* written;
    const char* named;
  } rows[] = {
      {"/nonexistent-veltrix/a/../b/./QUIZ.VLX", "/nonexistent-veltrix/b/QUIZ.VLX"},
      {"/nonexistent-veltrix//b/QUIZ.VLX", "/nonexistent-veltrix/b/QUIZ.VLX"},
      {"/nonexistent-veltrix/../../x/QUIZ.VLX", "/x/QUIZ.VLX"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(hostfiles::CanonicalPath(row.written), row.named) << row.written;

  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = std::string(cwd) == "/" ? "" : cwd;
  EXPECT_EQ(hostfiles::CanonicalPath("nonexistent-veltrix/./q/../QUIZ.VLX"),
            here + "/nonexistent-veltrix/QUIZ.VLX");
}

TEST(HistoryPlaces, StateDirectoryFromXdgOrHome) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* path;
  } cases[] = {
      {"/tmp/state", "/home/me", "/tmp/state/veltrix/history.tsv"},
      {nullptr, "/home/me", "/home/me/.local/state/veltrix/history.tsv"},
      {"", "/home/me/", "/home/me/.local/state/veltrix/history.tsv"},
      {"relative/state", "/home/me", "/home/me/.local/state/veltrix/history.tsv"},
  };
  for (const Case& c : cases) {
    if (c.xdg) setenv("XDG_STATE_HOME", c.xdg, 1);
    else unsetenv("XDG_STATE_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(history::HistoryPath(), c.path) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
  }
  setenv("HOME", savedHome.c_str(), 1);
}

// ------------------------------------------------------ the play screen --
class PlayHistory : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    QuizOptions.quizDirectory = quizzes.path;
    QuizOptions.soundOn = 0;
    lastKey = 13;
    machine.nowMs = (9 * 3600 + 5 * 60 + 7) * 1000;
    machine.utcOffsetMinutes = 60;
  }

  void Load(const std::string& name, const Pairs& pairs) {
    quizzes.WriteQuiz(name + ".VLX", "History test", pairs);
    QuizSession.quizName = name;
    ASSERT_TRUE(LoadQuizFile());
    quizPath = hostfiles::CanonicalPath(quizzes.path + "/" + name + ".VLX");
  }

  void Answer(const std::string& typed, const std::string& after = " ") {
    machine.Type(typed + "\r");
    machine.Type(after);
  }

  void Play() {
    console::SetFullWindow();
    QuizSession.newGame = 1;
    RunUntilKeysRunOut([] { PlayQuiz(); });
  }

  // The lines written, each without its time stamp.
  std::vector<std::string> Written() {
    std::vector<std::string> out;
    for (const auto& line : Lines(ReadHostFile(HistoryFile()))) out.push_back(WithoutTime(line));
    return out;
  }

  std::string Line(int question, int verdict, const std::string& q, const std::string& a,
                   const std::string& typed) {
    return quizPath + "\t" + std::to_string(question) + "\t" + std::to_string(verdict) + "\t" + q +
           "\t" + a + "\t" + typed;
  }

  QuizDirectory quizzes;
  std::string quizPath;
};

TEST_F(PlayHistory, EachTryAddsALineRightAndWrong) {
  QuizOptions.capitalsOn = 1;
  Load("CAPITALS", {{"Capital of France?", "Paris"}, {"Capital of Peru?", "Lima"},
                    {"Caf\x82 in English?", "Caf\x82"}});
  Answer("paris");  // right: Capitals on, kept as typed
  Answer("Quito");
  Answer("caf\x82", "\x1b");
  Play();
  EXPECT_EQ(Written(), (std::vector<std::string>{
                           Line(1, 1, "Capital of France?", "Paris", "paris"),
                           Line(2, 0, "Capital of Peru?", "Lima", "Quito"),
                           Line(3, 1, "Caf\xC3\xA9 in English?", "Caf\xC3\xA9", "caf\xC3\xA9"),
                       }));
  const std::string first = Lines(ReadHostFile(HistoryFile()))[0];
  EXPECT_EQ(first.substr(0, 26), "2026-12-22T09:05:07+01:00\t") << "local time, offset";
  EXPECT_EQ(quizPath.substr(0, 1), "/") << "an absolute host path";
}

// The line a try writes is FormatLine's, whatever the texts hold: code page
// 437 made UTF-8, a TAB, CR or LF in any text a blank, the quiz's key as
// the readers make it.
TEST_F(PlayHistory, ATrysLineIsTheFormatsWithBreaksAsBlanks) {
  Load("BREAKS", {{"q", "a"}});
  ASSERT_EQ(history::RecordTry(QuizFilePath(), 7, false, "a\tb\x82", "c\rd", "e\nf\t"), 0);
  ASSERT_EQ(history::RecordTry(QuizFilePath(), 32767, true, "", "\x9c", "\r\n"), 0);
  const std::vector<std::string> lines = Lines(ReadHostFile(HistoryFile()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(WithoutTime(lines[0]), Line(7, 0, "a b\xC3\xA9", "c d", "e f "));
  EXPECT_EQ(WithoutTime(lines[1]), Line(32767, 1, "", "\xC2\xA3", "  "));
  for (const std::string& line : lines) {
    history::Try t;
    ASSERT_TRUE(history::ParseLine(line, t)) << line;
    EXPECT_EQ(history::FormatLine(t), line + "\n");
  }
}

TEST_F(PlayHistory, RetryWritesEveryTry) {
  QuizOptions.percentageGame = 0;
  Load("RETRY", {{"One?", "1"}, {"Two?", "2"}});
  Answer("x");
  Answer("y");
  Answer("1");
  Answer("2");
  Play();
  EXPECT_EQ(Written(), (std::vector<std::string>{
                           Line(1, 0, "One?", "1", "x"),
                           Line(1, 0, "One?", "1", "y"),
                           Line(1, 1, "One?", "1", "1"),
                           Line(2, 1, "Two?", "2", "2"),
                       }));
}

TEST_F(PlayHistory, RandomWritesTheQuestionDrawn) {
  QuizOptions.randomOn = 1;
  Load("RANDOM", {{"One?", "1"}, {"Two?", "2"}, {"Three?", "3"}});
  platform::SeedRandom(777);
  std::vector<int> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(platform::Random(3) + 1);
  platform::SeedRandom(777);
  std::vector<std::string> expected;
  const char* words[] = {"One?", "Two?", "Three?"};
  for (int i = 0; i < 5; ++i) {
    const int n = drawn[static_cast<std::size_t>(i)];
    const bool right = i % 2 == 0;
    const std::string typed = right ? std::to_string(n) : "wrong";
    Answer(typed, i == 4 ? "\x1b" : " ");
    expected.push_back(Line(n, right ? 1 : 0, words[n - 1], std::to_string(n), typed));
  }
  Play();
  EXPECT_EQ(Written(), expected);
}

TEST_F(PlayHistory, OffWritesNothing) {
  Load("OFF", {{"One?", "1"}});
  for (const char* value : {"off", "OFF"}) {
    setenv("VELTRIX_HISTORY", value, 1);
    Answer("1");
    Play();
    EXPECT_FALSE(HostExists(HistoryFile())) << value;
  }
  setenv("VELTRIX_HISTORY", "on", 1);
  Answer("1");
  Play();
  EXPECT_EQ(Written().size(), 1u);
}

// A review quiz's tries count for the questions its side file names, while
// the side file is well formed, the user's own, names a quiz beside the
// review quiz (in the quiz directory) and the question is the same;
// anything else in it only leaves the try counted for the review quiz
// itself.
TEST_F(PlayHistory, AReviewsTriesCountForTheQuestionsTheyCameFrom) {
  Load("REVIEW", {{"Peru?", "Lima"}, {"Chad?", "N'Djamena"}});
  const std::string side = quizzes.path + "/REVIEW.VLX.origin";
  const std::string heading = "VELTRIX review origins 1\n";
  const std::string self1 = Line(1, 1, "Peru?", "Lima", "Lima");
  const std::string q = hostfiles::CanonicalPath(quizzes.path);
  struct Case {
    std::string name;
    std::string bytes;  // the side file
    std::string line;   // the first pair's try, without its time
  } cases[] = {
      {"origin", heading + q + "/CAPITALS.VLX\t12\tPeru?\n" + q + "/C.VLX\t3\tChad?\n",
       q + "/CAPITALS.VLX\t12\t1\tPeru?\tLima\tLima"},
      {"any case of .vlx", heading + q + "/capitals.vlx\t2\tPeru?\n",
       q + "/capitals.vlx\t2\t1\tPeru?\tLima\tLima"},
      {"outside the quiz directory", heading + "/q/CAPITALS.VLX\t12\tPeru?\n", self1},
      {"in a folder below it", heading + q + "/sub/CAPITALS.VLX\t12\tPeru?\n", self1},
      {"another question now", heading + "/q/CAPITALS.VLX\t12\tCuba?\n", self1},
      {"no side file", "", self1},
      {"no heading", "/q/CAPITALS.VLX\t12\tPeru?\n", self1},
      {"relative path", heading + "q/CAPITALS.VLX\t12\tPeru?\n", self1},
      {"dot dot", heading + "/q/../etc/X.VLX\t12\tPeru?\n", self1},
      {"not a quiz", heading + "/etc/passwd\t12\tPeru?\n", self1},
      {"control character", heading + "/q/\x1b[2J.VLX\t12\tPeru?\n", self1},
      {"number 0", heading + "/q/CAPITALS.VLX\t0\tPeru?\n", self1},
      {"number too big", heading + "/q/CAPITALS.VLX\t40000\tPeru?\n", self1},
      {"not a number", heading + "/q/CAPITALS.VLX\t1x\tPeru?\n", self1},
      {"fields missing", heading + "/q/CAPITALS.VLX\t12\n", self1},
      {"too many lines", heading + [] {
         std::string many;
         for (int i = 0; i < 32768; ++i) many += "/q/CAPITALS.VLX\t12\tPeru?\n";
         return many;
       }(), self1},
  };
  for (const Case& c : cases) {
    history::EndSession();
    std::remove(side.c_str());
    if (!c.bytes.empty()) WriteHostFile(side, c.bytes);
    std::remove(HistoryFile().c_str());
    EXPECT_EQ(history::RecordTry(QuizFilePath(), 1, true, "Peru?", "Lima", "Lima"), 0) << c.name;
    EXPECT_EQ(Written(), std::vector<std::string>{c.line}) << c.name;
  }

  // Another user's side file, planted in a shared directory, is not read.
  if (geteuid() == 0) {
    history::EndSession();
    WriteHostFile(side, heading + q + "/CAPITALS.VLX\t12\tPeru?\n");
    ASSERT_EQ(chown(side.c_str(), 4201, 4201), 0);
    std::remove(HistoryFile().c_str());
    EXPECT_EQ(history::RecordTry(QuizFilePath(), 1, true, "Peru?", "Lima", "Lima"), 0);
    EXPECT_EQ(Written(), std::vector<std::string>{self1}) << "another user's side file";
  }

  // A FIFO in the side file's place is not waited for.
  history::EndSession();
  std::remove(side.c_str());
  ASSERT_EQ(mkfifo(side.c_str(), 0600), 0);
  std::remove(HistoryFile().c_str());
  EXPECT_EQ(history::RecordTry(QuizFilePath(), 1, true, "Peru?", "Lima", "Lima"), 0);
  EXPECT_EQ(Written(), std::vector<std::string>{self1});

  // A side file that is bad early is read no further, however large it is:
  // its heading and then a hole of a gigabyte (a file of zeros that takes
  // no room), or no heading at all, cost a read or two, not the whole file,
  // which play would otherwise read again every two seconds.
  for (const std::string& start : {heading, std::string("not a side file\n")}) {
    history::EndSession();
    std::remove(side.c_str());
    WriteHostFile(side, start);
    ASSERT_EQ(truncate(side.c_str(), 1L << 30), 0);
    std::remove(HistoryFile().c_str());
    filecalls::Arm({filecalls::Call::kLink, 1, EIO});  // never hit: only counts the reads
    EXPECT_EQ(history::RecordTry(QuizFilePath(), 1, true, "Peru?", "Lima", "Lima"), 0);
    EXPECT_LT(filecalls::CallsMade(filecalls::Call::kRead), 10) << start;
    filecalls::Disarm();
    EXPECT_EQ(Written(), std::vector<std::string>{self1});
  }

  // Played: each pair counts for its own question.
  history::EndSession();
  std::remove(side.c_str());
  WriteHostFile(side, heading + q + "/CAPITALS.VLX\t12\tPeru?\n" + q + "/AFRICA.VLX\t3\tChad?\n");
  std::remove(HistoryFile().c_str());
  Answer("Lima");
  Answer("x", "\x1b");
  Play();
  EXPECT_EQ(Written(), (std::vector<std::string>{
                           q + "/CAPITALS.VLX\t12\t1\tPeru?\tLima\tLima",
                           q + "/AFRICA.VLX\t3\t0\tChad?\tN'Djamena\tx",
                       }));
}

TEST_F(PlayHistory, AHistoryThatCannotBeWrittenLeavesPlayAlone) {
  // The state directory is a file: nothing can be made under it.
  WriteHostFile(SandboxRoot() + "/state", "not a directory");
  Load("TWO", {{"One?", "1"}, {"Two?", "2"}});
  Answer("1");
  Answer("x");
  Play();
  EXPECT_EQ(QuizSession.attempted, 2);
  EXPECT_EQ(QuizSession.correct, 1);
  EXPECT_EQ(platform::Text(34, 23, 9), "         ") << "no message anywhere";
  EXPECT_NE(history::RecordTry(QuizFilePath(), 1, true, "q", "a", "a"), 0)
      << "the failure is there for those who ask";
}

}  // namespace
