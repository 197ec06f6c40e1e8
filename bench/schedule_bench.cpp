// review and due over a big answer history, beside the floor of any reader
// of it: a pass that only splits the same history into fields
// (bench/history_split_floor). And the history report's peak memory, which
// follows the days and the questions, not the lines, beside awk keeping the
// same counts.
//
//   review   veltrix-quiz review -o REVIEW.VLX --force --now 2026-12-25
//   due      veltrix-quiz due --now 2026-12-25
//   floor    history_split_floor history.tsv
//   history  veltrix-quiz history --days 36500      (peak memory)
//   awk      awk -F'\t' (tries and right per day and per quiz, misses per
//            question)                              (peak memory)
//
// The history: 400,000 lines, 20,000 cards (10 quizzes of 2,000 questions)
// tried 20 times each over 200 days. Each is a whole process run; they run
// in turn, round after round, so that all see the same machine. Medians and
// spread, then the ratios (targets: at most 2) and the peak memory of
// review and of history for the whole history and for a quarter of its
// lines over the same cards (memory follows the cards: the two should be
// about the same). Exits 3 when a target is missed.
//
//   cmake --build build --target schedule_bench history_split_floor veltrix-quiz
//   build/bench/schedule_bench build/dist/veltrix-quiz build/bench/history_split_floor [ROUNDS]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spawned_runs.h"

namespace {

using bench::Run;
using bench::Series;
using bench::Spawn;

constexpr int kQuizzes = 10, kQuestions = 2000;

void WriteQuizzes(const std::string& root) {
  for (int q = 0; q < kQuizzes; ++q) {
    std::ofstream quiz(root + "/QUIZ" + std::to_string(q) + ".VLX", std::ios::binary);
    quiz << "Quiz " << q << "\r\n" << kQuestions << "\r\n";
    for (int k = 1; k <= kQuestions; ++k)
      quiz << "What is the word for thing number " << k << "?\r\nthing " << k << "\r\n";
  }
}

// `triesEach` tries of every card, spread over the 200 days before
// 2026-12-25, in time order.
void WriteHistory(const std::string& root, int triesEach) {
  std::ofstream history(root + "/state/veltrix/history.tsv", std::ios::binary);
  unsigned seed = 7;
  for (int round = 0; round < triesEach; ++round) {
    const int day = 200 * round / triesEach;
    char date[32];
    const std::time_t t = static_cast<std::time_t>(1766620800 - (200 - day) * 86400);  // 2026-12-25
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT09:00:00+01:00", &tm);
    for (int q = 0; q < kQuizzes; ++q)
      for (int k = 1; k <= kQuestions; ++k) {
        seed = seed * 1103515245u + 12345u;
        const bool right = (seed >> 16) % 5 != 0;
        history << date << '\t' << root << "/QUIZ" << q << ".VLX\t" << k << '\t' << right
                << "\tWhat is the word for thing number " << k << "?\tthing " << k << "\t"
                << (right ? "thing " : "thin ") << k << '\n';
      }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: schedule_bench VELTRIX-QUIZ HISTORY-SPLIT-FLOOR [ROUNDS]\n");
    return 2;
  }
  const std::string tool = argv[1], floor = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 11;

  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  std::filesystem::create_directories(root + "/state/veltrix");
  setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  WriteQuizzes(root);
  const std::string path = root + "/state/veltrix/history.tsv";
  const std::string review = root + "/REVIEW.VLX";
  const std::vector<std::string> reviewArgs = {tool, "review", "-o", review, "--force", "--now",
                                               "2026-12-25", "--new", "100"};
  const std::vector<std::string> dueArgs = {tool, "due", "--now", "2026-12-25"};
  const std::vector<std::string> historyArgs = {tool, "history", "--days", "36500"};
  const std::vector<std::string> awkArgs = {
      "awk", "-F\t",
      "{d=substr($1,1,10); t[d]++; r[d]+=$4; q[$2]++; qr[$2]+=$4; if ($4==0) m[$2 \"\\t\" $5]++}"
      " END {for (k in t) print k, t[k], r[k]; for (k in q) print k, q[k], qr[k];"
      " for (k in m) print k, m[k]}",
      path};

  // A quarter of the lines first, over the same cards: memory follows the cards.
  WriteHistory(root, 5);
  const long reviewQuarterKb = Spawn(reviewArgs).peakKb;
  const long historyQuarterKb = Spawn(historyArgs).peakKb;
  WriteHistory(root, 20);

  Series reviewRun, dueRun, floorRun;
  long reviewKb = 0, historyKb = 0, awkKb = 0, floorKb = 0;
  for (int r = 0; r < rounds; ++r) {
    const Run v = Spawn(reviewArgs);
    reviewRun.ms.push_back(v.ms);
    reviewKb = std::max(reviewKb, v.peakKb);
    dueRun.ms.push_back(Spawn(dueArgs).ms);
    const Run f = Spawn({floor, path});
    floorRun.ms.push_back(f.ms);
    floorKb = std::max(floorKb, f.peakKb);
  }
  historyKb = Spawn(historyArgs).peakKb;
  awkKb = Spawn(awkArgs).peakKb;

  std::printf("%d rounds, %ju bytes, %d lines, %d cards\n", rounds,
              static_cast<std::uintmax_t>(std::filesystem::file_size(path)),
              20 * kQuizzes * kQuestions, kQuizzes * kQuestions);
  reviewRun.Print("review");
  dueRun.Print("due");
  floorRun.Print("split");
  const double reviewRatio = reviewRun.Quantile(0.5) / floorRun.Quantile(0.5);
  const double dueRatio = dueRun.Quantile(0.5) / floorRun.Quantile(0.5);
  std::printf("review/split %.2f [%.2f-%.2f], due/split %.2f [%.2f-%.2f] (targets <= 2)\n",
              reviewRatio, reviewRun.Quantile(0.25) / floorRun.Quantile(0.75),
              reviewRun.Quantile(0.75) / floorRun.Quantile(0.25), dueRatio,
              dueRun.Quantile(0.25) / floorRun.Quantile(0.75),
              dueRun.Quantile(0.75) / floorRun.Quantile(0.25));
  std::printf("peak memory: review %ld KB (100,000 lines: %ld KB), split %ld KB\n", reviewKb,
              reviewQuarterKb, floorKb);
  std::printf("peak memory: history %ld KB (100,000 lines: %ld KB), awk %ld KB\n", historyKb,
              historyQuarterKb, awkKb);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return reviewRatio <= 2.0 && dueRatio <= 2.0 ? 0 : 3;
}
