// The cost the answer history adds to the key that ends a try: RecordTry as
// the play screen calls it (the quiz's host path looked up, the time read,
// the texts converted, one O_APPEND write), beside two floors on the same
// file system: a plain open/write/close of the same line, and one write of
// it on a descriptor kept open.
//
//   cmake --build build --target history_bench && build/bench/history_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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

void BM_RecordTry(benchmark::State& state) {
  Fixture& f = Files();
  for (auto _ : state) {
    int rc = history::RecordTry(f.dosQuiz, 17, false, Fixture::kQuestion, Fixture::kAnswer,
                                Fixture::kTyped);
    if (rc != 0) state.SkipWithError("the history could not be written");
  }
}
BENCHMARK(BM_RecordTry);

// The appender alone, the line made once: what the descriptor kept open
// costs beside the floor's one write.
void BM_AppendOpenDescriptor(benchmark::State& state) {
  Fixture& f = Files();
  hostfiles::RecordAppender appender;
  const std::string path = f.root + "/appender.tsv";
  for (auto _ : state)
    if (appender.Append(path, f.line) != 0) state.SkipWithError("the line could not be written");
}
BENCHMARK(BM_AppendOpenDescriptor);

void BM_RecordTryOff(benchmark::State& state) {
  Fixture& f = Files();
  setenv("VELTRIX_HISTORY", "off", 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(history::RecordTry(f.dosQuiz, 17, false, Fixture::kQuestion,
                                                Fixture::kAnswer, Fixture::kTyped));
  unsetenv("VELTRIX_HISTORY");
}
BENCHMARK(BM_RecordTryOff);

// ------------------------------------------------------------ the floors --
void BM_FloorOpenWriteClose(benchmark::State& state) {
  Fixture& f = Files();
  for (auto _ : state) {
    int fd = open(f.floorPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, f.line.data(), f.line.size()) < 0) state.SkipWithError("write");
    close(fd);
  }
}
BENCHMARK(BM_FloorOpenWriteClose);

void BM_FloorOneWrite(benchmark::State& state) {
  Fixture& f = Files();
  int fd = open(f.floorPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  for (auto _ : state)
    if (write(fd, f.line.data(), f.line.size()) < 0) state.SkipWithError("write");
  close(fd);
}
BENCHMARK(BM_FloorOneWrite);

}  // namespace

BENCHMARK_MAIN();
