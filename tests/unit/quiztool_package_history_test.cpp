// Deck packages' review logs and the answer history: a package whose log
// another trainer wrote (made by an npm library, its log filled by a kept
// script) imported with --history and scheduled as ts-fsrs schedules the
// same reviews; imported again without doubling; the round trip of a
// history through export --history and import --history, the package read
// back by the sqlite3 program; and the refusals, and a history that cannot
// be read or fails part way.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_calls.h"
#include "quiztool/history_report.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"
#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"

using namespace testing_support;

namespace {

const std::string kFixtures = std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/";

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

std::string Sqlite3(const std::string& database, const std::string& query) {
  const std::string command = "sqlite3 '" + database + "' \"" + query + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) {
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return out;
}

std::string Line(const std::string& time, const std::string& quiz, int number, bool right,
                 const std::string& q, const std::string& a, const std::string& typed) {
  history::Try t;
  t.time = time;
  t.quizPath = quiz;
  t.question = number;
  t.right = right;
  t.questionText = q;
  t.storedAnswer = a;
  t.typedAnswer = typed;
  return history::FormatLine(t);
}

class PackageHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    std::remove(HistoryFile().c_str());
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override {
    unsetenv("VELTRIX_HISTORY_DIR");
    std::remove(HistoryFile().c_str());
    unsetenv("LC_ALL");
    unsetenv("TZ");
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
};

// The package of tests/fixtures/quiztool/make_reviewed_package.js: five
// cards, three studied (learning steps, a lapse, relearning, hard and easy
// grades, two reviews in one second, two on either side of midnight), one
// never, one only rescheduled by hand; entries without a grade; rows of a
// card since deleted.
TEST_F(PackageHistory, AnotherTrainersLogBecomesTriesScheduledAsTsFsrsSchedulesThem) {
  Zone("UTC0");
  const std::string package = kFixtures + "reviewed.apkg";
  const std::string quiz = WorkPath("REVIEWED.VLX");
  CompanionRun run = RunQuizTool({"import", package, "-o", quiz, "--history"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, package + ": warning: 4 review log entries without a grade (a due date set "
                               "by hand, a card rescheduled, a filtered deck that did not "
                               "reschedule) left out of the answer history\n" +
                         quiz + ": 5 pairs written from " + package +
                         "; 16 tries added to the answer history\n");
  // Each at its second, in time order, right for grades 2 to 4; the
  // filtered deck's graded review is one of them.
  const std::string k = history::QuizKey(quiz);
  const auto dog = [&](const char* time, bool right) {
    return Line(time, k, 1, right, "le chien", "the dog", "");
  };
  const auto house = [&](const char* time) {
    return Line(time, k, 2, true, "la maison", "the house", "");
  };
  const auto tree = [&](const char* time, bool right) {
    return Line(time, k, 3, right, "der Baum", "the tree", "");
  };
  const std::string expected =
      dog("2026-09-01T10:00:00+00:00", false) + dog("2026-09-01T10:00:00+00:00", false) +
      dog("2026-09-01T10:01:05+00:00", true) + dog("2026-09-01T10:11:30+00:00", true) +
      dog("2026-09-02T08:30:00+00:00", true) + house("2026-09-03T12:00:00+00:00") +
      house("2026-09-04T12:00:00+00:00") + dog("2026-09-05T19:45:10+00:00", true) +
      house("2026-09-10T09:00:00+00:00") + dog("2026-09-17T07:00:00+00:00", false) +
      dog("2026-09-17T07:10:00+00:00", true) + dog("2026-09-18T07:00:00+00:00", true) +
      tree("2026-10-01T23:59:59+00:00", false) + tree("2026-10-02T00:00:00+00:00", true) +
      tree("2026-10-04T15:00:00+00:00", true) + house("2026-10-20T09:00:00+00:00");
  EXPECT_EQ(ReadHostFile(HistoryFile()), expected);

  // ts-fsrs's figures for the same reviews, card by card.
  const std::string table = ReadHostFile(kFixtures + "reviewed_expected.tsv");
  ASSERT_FALSE(table.empty());
  std::ostringstream messages;
  quiztool::Diagnostics diagnostics(messages);
  quiztool::CardCollector cards(0.9, "2026-12-01");
  ASSERT_TRUE(cards.AddQuiz(quiz, diagnostics));
  ASSERT_EQ(cards.ReadHistory(diagnostics), 0) << messages.str();
  const quiztool::QuizCards& q = cards.quizzes().front();
  const std::string now = "2026-10-21";
  long tries = 0, right = 0, dueToday = 0, overdue = 0, notTried = 0;
  std::stringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), 8u) << line;
    const auto at = q.firstWithText.find(f[0]);
    ASSERT_NE(at, q.firstWithText.end()) << f[0];
    const quiztool::fsrs::Card& card = q.cards[at->second];
    EXPECT_EQ(card.reviews, std::stol(f[1])) << f[0];
    tries += std::stol(f[1]);
    right += std::stol(f[2]);
    if (f[1] == "0") {
      ++notTried;
      continue;
    }
    EXPECT_EQ(quiztool::DateOfDay(card.lastDay), f[3]) << f[0];
    EXPECT_NEAR(card.stability, std::stod(f[4]), 1e-4) << f[0];
    EXPECT_NEAR(card.difficulty, std::stod(f[5]), 1e-4) << f[0];
    EXPECT_EQ(card.interval, std::stoi(f[6])) << f[0];
    EXPECT_EQ(quiztool::DateOfDay(card.DueDay()), f[7]) << f[0];
    dueToday += f[7] == now;
    overdue += f[7] < now;
  }
  EXPECT_EQ(tries, 16);
  EXPECT_EQ(notTried, 2);

  // What history and due say of them, by the reference's counts.
  const std::string counts =
      "\"tries\": " + std::to_string(tries) + ", \"right\": " + std::to_string(right) + ",";
  run = RunQuizTool({"history", quiz, "--format", "json", "--days", "36500"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(counts), std::string::npos) << run.out;
  run = RunQuizTool({"due", quiz, "--format", "json", "--now", now, "--days", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string due = "\"questions\": 5, \"due_today\": " + std::to_string(dueToday) +
                          ", \"overdue\": " + std::to_string(overdue) +
                          ", \"not_tried\": " + std::to_string(notTried) + ",";
  EXPECT_NE(run.out.find(due), std::string::npos) << run.out;

  // Imported again: nothing doubles, and it says so.
  const std::string dueBefore = run.out;
  run = RunQuizTool({"import", package, "-o", quiz, "--history", "--force", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = RunQuizTool({"import", package, "-o", quiz, "--history", "--force"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("; 0 tries added to the answer history (16 already there)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()), expected);
  run = RunQuizTool({"due", quiz, "--format", "json", "--now", now, "--days", "3"});
  EXPECT_EQ(run.out, dueBefore);

  // Tries held under other numbers (the quiz was numbered otherwise) are
  // the same questions, found by their text.
  std::string renumbered;
  std::stringstream held(expected);
  for (std::string line; std::getline(held, line);) {
    std::vector<std::string> f = Fields(line);
    renumbered += Line(f[0], f[1], std::stoi(f[2]) + 10, f[3] == "1", f[4], f[5], f[6]);
  }
  WriteHostFile(HistoryFile(), renumbered);
  run = RunQuizTool({"import", package, "-o", quiz, "--history", "--force"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("; 0 tries added to the answer history (16 already there)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()), renumbered);

  // A try the history lost is brought back alone, though another question
  // was tried in the same second; one played since stays where it is.
  const std::string last = house("2026-10-20T09:00:00+00:00");
  const std::string played = dog("2026-10-20T09:00:00+00:00", true) +
                             Line("2026-11-01T10:00:00+00:00", k, 2, false, "la maison",
                                  "the house", "the home");
  const std::string kept = expected.substr(0, expected.rfind(last)) + played;
  WriteHostFile(HistoryFile(), kept);
  run = RunQuizTool({"import", package, "-o", quiz, "--history", "--force"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("; 1 try added to the answer history (15 already there)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()), kept + last);
  // It went in behind the try played since; the readers take the history
  // in time order, so due schedules as if it were in its place.
  const std::vector<std::string> dueNow = {"due", quiz, "--format", "json", "--now", "2026-11-02"};
  const std::string appended = RunQuizTool(dueNow).out;
  WriteHostFile(HistoryFile(), expected + played.substr(played.find('\n') + 1));
  EXPECT_EQ(appended, RunQuizTool(dueNow).out);
  EXPECT_NE(appended.find("\"due_today\": "), std::string::npos) << appended;
}

// With the history in a folder several machines share: a quiz of the
// quiz directory is written with its DOS path, as the quiz program writes
// its tries, and a try another machine wrote of the same quiz (its own host
// path, the same DOS path) is one the history holds already.
TEST_F(PackageHistory, InASharedFolderTheTriesCarryTheQuizsDosPath) {
  Zone("UTC0");
  const std::string folder = SandboxRoot() + "/synced";
  MakeHostDirectory(folder);
  MakeHostDirectory(DriveRoot('C') + "/QUIZ");
  WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  setenv("VELTRIX_HISTORY_DIR", folder.c_str(), 1);
  const std::string quiz = DriveRoot('C') + "/QUIZ/REVIEWED.VLX";
  const std::string dos = "C:\\QUIZ\\REVIEWED.VLX";
  const auto dog = [&](const std::string& key, const char* time, bool right) {
    history::Try t;
    t.time = time;
    t.quizPath = key;
    t.question = 1;
    t.right = right;
    t.questionText = "le chien";
    t.storedAnswer = "the dog";
    t.dosPath = dos;
    return history::FormatLine(t);
  };
  WriteHostFile(folder + "/history-aaaaaaaaaaaaaaaa.tsv",
                dog("/Users/a/C/QUIZ/REVIEWED.VLX", "2026-09-01T10:00:00+00:00", false) +
                    dog("/Users/a/C/QUIZ/REVIEWED.VLX", "2026-09-01T10:01:05+00:00", true));
  WriteHostFile(quiz, "");  // there before, as on the other machine
  CompanionRun run =
      RunQuizTool({"import", kFixtures + "reviewed.apkg", "-o", quiz, "--history", "--force"});
  unsetenv("VELTRIX_HISTORY_DIR");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("; 14 tries added to the answer history (2 already there)\n"),
            std::string::npos)
      << run.err;
  std::vector<std::string> mine;
  for (const std::string& name : DirectoryNames(folder))
    if (name != "history-aaaaaaaaaaaaaaaa.tsv") mine.push_back(folder + "/" + name);
  ASSERT_EQ(mine.size(), 1u);
  const std::string lines = ReadHostFile(mine[0]);
  EXPECT_EQ(lines.substr(0, lines.find('\n') + 1),
            dog(history::QuizKey(quiz), "2026-09-01T10:00:00+00:00", false))
      << "the second try of that second is this machine's own";
  std::size_t withDos = 0, count = 0;
  for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; ++at, ++count)
    withDos += lines.compare(lines.rfind('\t', at) + 1, at - lines.rfind('\t', at) - 1, dos) == 0;
  EXPECT_EQ(count, 14u);
  EXPECT_EQ(withDos, 14u);
}

// A quiz's history out to a package and back, across a change to summer
// time, with tries of one second (two questions, and one question twice),
// a try of a question no longer in the quiz and one of another quiz.
TEST_F(PackageHistory, ExportThenImportGivesBackTheSameTriesAndTheSameDueFigures) {
  Zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::string quiz = WorkPath("ROUND.VLX");
  const std::string bytes = QuizBytes(
      "Round trip", {{"eins", "one"}, {"zwei", "two"}, {"drei", "three"}, {"vier", "four"}});
  WriteHostFile(quiz, bytes);
  const std::string k = history::QuizKey(quiz);
  struct Try {
    const char* time;
    int question;
    bool right;
    const char* typed;
  };
  const char* const texts[][2] = {{"eins", "one"}, {"zwei", "two"}, {"drei", "three"}};
  const std::vector<Try> tries = {
      {"2026-03-27T21:15:00+01:00", 1, false, "on"},
      {"2026-03-27T21:15:00+01:00", 2, true, "two"},
      {"2026-03-27T21:15:09+01:00", 1, true, "one"},
      {"2026-03-28T23:59:59+01:00", 3, true, "three"},
      {"2026-03-29T03:00:00+02:00", 2, false, "tow"},
      {"2026-03-29T03:00:00+02:00", 2, true, "two"},
      {"2026-04-02T08:00:00+02:00", 1, true, "one"},
      {"2026-04-20T08:00:00+02:00", 3, false, "tree"},
  };
  std::string original, back;
  for (std::size_t i = 0; i < tries.size(); ++i) {
    const Try& t = tries[i];
    const auto& [q, a] = texts[t.question - 1];
    original += Line(t.time, k, t.question, t.right, q, a, t.typed);
    back += Line(t.time, k, t.question, t.right, q, a, "");  // nothing was typed here
    if (i == 5)
      original += Line("2026-03-30T10:00:00+02:00", k, 9, false, "gone?", "x", "y") +
                  Line("2026-03-30T10:00:00+02:00", "/elsewhere/OTHER.VLX", 1, true, "eins",
                       "one", "one");
  }
  WriteHostFile(HistoryFile(), original);
  const std::vector<std::string> due = {"due", quiz, "--format", "json", "--now", "2026-04-21",
                                        "--days", "40"};
  const CompanionRun dueBefore = RunQuizTool(due);
  ASSERT_EQ(dueBefore.exitCode, 0) << dueBefore.err;

  const std::string package = WorkPath("round.apkg");
  CompanionRun run = RunQuizTool({"export", quiz, "-o", package, "--history"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The sqlite3 program reads the log rows and the due dates back.
  const std::string database = WorkPath("collection.anki2");
  ASSERT_EQ(std::system(("unzip -p '" + package + "' collection.anki2 > '" + database + "'").c_str()), 0);
  std::string rows;
  for (const Try& t : tries) {
    long long seconds = 0;
    ASSERT_TRUE(history::SecondsOfTime(t.time, seconds));
    rows += std::to_string(seconds) + "|" + texts[t.question - 1][0] + "|" +
            (t.right ? "3" : "1") + "\n";
  }
  EXPECT_EQ(Sqlite3(database, "SELECT r.id / 1000, n.sfld, r.ease FROM revlog r JOIN cards c ON "
                              "c.id = r.cid JOIN notes n ON n.id = c.nid ORDER BY r.id"),
            rows);
  EXPECT_EQ(Sqlite3(database, "SELECT count(DISTINCT id), min(type), max(type), sum(type = 0) FROM revlog"),
            "8|0|1|3\n")
      << "ids unique; each card's first review its learning";
  // Each card's due date and interval as due computes them.
  std::ostringstream messages;
  quiztool::Diagnostics diagnostics(messages);
  quiztool::CardCollector cards(0.9, quiztool::Today());
  ASSERT_TRUE(cards.AddQuiz(quiz, diagnostics));
  ASSERT_EQ(cards.ReadHistory(diagnostics), 0);
  std::string schedule;
  const quiztool::QuizCards& q = cards.quizzes().front();
  for (std::size_t i = 0; i < q.cards.size(); ++i) {
    const quiztool::fsrs::Card& c = q.cards[i];
    schedule += std::string(i < 3 ? texts[i][0] : "vier") + "|" +
                (c.reviews ? "2|" + quiztool::DateOfDay(c.DueDay()) + "|" + std::to_string(c.interval) + "|" +
                                 std::to_string(c.reviews)
                           : std::string("0||0|0")) +
                "\n";
  }
  EXPECT_EQ(Sqlite3(database, "SELECT n.sfld, c.type, CASE c.type WHEN 2 THEN date(col.crt + "
                              "c.due * 86400, 'unixepoch', 'localtime') ELSE '' END, c.ivl, "
                              "c.reps FROM cards c JOIN notes n ON n.id = c.nid, col ORDER BY n.id"),
            schedule);
  EXPECT_EQ(Sqlite3(database, "SELECT time(crt, 'unixepoch', 'localtime') FROM col"), "00:00:00\n");
  EXPECT_EQ(Sqlite3(database, "PRAGMA integrity_check"), "ok\n");

  // Into an empty history: the same tries, to the second, and the same
  // figures, byte for byte.
  std::remove(HistoryFile().c_str());
  run = RunQuizTool({"import", package, "-o", quiz, "--force", "--history", "--description",
                     "Round trip"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, quiz + ": 4 pairs written from " + package +
                         "; 8 tries added to the answer history\n");
  EXPECT_EQ(ReadHostFile(quiz), bytes);
  EXPECT_EQ(ReadHostFile(HistoryFile()), back);
  const CompanionRun dueAfter = RunQuizTool(due);
  EXPECT_EQ(dueAfter.out, dueBefore.out);

  // Without --history, export is as it was: no log, every card new.
  ASSERT_EQ(RunQuizTool({"export", quiz, "-o", package, "--force"}).exitCode, 0);
  ASSERT_EQ(std::system(("unzip -p '" + package + "' collection.anki2 > '" + database + "'").c_str()), 0);
  EXPECT_EQ(Sqlite3(database, "SELECT (SELECT count(*) FROM revlog), max(type), max(ivl) FROM cards"),
            "0|0|0\n");
}

// The schedule exported is the one review makes without options: with
// optimize's parameters file in the state directory, by its parameters.
TEST_F(PackageHistory, ExportSchedulesWithTheParametersReviewTakes) {
  Zone("UTC0");
  const std::string quiz = WorkPath("FIT.VLX");
  WriteHostFile(quiz, QuizBytes("Fit", {{"eins", "one"}}));
  const std::string k = history::QuizKey(quiz);
  WriteHostFile(HistoryFile(), Line("2026-10-01T10:00:00+00:00", k, 1, true, "eins", "one", "one") +
                                   Line("2026-10-04T10:00:00+00:00", k, 1, true, "eins", "one", "one"));
  quiztool::fsrs::Parameters fitted;
  fitted.w[2] = 12.0;  // a first Good is remembered far longer
  const std::string file = quiztool::ParametersPath();
  ASSERT_EQ(quiztool::WriteParametersFile(file, fitted, "a test's"), 0);
  const auto interval = [&](const quiztool::fsrs::Parameters& p) {
    std::ostringstream messages;
    quiztool::Diagnostics diagnostics(messages);
    quiztool::CardCollector cards(0.9, quiztool::Today(), p);
    EXPECT_TRUE(cards.AddQuiz(quiz, diagnostics));
    EXPECT_EQ(cards.ReadHistory(diagnostics), 0);
    return std::to_string(cards.quizzes().front().cards[0].interval);
  };
  const std::string package = WorkPath("fit.apkg");
  const CompanionRun run = RunQuizTool({"export", quiz, "-o", package, "--history"});
  std::remove(file.c_str());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string database = WorkPath("fit.anki2");
  ASSERT_EQ(std::system(("unzip -p '" + package + "' collection.anki2 > '" + database + "'").c_str()), 0);
  EXPECT_EQ(Sqlite3(database, "SELECT ivl FROM cards"), interval(fitted) + "\n");
  EXPECT_NE(interval(fitted), interval(quiztool::fsrs::Parameters())) << "the file made a difference";
}

// A package with the review log added to a collection written by an
// independent library (tests/fixtures/quiztool/cards.apkg, genanki-js).
std::string WithLog(const std::string& package, const std::string& rows,
                    const std::string& name = "logged.apkg") {
  int code = 0;
  zip_t* in = zip_open(package.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(in, nullptr);
  zip_stat_t stat;
  EXPECT_EQ(zip_stat(in, "collection.anki2", 0, &stat), 0);
  std::string collection(stat.size, '\0');
  zip_file_t* file = zip_fopen(in, "collection.anki2", 0);
  zip_fread(file, collection.data(), collection.size());
  zip_fclose(file);
  zip_discard(in);
  const std::string database = WorkPath("log.db");
  WriteHostFile(database, collection);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  collection = ReadHostFile(database);
  std::remove(database.c_str());
  const std::string out = WorkPath(name);
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  zip_file_add(zip, "collection.anki2", zip_source_buffer(zip, collection.data(), collection.size(), 0), 0);
  zip_file_add(zip, "media", zip_source_buffer(zip, "{}", 2, 0), 0);
  EXPECT_EQ(zip_close(zip), 0);
  return out;
}

// Every card is a pair of its own, and its reviews are its own: the two
// directions of a reversed note and each deletion of a cloze note keep
// apart; with --cards first, the other cards' reviews stay out.
TEST_F(PackageHistory, EachCardsReviewsGoToItsOwnPair) {
  Zone("UTC0");
  // Card 2 die Katze -> the cat, card 3 the other way, card 8 the second
  // deletion of the Paris note; card 1 rescheduled only.
  const std::string package = WithLog(
      kFixtures + "cards.apkg",
      "INSERT INTO revlog VALUES (1790000000000, 2, -1, 3, 1, 0, 2500, 5000, 0);"
      "INSERT INTO revlog VALUES (1790000060000, 3, -1, 1, -60, 0, 2500, 5000, 0);"
      "INSERT INTO revlog VALUES (1790086400000, 3, -1, 2, 1, -60, 2500, 5000, 1);"
      "INSERT INTO revlog VALUES (1790000120000, 8, -1, 4, 4, 0, 2500, 5000, 0);"
      "INSERT INTO revlog VALUES (1790000180000, 1, -1, 0, 5, 0, 0, 0, 5);");
  const std::string quiz = WorkPath("KARTEN.VLX");
  CompanionRun run = RunQuizTool({"info", package});
  EXPECT_NE(run.out.find("\nreviews: 4 in the review log for these cards (import --history "
                         "takes them); 1 entry without a grade left out\n"),
            std::string::npos)
      << run.out;
  run = RunQuizTool({"import", package, "-o", quiz, "--history", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string k = history::QuizKey(quiz);
  EXPECT_EQ(ReadHostFile(HistoryFile()),
            Line("2026-09-21T14:13:20+00:00", k, 2, true, "die Katze", "the cat", "") +
                Line("2026-09-21T14:14:20+00:00", k, 3, false, "the cat", "die Katze", "") +
                Line("2026-09-21T14:15:20+00:00", k, 8, true,
                     "Paris is the capital of [country].", "France", "") +
                Line("2026-09-22T14:13:20+00:00", k, 3, true, "the cat", "die Katze", ""));

  // A note before them that code page 437 cannot hold makes the quiz
  // UTF-8: the tries take their pairs' numbers and texts there.
  const std::string all = ReadHostFile(HistoryFile());
  std::remove(HistoryFile().c_str());
  const auto before = [&](const std::string& field, const std::string& name) {
    return WithLog(package,
                   "INSERT INTO notes SELECT 0, 'extra', mid, mod, usn, tags, " + field +
                       " || char(31) || 'x', sfld, csum, flags, data FROM notes WHERE id = 1;"
                       "INSERT INTO cards SELECT 100, 0, did, ord, mod, usn, type, queue, due, "
                       "ivl, factor, reps, lapses, left, odue, odid, flags, data FROM cards WHERE "
                       "id = 1;",
                   name);
  };
  run = RunQuizTool({"import", before("'W\xC5\x82odek \xE2\x86\x92'", "utf8.apkg"), "-o", quiz,
                     "--history", "--force", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()),
            Line("2026-09-21T14:13:20+00:00", k, 3, true, "die Katze", "the cat", "") +
                Line("2026-09-21T14:14:20+00:00", k, 4, false, "the cat", "die Katze", "") +
                Line("2026-09-21T14:15:20+00:00", k, 9, true,
                     "Paris is the capital of [country].", "France", "") +
                Line("2026-09-22T14:13:20+00:00", k, 4, true, "the cat", "die Katze", ""));

  // A bad note before them left out by --skip-bad: the pairs keep the
  // numbers the quiz gives them.
  std::remove(HistoryFile().c_str());
  run = RunQuizTool({"import", before("'a' || char(1) || 'b'", "bad.apkg"), "-o", quiz,
                     "--history", "--force", "--skip-bad", "-q"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()), all);

  std::remove(HistoryFile().c_str());
  run = RunQuizTool({"info", package, "--cards", "first"});
  EXPECT_NE(run.out.find("\nreviews: 1 in the review log for these cards (import --history "
                         "takes them); 1 entry without a grade left out\n"),
            std::string::npos)
      << run.out;
  run = RunQuizTool({"import", package, "-o", quiz, "--history", "--force", "--cards", "first", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()),
            Line("2026-09-21T14:13:20+00:00", k, 2, true, "die Katze", "the cat", ""));
}

TEST_F(PackageHistory, RefusalsAndFailuresSayWhatWasWritten) {
  const std::string package = kFixtures + "reviewed.apkg";
  WriteHostFile(WorkPath("w.tsv"), "a\tb\n");
  WriteHostFile(WorkPath("Q.VLX"), QuizBytes("Q", {{"a", "b"}}));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"import", WorkPath("w.tsv"), "-o", WorkPath("W.VLX"), "--history"},
       2,
       "--history: only deck packages (apkg, colpkg) have a review log\n"},
      {{"import", package, "-o", "-", "--history"},
       2,
       "--history: the tries are of the quiz written, which standard output is not; give -o "
       "a file\n"},
      {{"export", WorkPath("Q.VLX"), "-o", WorkPath("q.tsv"), "--history"},
       2,
       "--history: only a deck package (--format apkg) carries a review log\n"},
  };
  for (const Case& c : cases) {
    const CompanionRun run = RunQuizTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"Q.VLX", "w.tsv"}));

  // The history turned off: nothing at all is written.
  setenv("VELTRIX_HISTORY", "off", 1);
  CompanionRun run = RunQuizTool({"import", package, "-o", WorkPath("R.VLX"), "--history"});
  unsetenv("VELTRIX_HISTORY");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "--history: VELTRIX_HISTORY=off stops the answer history; unset it to "
                     "bring the review log in; nothing was written\n");
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"Q.VLX", "w.tsv"}));

  // A history that cannot be written: the quiz is written, no try, and
  // the message says both.
  MakeHostDirectory(HistoryFile());
  run = RunQuizTool({"import", package, "-o", WorkPath("R.VLX"), "--history"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(HistoryFile() + ": cannot write it: Is a directory; 0 of 16 tries were "
                                         "written (the quiz was); import again with --force "
                                         "--history to add the rest\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(ReadHostFile(WorkPath("R.VLX")), "");
  rmdir(HistoryFile().c_str());

  // A disk that fails on the seventh line: six are in, the message says
  // so, and importing again adds the rest and no line twice.
  filecalls::Arm({filecalls::Call::kWrite, 1000000, 0});
  ASSERT_EQ(RunQuizTool({"import", package, "-o", WorkPath("R.VLX"), "--history", "--force", "-q"})
                .exitCode,
            0);
  const long writes = filecalls::CallsMade(filecalls::Call::kWrite);  // the last 16 are the lines
  filecalls::Disarm();
  const std::string full = ReadHostFile(HistoryFile());
  std::remove(HistoryFile().c_str());
  filecalls::Arm({filecalls::Call::kWrite, writes - 16 + 7, ENOSPC});
  run = RunQuizTool({"import", package, "-o", WorkPath("R.VLX"), "--history", "--force", "-q"});
  filecalls::Disarm();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(HistoryFile() + ": cannot write it: No space left on device; 6 of 16 "
                                         "tries were written (the quiz was); import again with "
                                         "--force --history to add the rest\n"),
            std::string::npos)
      << run.err;
  std::size_t lines = 0;
  for (char c : ReadHostFile(HistoryFile())) lines += c == '\n';
  EXPECT_EQ(lines, 6u);
  run = RunQuizTool({"import", package, "-o", WorkPath("R.VLX"), "--history", "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("; 10 tries added to the answer history (6 already there)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadHostFile(HistoryFile()), full);
}

}  // namespace
