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
// about the same). The history is written twice: its quizzes interleaved
// line by line, as a user's is, and each quiz's lines together (a kinder
// order: the quiz changes only every 2,000 lines). Exits 3 when a goal is
// missed by more than its spread.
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

#include "goal_verdict.h"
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
// 2026-12-25, in time order. Interleaved, each line is of another quiz than
// the one before, as in a history of quizzes played turn about or of a
// review quiz, whose pairs come from several; grouped, a day's lines of one
// quiz come together.
void WriteHistory(const std::string& path, const std::string& root, int triesEach,
                  bool interleaved) {
  std::ofstream history(path, std::ios::binary);
  unsigned seed = 7;
  for (int round = 0; round < triesEach; ++round) {
    const int day = 200 * round / triesEach;
    char date[32];
    const std::time_t t = static_cast<std::time_t>(1766620800 - (200 - day) * 86400);  // 2026-12-25
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT09:00:00+01:00", &tm);
    for (int n = 0; n < kQuizzes * kQuestions; ++n) {
      const int q = interleaved ? n % kQuizzes : n / kQuestions;
      const int k = 1 + (interleaved ? n / kQuizzes : n % kQuestions);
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
  setenv("LC_ALL", "C.UTF-8", 1);
  WriteQuizzes(root);
  // Two state directories, one history each: interleaved and grouped.
  const std::string states[2] = {root + "/interleaved", root + "/grouped"};
  std::string paths[2];
  for (int h = 0; h < 2; ++h) {
    std::filesystem::create_directories(states[h] + "/veltrix");
    paths[h] = states[h] + "/veltrix/history.tsv";
  }
  const auto use = [&](int h) { setenv("XDG_STATE_HOME", states[h].c_str(), 1); };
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
      paths[0]};

  // A quarter of the lines first, over the same cards: memory follows the cards.
  use(0);
  WriteHistory(paths[0], root, 5, true);
  const long reviewQuarterKb = Spawn(reviewArgs).peakKb;
  const long historyQuarterKb = Spawn(historyArgs).peakKb;
  WriteHistory(paths[0], root, 20, true);
  WriteHistory(paths[1], root, 20, false);

  // Per history: review, due and the floor, in an order that turns from
  // round to round; the histories alternate which comes first.
  Series runs[2][3];
  std::vector<double> ratios[2][2];
  long reviewKb = 0, historyKb = 0, awkKb = 0, floorKb = 0;
  for (int r = 0; r < rounds; ++r) {
    for (int i = 0; i < 2; ++i) {
      const int h = (r + i) % 2;
      use(h);
      double ms[3];
      for (int j = 0; j < 3; ++j) {
        const int which = (r + j) % 3;
        const Run run = which == 0 ? Spawn(reviewArgs)
                        : which == 1 ? Spawn(dueArgs)
                                     : Spawn({floor, paths[h]});
        ms[which] = run.ms;
        runs[h][which].ms.push_back(run.ms);
        if (h == 0 && which == 0) reviewKb = std::max(reviewKb, run.peakKb);
        if (h == 0 && which == 2) floorKb = std::max(floorKb, run.peakKb);
      }
      ratios[h][0].push_back(ms[0] / ms[2]);
      ratios[h][1].push_back(ms[1] / ms[2]);
    }
  }
  use(0);
  historyKb = Spawn(historyArgs).peakKb;
  awkKb = Spawn(awkArgs).peakKb;

  std::printf("%d interleaved rounds; each history %ju bytes, %d lines, %d cards "
              "(%d quizzes of %d questions, 20 tries each over 200 days)\n\n",
              rounds, static_cast<std::uintmax_t>(std::filesystem::file_size(paths[0])),
              20 * kQuizzes * kQuestions, kQuizzes * kQuestions, kQuizzes, kQuestions);
  std::printf("| operation | median | floor | floor median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  bool missed = false;
  const char* names[2][2] = {{"review, quizzes interleaved line by line", "due, quizzes interleaved line by line"},
                             {"review, each quiz's lines together", "due, each quiz's lines together"}};
  for (int h = 0; h < 2; ++h)
    for (int w = 0; w < 2; ++w) {
      const bench::Verdict v = bench::Judge(ratios[h][w], 2.0);
      missed = missed || v.missed;
      std::printf("| %s | %.2f ms | split into fields (history_split_floor) | %.2f ms | %.2f | %.2f | <= 2.0 | %s |\n",
                  names[h][w], runs[h][w].Quantile(0.5), runs[h][2].Quantile(0.5), v.median,
                  v.spread, v.word);
    }
  std::printf("\npeak memory: review %ld KB (100,000 lines over the same cards: %ld KB), split %ld KB\n",
              reviewKb, reviewQuarterKb, floorKb);
  std::printf("peak memory: history %ld KB (100,000 lines: %ld KB), awk %ld KB\n", historyKb,
              historyQuarterKb, awkKb);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return missed ? 3 : 0;
}
