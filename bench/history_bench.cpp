// The cost the answer history adds to the key that ends a try: RecordTry as
// the play screen calls it (the quiz's host path looked up every two
// seconds, the time read, the texts converted, one O_APPEND write), beside
// its floor on the same file system: one line formatted with snprintf and
// written on a descriptor kept open. Exits 3 when the goal is missed by
// more than its spread.
//
//   cmake --build build --target history_bench && build/bench/history_bench [ROUNDS]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "goal_verdict.h"

#include "platform/backends.h"
#include "platform/terminal/clock.h"
#include "platform/files/host_files.h"
#include "storage/history.h"

namespace {

struct Fixture {
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    // A quiz directory of ordinary size: the lookup of the quiz's name
    // reads it.
    quizzes = root + "/quizzes";
    std::filesystem::create_directory(quizzes);
    for (int k = 1; k <= 40; ++k)
      std::ofstream(quizzes + "/QUIZ" + std::to_string(k) + ".VLX") << "Quiz\r\n0\r\n";
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    unsetenv("VELTRIX_HISTORY");
    // The machine's own clock, as the program has it: the time stamp's
    // cost is part of the try's.
    platform::Backends backends;
    backends.clock = &terminal::SystemClock();
    platform::InstallBackends(backends);
    dosQuiz = quizzes + "\\QUIZ17.VLX";

    history::Try t;
    t.time = "2026-12-22T09:05:07+01:00";
    t.quizPath = quizzes + "/QUIZ17.VLX";
    t.question = 17;
    t.questionText = kQuestion;
    t.storedAnswer = kAnswer;
    t.typedAnswer = kTyped;
    line = history::FormatLine(t);
    floorPath = root + "/floor.tsv";
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  static constexpr const char* kQuestion = "What is the French word for the sea, as in a seaside town?";
  static constexpr const char* kAnswer = "la mer";
  static constexpr const char* kTyped = "la mere";
  std::string root, quizzes, dosQuiz, line, floorPath;
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

// ------------------------------------------------------------ the floors --
// One formatted line per try, written on a descriptor kept open: the bare
// work of any program keeping such a history.
struct FormattedFloor {
  explicit FormattedFloor(const std::string& path)
      : fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {}
  ~FormattedFloor() { close(fd); }
  bool Try(const char* quiz, int question) {
    char line[1024];
    const int n = std::snprintf(line, sizeof line, "%s\t%s\t%d\t%d\t%s\t%s\t%s\n",
                                "2026-12-22T09:05:07+01:00", quiz, question, 0, Fixture::kQuestion,
                                Fixture::kAnswer, Fixture::kTyped);
    return n > 0 && write(fd, line, static_cast<std::size_t>(n)) == n;
  }
  int fd;
};

double Microseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

// Rounds of kTries tries each way, the order turning from round to round;
// a round's ratio is its mean try over its mean floor line.
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
  constexpr int kTries = 4000;
  Fixture& f = Files();
  const std::string quizKey = f.quizzes + "/QUIZ17.VLX";
  FormattedFloor floor(f.floorPath);
  int fd = open((f.root + "/write.tsv").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  std::vector<double> tryUs, floorUs, writeUs, offUs, ratios;
  bool failed = false;
  for (int r = 0; r < rounds; ++r) {
    double t = 0, fl = 0;
    for (int j = 0; j < 2; ++j) {
      const auto start = std::chrono::steady_clock::now();
      if ((r + j) % 2 == 0) {
        for (int k = 0; k < kTries; ++k)
          failed |= history::RecordTry(f.dosQuiz, 17, false, Fixture::kQuestion, Fixture::kAnswer,
                                       Fixture::kTyped) != 0;
        t = Microseconds(start) / kTries;
      } else {
        for (int k = 0; k < kTries; ++k) failed |= !floor.Try(quizKey.c_str(), 17);
        fl = Microseconds(start) / kTries;
      }
    }
    tryUs.push_back(t);
    floorUs.push_back(fl);
    ratios.push_back(t / fl);
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kTries; ++k) failed |= write(fd, f.line.data(), f.line.size()) < 0;
    writeUs.push_back(Microseconds(start) / kTries);
    setenv("VELTRIX_HISTORY", "off", 1);
    history::StartTries();
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < kTries; ++k)
      benchmark::DoNotOptimize(history::RecordTry(f.dosQuiz, 17, false, Fixture::kQuestion,
                                                  Fixture::kAnswer, Fixture::kTyped));
    offUs.push_back(Microseconds(start) / kTries);
    unsetenv("VELTRIX_HISTORY");
    history::StartTries();
  }
  close(fd);
  if (failed) {
    std::fprintf(stderr, "history_bench: a line could not be written\n");
    return 1;
  }
  const bench::Verdict v = bench::Judge(ratios, 1.1);
  std::printf("%d interleaved rounds of %d tries and %d floor lines each (a %zu-byte line)\n\n",
              rounds, kTries, kTries, f.line.size());
  std::printf("| operation | median | floor | floor median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::printf("| the answer history, a try | %.3f us | one line formatted (snprintf) and written | %.3f us | %.2f | %.2f | <= 1.1 | %s |\n",
              bench::Median(tryUs), bench::Median(floorUs), v.median, v.spread, v.word);
  std::printf("\nthe same line's one write alone: %.3f us; a try with VELTRIX_HISTORY=off: %.3f us\n",
              bench::Median(writeUs), bench::Median(offUs));
  return v.missed ? 3 : 0;
}
