// Fitting the FSRS-6 parameters to the 400,000-try fixture history (20,000
// cards, tests/unit/fsrs_fit_history.h), beside the reference optimizer's
// computeParameters on the same items (npm @open-spaced-repetition/binding,
// through tests/tools/fsrs_fit_reference.mjs time large, which reports the
// seconds of the fit alone). Round after round, the two in turn; the ratio
// ours / reference has the goal 0.5 (our fit with optimize's threads, at
// most 8; its time on one thread is printed too). And how much the fit adds
// to the peak memory for the whole history and for a quarter of its tries
// (memory follows the tries).
//
//   cmake --build build --target fit_bench
//   NODE_PATH=DIR/node_modules build/bench/fit_bench SOURCE_DIR [ROUNDS]
// Without node or the binding the reference's column says so and the row
// is not judged.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "goal_verdict.h"
#include "spawned_runs.h"
#include "tests/unit/fsrs_fit_history.h"

namespace {

// optimize's threads: at most 8.
double FitSeconds(const quiztool::fsrs::ReviewLog& log, int threads = 8) {
  const auto t0 = std::chrono::steady_clock::now();
  const quiztool::fsrs::Fit fit = quiztool::fsrs::FitParameters(log, threads);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (fit.outcome != quiztool::fsrs::Fit::kFitted) std::exit(1);
  return s;
}

// A figure of /proc/self/status, in KB.
long StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The child: one fit of the first `tries` tries; it prints the growth of
  // its peak memory over the fit (KB).
  if (argc == 3 && std::string(argv[1]) == "--fit") {
    std::vector<testing_support::FitTry> tries = testing_support::FitHistory("large");
    tries.resize(std::min<std::size_t>(tries.size(), std::strtoul(argv[2], nullptr, 10)));
    const quiztool::fsrs::ReviewLog log = testing_support::FitLog(tries);
    tries = {};
    // The peak from here on: 5 in clear_refs resets VmHWM to the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long base = StatusKb("VmRSS:");
    FitSeconds(log);
    std::printf("%ld\n", StatusKb("VmHWM:") - base);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: fit_bench SOURCE_DIR [ROUNDS]\n");
    return 2;
  }
  const std::string source = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::vector<testing_support::FitTry> tries = testing_support::FitHistory("large");
  const quiztool::fsrs::ReviewLog log = testing_support::FitLog(tries);

  const std::string out = "/tmp/fit_bench_reference." + std::to_string(getpid());
  const std::vector<std::string> reference = {"node", source + "/tests/tools/fsrs_fit_reference.mjs",
                                              "time", "large"};
  // Whether the reference runs here at all (node and the binding).
  const bool haveReference =
      std::system(("node -e \"require('@open-spaced-repetition/binding')\" >/dev/null 2>&1")) == 0;

  std::vector<double> ours, theirs, ratios, single;
  for (int r = 0; r < rounds; ++r) {
    const auto once = [&] { ours.push_back(FitSeconds(log)); };
    const auto reference_once = [&] {
      bench::Spawn(reference, out);
      std::ifstream in(out);
      double s = 0;
      in >> s;
      theirs.push_back(s);
    };
    if (r % 2) {
      once();
      if (haveReference) reference_once();
    } else {
      if (haveReference) reference_once();
      once();
    }
    if (haveReference) ratios.push_back(ours.back() / theirs.back());
    single.push_back(FitSeconds(log, 1));
  }

  const std::string self = argv[0];
  const auto growth = [&](std::size_t n) {
    bench::Spawn({self, "--fit", std::to_string(n)}, out);
    std::ifstream in(out);
    long kb = 0;
    in >> kb;
    return kb;
  };
  const long fullKb = growth(tries.size()), quarterKb = growth(tries.size() / 4);
  std::remove(out.c_str());

  std::printf("%d rounds, %zu tries of 20,000 cards; the fit on one thread: %.3f s\n", rounds,
              tries.size(), bench::Median(single));
  std::printf("| row | ours median | reference median | ratio (± spread) | goal | |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const bench::Verdict ourTime = bench::Judge(ours, 1e9);
  if (!haveReference) {
    std::printf("| fit of 400,000 tries | %.3f s | (node or the binding missing) | - | <= 0.5 | not judged |\n",
                ourTime.median);
  } else {
    const bench::Verdict v = bench::Judge(ratios, 0.5);
    std::printf("| fit of 400,000 tries | %.3f s | %.3f s | %.3f ± %.3f | <= 0.5 | %s |\n",
                ourTime.median, bench::Median(theirs), v.median, v.spread, v.word);
    std::printf("peak memory growth over the fit: 400,000 tries %ld KB, 100,000 tries %ld KB\n",
                fullKb, quarterKb);
    return v.missed ? 3 : 0;
  }
  std::printf("peak memory growth over the fit: 400,000 tries %ld KB, 100,000 tries %ld KB\n",
              fullKb, quarterKb);
  return 0;
}
