// The quiz program's file operations beside their floors, measured in the
// same run: each round times every operation in-process (the median of a
// few repetitions) and runs bench/file_floor for the same work, the order
// of the two changing from round to round. A ratio is the median of the
// rounds' ratios; its spread is half the range of those ratios. The
// program exits with 3 only when a ratio misses its goal by more than its
// spread. "each further pair added" times each pair after the first of a
// run on its own (the first measures the file, the count rewrite ends the
// run; neither is timed): its figure for a round is the median of those
// pairs, against the median of as many appends of the floor; "100 ms
// apart" times them with that pause before each, as a user types them,
// beside appends of the floor as far apart.
//
//   file_bench FILE_FLOOR [ROUNDS [ROW]]  (ROUNDS at least 5, 7 unless given;
//                                         ROW: only the rows whose operation
//                                         begins so, for profiling)
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "goal_verdict.h"
#include "platform/files/dos_files.h"
#include "platform/headless.h"
#include "quiz/browser.h"
#include "storage/quiz_edit.h"
#include "storage/quizfile.h"
#include "storage/records.h"

extern char** environ;

namespace {

constexpr int kQuestions = 32767;
constexpr int kQuizFiles = 296;
constexpr int kReps = 5;  // repetitions of each operation per round

std::string floorProgram;
std::string root;

using bench::Median;

// Runs the floor program with `args`; its output is the median time of one
// repetition in microseconds.
double RunFloor(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(floorProgram.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, floorProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("file_floor");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char text[64] = {};
  ssize_t n = read(out[0], text, sizeof text - 1);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "file_floor failed\n");
    std::exit(2);
  }
  return std::atof(text) / 1000.0;  // milliseconds
}

// The median time of `reps` runs of `work`, each after `prepare` (not timed).
double Time(int reps, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times;
  for (int r = 0; r < reps; ++r) {
    prepare();
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return Median(times);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "file_bench: %s failed\n", what);
    std::exit(2);
  }
}

// ------------------------------------------------------------ the files --
std::string bigDirectory, pristine, bigPath, floorTarget, manyDirectory;

void WriteFiles() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-file-bench-XXXXXX").string();
  root = mkdtemp(pattern.data());
  bigDirectory = root + "/big";
  manyDirectory = root + "/many";
  std::filesystem::create_directory(bigDirectory);
  std::filesystem::create_directory(manyDirectory);
  pristine = root + "/pristine.vlx";
  {
    std::ofstream big(pristine, std::ios::binary);
    big << "A quiz of the largest size there can be\r\n" << kQuestions << "\r\n";
    for (int k = 1; k <= kQuestions; ++k)
      big << "Question number " << k << ": what is the name of the thing described here?\r\n"
          << "The answer to question " << k << "\r\n";
  }
  bigPath = bigDirectory + "/BIG.VLX";
  floorTarget = bigDirectory + "/FLOOR.VLX";
  std::filesystem::copy_file(pristine, bigPath);
  std::filesystem::copy_file(pristine, floorTarget);
  for (int k = 1; k <= kQuizFiles; ++k) {
    std::ofstream q(manyDirectory + "/QUIZ" + std::to_string(k) + ".VLX", std::ios::binary);
    q << "Description of quiz number " << k << "\r\n20\r\n";
    for (int i = 1; i <= 20; ++i) q << "Question " << i << "\r\nAnswer " << i << "\r\n";
  }
}

// The big quiz as it was generated, loaded as the program loads it. Every
// file is then on the disk, as a quiz at rest is: the floor replaces a file
// its previous repetition synced, and the old file's blocks still going
// out would be timed with the replacement.
void FreshBigQuiz() {
  CloseQuizFile();
  std::filesystem::copy_file(pristine, bigPath, std::filesystem::copy_options::overwrite_existing);
  sync();
  QuizOptions.quizDirectory = bigDirectory;
  QuizSession.quizName = "BIG";
  Check(LoadQuizFile(), "loading the big quiz");
}

void AddPair(AddedPairs& added) {
  Check(AddQuizPair(added, "Question number 32768: what is the name of the thing?", "Its answer") == dos::kOk,
        "adding");
}

void EndAdding(AddedPairs& added) {
  std::int16_t count = 0;
  Check(RewriteQuizCount(added, count) == dos::kOk, "the count rewrite");
}

void AddPairs(int pairs) {
  AddedPairs added;
  for (int i = 1; i <= pairs; ++i) AddPair(added);
  EndAdding(added);
}

constexpr int kFurtherPairs = 9;
constexpr int kTypingPauseMs = 100;

// The time of each pair after the first of a run, in `runs` runs on a
// fresh quiz, each run ended by its count rewrite (none of which is timed);
// each pair `pauseMs` after the one before, as a user types them.
std::vector<double> FurtherPairTimes(int runs, int pauseMs = 0) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    FreshBigQuiz();
    AddedPairs added;
    AddPair(added);
    for (int i = 0; i < kFurtherPairs; ++i) {
      if (pauseMs > 0) usleep(static_cast<useconds_t>(pauseMs) * 1000);
      const auto start = std::chrono::steady_clock::now();
      AddPair(added);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    EndAdding(added);
  }
  return times;
}

// ------------------------------------------------------------ the table --
struct Row {
  const char* operation;
  const char* floor;
  double goal;
  std::function<double()> product;    // ms
  std::function<double()> floorTime;  // ms
  // What the goal allows on top of the floor, measured in the same round
  // (ms): for adding, one pair appended and synced.
  std::function<double()> allowance;
  std::vector<double> productTimes, floorTimes, allowances, ratios;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: file_bench FILE_FLOOR [ROUNDS [ROW]]\n");
    return 2;
  }
  floorProgram = argv[1];
  const int rounds = std::max(5, argc > 2 ? std::atoi(argv[2]) : 7);
  WriteFiles();
  platform::Headless machine;
  machine.Install();

  std::vector<Row> rows;
  rows.push_back({"delete one question", "a durable copy of the file", 1.5,
                  [] {
                    return Time(kReps, [] { FreshBigQuiz(); FetchQuestion(1); },
                                [] {
                                  std::int16_t count = 0;
                                  Check(DeleteQuizPair(1, QuizSession.questionText, QuizSession.answerText,
                                                       count) == dos::kOk,
                                        "deleting");
                                });
                  },
                  [] { return RunFloor({"copy", pristine, floorTarget, std::to_string(kReps)}); }, {}, {}, {}, {},
                  {}});
  // The goal of adding: the whole add within 1.5 durable copies plus a
  // constant per pair; the constant is the pair's floor, a synced append.
  rows.push_back({"add one pair, then Esc", "a durable copy of the file, plus a pair appended and synced", 1.5,
                  [] { return Time(kReps, FreshBigQuiz, [] { AddPairs(1); }); },
                  [] { return RunFloor({"copy", pristine, floorTarget, std::to_string(kReps)}); },
                  [] { return RunFloor({"append", floorTarget, std::to_string(kReps)}); }, {}, {}, {}, {}});
  // One pair on its own, the way it costs while the user types them: the
  // first pair of a run (which measures the file) and the count rewrite are
  // left out, and the floor makes as many appends as there are pairs timed.
  rows.push_back({"each further pair added", "a pair appended and synced", 1.5,
                  [] { return Median(FurtherPairTimes(kReps)); },
                  [] { return RunFloor({"append", floorTarget, std::to_string(kReps * kFurtherPairs)}); }, {}, {},
                  {}, {}, {}});
  // The same as the add screen meets them: a disk left idle between two
  // pairs syncs slower than one synced again at once (a plain append
  // after a pause costs 1.2 to 4 times one at once here), so the floor
  // pauses as long.
  rows.push_back({"each further pair added, 100 ms apart", "a pair appended and synced, 100 ms apart", 1.5,
                  [] { return Median(FurtherPairTimes(1, kTypingPauseMs)); },
                  [] {
                    return RunFloor({"append", floorTarget, std::to_string(kFurtherPairs),
                                     std::to_string(kTypingPauseMs)});
                  },
                  {}, {}, {}, {}, {}});
  rows.push_back({"Load Quiz on 296 quiz files", "each file's first line with open and read", 1.5,
                  [] {
                    QuizOptions.quizDirectory = manyDirectory;
                    return Time(kReps, [] { QuizFileList.entryCount = 0; },
                                [] {
                                  ScanQuizDirectory();
                                  Check(QuizFileList.entryCount == kQuizFiles, "the scan");
                                });
                  },
                  [] { return RunFloor({"firstlines", manyDirectory, std::to_string(kReps)}); }, {}, {}, {}, {},
                  {}});
  rows.push_back({"sequential pass over all questions", "a 64 KiB block read finding each line end", 1.2,
                  [] {
                    FreshBigQuiz();
                    return Time(kReps, [] {},
                                [] {
                                  for (int n = 1; n <= kQuestions; ++n) FetchQuestion(static_cast<std::int16_t>(n));
                                });
                  },
                  [] { return RunFloor({"blockread", pristine, std::to_string(kReps)}); }, {}, {}, {}, {}, {}});

  if (argc > 3) {
    const std::string only = argv[3];
    std::erase_if(rows, [&](const Row& r) { return std::string(r.operation).rfind(only, 0) != 0; });
  }
  for (int round = 0; round < rounds; ++round) {
    for (Row& row : rows) {
      double p, f;
      if (round % 2 == 0) {
        p = row.product();
        f = row.floorTime();
      } else {
        f = row.floorTime();
        p = row.product();
      }
      const double a = row.allowance ? row.allowance() : 0;
      row.productTimes.push_back(p);
      row.floorTimes.push_back(f);
      row.allowances.push_back(a);
      row.ratios.push_back((p - a) / f);
    }
  }
  CloseQuizFile();

  int missed = 0;
  std::printf("%d interleaved rounds, %d repetitions of each operation per round (32,767 pairs)\n\n", rounds, kReps);
  std::printf("| operation | median | floor | floor median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::string notes;
  for (const Row& row : rows) {
    const bench::Verdict v = bench::Judge(row.ratios, row.goal);
    if (v.missed) ++missed;
    std::printf("| %s | %.3f ms | %s | %.3f ms | %.2f | %.2f | <= %.1f | %s |\n", row.operation,
                Median(row.productTimes), row.floor, Median(row.floorTimes), v.median, v.spread,
                row.goal, v.word);
    if (row.allowance) {
      char note[200];
      std::snprintf(note, sizeof note, "%s: the ratio is (median - %.3f ms, the pair's synced append) / floor\n",
                    row.operation, Median(row.allowances));
      notes += note;
    }
  }
  for (const Row& row : rows)
    if (std::string(row.operation) == "each further pair added")
      std::printf("\neach further pair added: per round the median of %d pairs, each timed on its own (the %d "
                  "after the first of %d runs on a fresh quiz), against %d appends of the floor\n",
                  kReps * kFurtherPairs, kFurtherPairs, kReps, kReps * kFurtherPairs);
  std::printf("\n%s", notes.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return missed ? 3 : 0;
}
