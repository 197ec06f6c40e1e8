// Timing whole programs for the benchmarks that compare a command with a
// floor program: one run's wall time and peak memory, and a series of runs
// summed up by its quantiles.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Run {
  double ms;
  long peakKb;
};

// Runs `argv`, standard output to `out` (or /dev/null); its time and peak
// memory. Ends the benchmark if the program fails.
inline Run Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed\n", args[0], argv.size() > 1 ? args[1] : "");
    std::exit(1);
  }
  return {ms, usage.ru_maxrss};
}

struct Series {
  std::vector<double> ms;
  double Quantile(double q) const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(at);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
  }
  void Print(const char* name) const {
    std::printf("%-8s median %8.2f ms  quartiles %8.2f-%8.2f  min %8.2f  max %8.2f\n", name,
                Quantile(0.5), Quantile(0.25), Quantile(0.75), Quantile(0.0), Quantile(1.0));
  }
};

}  // namespace bench
