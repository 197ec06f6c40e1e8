// Quiz file reading: a sequential pass through a quiz of 32,767 questions
// with FetchQuestion, random fetches on it, the browser's scan of 297 quiz
// files, and the floor: the same big file read once with std::getline.
//
//   cmake --build build --target benchmarks && build/bench/quiz_file_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless.h"
#include "platform/services.h"
#include "quiz/browser.h"
#include "storage/quizfile.h"
#include "storage/records.h"

namespace {

constexpr int kQuestions = 32767;
constexpr int kQuizFiles = 297;

// The generated files live for the whole run.
struct Fixture {
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    bigDirectory = root + "/big";
    manyDirectory = root + "/many";
    longDirectory = root + "/long";
    std::filesystem::create_directory(bigDirectory);
    std::filesystem::create_directory(manyDirectory);
    std::filesystem::create_directory(longDirectory);

    // Questions and answers of ordinary length, every line ending in CR LF.
    std::ofstream big(bigDirectory + "/BIG.VLX", std::ios::binary);
    big << "A quiz of the largest size there can be\r\n" << kQuestions << "\r\n";
    for (int k = 1; k <= kQuestions; ++k)
      big << "Question number " << k << ": what is the name of the thing described here?\r\n"
          << "The answer to question " << k << "\r\n";
    big.close();
    bigPath = bigDirectory + "/BIG.VLX";
    bigBytes = std::filesystem::file_size(bigPath);

    for (int k = 1; k <= kQuizFiles; ++k) {
      std::ofstream q(manyDirectory + "/QUIZ" + std::to_string(k) + ".VLX", std::ios::binary);
      q << "Description of quiz number " << k << "\r\n20\r\n";
      for (int i = 1; i <= 20; ++i) q << "Question " << i << "\r\nAnswer " << i << "\r\n";
    }
    // The same quizzes under host names that are no DOS names, so each is
    // listed and opened through its alias (LONGER~1.VLX ... LONG~297.VLX).
    for (int k = 1; k <= kQuizFiles; ++k) {
      std::ofstream q(longDirectory + "/Longer quiz number " + std::to_string(k) + ".vlx",
                      std::ios::binary);
      q << "Description of quiz number " << k << "\r\n20\r\n";
      for (int i = 1; i <= 20; ++i) q << "Question " << i << "\r\nAnswer " << i << "\r\n";
    }
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root, bigDirectory, manyDirectory, longDirectory, bigPath;
  std::uintmax_t bigBytes = 0;
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

void LoadBigQuiz() {
  QuizOptions.quizDirectory = Files().bigDirectory;
  QuizSession.quizName = "BIG";
  if (!LoadQuizFile()) std::abort();
}

// ------------------------------------------------------------- the floor --
void BM_GetlineFloor(benchmark::State& state) {
  const std::string& path = Files().bigPath;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["per_question"] = benchmark::Counter(
      kQuestions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Files().bigBytes));
}
BENCHMARK(BM_GetlineFloor)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------- sequential play --
// Play from question 1 to the last, as PlayQuiz fetches them.
void BM_SequentialPass(benchmark::State& state) {
  LoadBigQuiz();
  for (auto _ : state) {
    for (int n = 1; n <= kQuestions; ++n) FetchQuestion(static_cast<std::int16_t>(n));
    benchmark::DoNotOptimize(QuizSession.answerText.length);
  }
  CloseQuizFile();
  state.counters["per_question"] = benchmark::Counter(
      kQuestions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Files().bigBytes));
}
BENCHMARK(BM_SequentialPass)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------- random play --
// Random mode: each fetch is a uniform draw, so about half of them go back
// and re-read the file from its start.
void BM_RandomFetch(benchmark::State& state) {
  LoadBigQuiz();
  platform::SeedRandom(20261222);
  for (auto _ : state) {
    FetchQuestion(static_cast<std::int16_t>(platform::Random(kQuestions) + 1));
    benchmark::DoNotOptimize(QuizSession.answerText.length);
  }
  CloseQuizFile();
}
BENCHMARK(BM_RandomFetch)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------- browser's scan --
// A full list shows the "too many files" box, which waits for a key; the
// headless machine has one typed ahead for each scan.
void BM_ScanQuizDirectory(benchmark::State& state, bool aliases) {
  platform::Headless machine;
  machine.Install();
  QuizOptions.quizDirectory = aliases ? Files().longDirectory : Files().manyDirectory;
  for (auto _ : state) {
    machine.TypeAhead("  ");  // the box itself takes one
    QuizFileList.entryCount = 0;
    ScanQuizDirectory();
    if (QuizFileList.entryCount != kQuizFiles) std::abort();
  }
  state.counters["per_file"] = benchmark::Counter(
      kQuizFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ScanQuizDirectory, short_names, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanQuizDirectory, aliases, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
