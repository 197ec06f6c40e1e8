// Start-up and key latency of a full-screen program in an 80x25
// pseudo-terminal: the time from start to the first complete screen, the
// bytes of that screen, the bytes and the latency of each Down key, and
// the program's peak memory. Run for the quiz program and for the floor.
//
//   startup_bench build/dist/veltrix build/bench/floor_screen [RUNS [ROUNDS [packaged]]]
//
// With "packaged", the program is the package's build (shared libraries,
// the distribution's hardening flags) and the floor is linked the same way
// (floor_screen_packaged: the shared ncursesw and C++ runtime, the same
// flags); the goals are then a start-up of at most 1.10 and a peak memory
// of at most 1.25 times the floor's.
//
// A screen counts as complete at the last byte of the burst the program
// writes before it waits for a key (nothing more for a quiet spell).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "goal_verdict.h"
#include "pty_runs.h"

namespace {

using bench::Burst;
using bench::Child;
using bench::Clock;
using bench::Finish;
using bench::MsSince;
using bench::PeakKb;
using bench::ReadBurst;

Child Spawn(const char* program, const char* dir) { return bench::SpawnInPty(program, dir, {}); }

struct Run {
  double startMs = 0;
  std::size_t screenBytes = 0;
  std::vector<std::size_t> keyBytes;
  std::vector<double> keyMs;
  long peakKb = 0;
  int exitCode = 0;
};

constexpr int kKeys = 9;  // once round the nine-item menu

bool Measure(const char* program, const char* dir, Run& run) {
  Clock::time_point t0 = Clock::now();
  Child c = Spawn(program, dir);
  Burst screen = ReadBurst(c, t0, 150, 5000);
  if (screen.bytes.find("Main Menu") == std::string::npos ||
      screen.bytes.find("Exit") == std::string::npos) {
    std::fprintf(stderr, "%s: no main screen in its first %zu bytes\n", program,
                 screen.bytes.size());
    kill(c.pid, SIGKILL);
    Finish(c);
    return false;
  }
  run.startMs = screen.lastByteMs;
  run.screenBytes = screen.bytes.size();
  if (const char* dump = std::getenv("STARTUP_BENCH_DUMP")) {  // the first screen, for a look
    std::ofstream(std::string(dump) + "." + std::to_string(screen.bytes.size()), std::ios::binary) << screen.bytes;
  }
  for (int i = 0; i < kKeys; ++i) {
    const char* down = c.applicationKeys ? "\x1bOB" : "\x1b[B";
    Clock::time_point t = Clock::now();
    if (write(c.fd, down, 3) != 3) return false;
    Burst reply = ReadBurst(c, t, 60, 2000);
    run.keyBytes.push_back(reply.bytes.size());
    run.keyMs.push_back(reply.lastByteMs);
  }
  run.peakKb = PeakKb(c.pid);
  // Back on the first item after a full round: Up to Exit, Enter.
  const char* up = c.applicationKeys ? "\x1bOA" : "\x1b[A";
  if (write(c.fd, up, 3) != 3) return false;
  ReadBurst(c, Clock::now(), 60, 2000);
  if (write(c.fd, "\r", 1) != 1) return false;
  run.exitCode = Finish(c);
  return true;
}

using bench::Median;

struct Summary {
  std::vector<double> start;
  std::vector<double> keyMs;
  std::vector<double> keyBytes;
  std::size_t screenBytes = 0;
  long peakKb = 0;
  int badExits = 0;
};

void Add(Summary& s, const Run& r) {
  s.start.push_back(r.startMs);
  for (double v : r.keyMs) s.keyMs.push_back(v);
  for (std::size_t v : r.keyBytes) s.keyBytes.push_back(static_cast<double>(v));
  s.screenBytes = std::max(s.screenBytes, r.screenBytes);
  s.peakKb = std::max(s.peakKb, r.peakKb);
  if (r.exitCode != 0) ++s.badExits;
}

void Print(const char* name, const Summary& s) {
  std::printf("%-8s start %6.2f ms (median, min %.2f)  screen %5zu bytes  "
              "key %5.2f ms (max %.2f)  key bytes %.0f (max %.0f)  peak %ld kB",
              name, Median(s.start), *std::min_element(s.start.begin(), s.start.end()),
              s.screenBytes, Median(s.keyMs), *std::max_element(s.keyMs.begin(), s.keyMs.end()),
              Median(s.keyBytes), *std::max_element(s.keyBytes.begin(), s.keyBytes.end()),
              s.peakKb);
  if (s.badExits) std::printf("  (%d runs did not exit with 0)", s.badExits);
  std::printf("\n");
}

}  // namespace

// One figure of the table: its value in each round, its goal, and whether
// smaller is better (every goal here is an upper bound).
struct Figure {
  const char* name;
  double goal;
  std::vector<double> rounds;
};

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM FLOOR [RUNS_PER_ROUND [ROUNDS [packaged]]]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 6;
  const int rounds = std::max(5, argc > 4 ? std::atoi(argv[4]) : 5);
  // The children run in a directory of their own: the paths must hold there.
  char programPath[PATH_MAX], floorPath[PATH_MAX];
  if (realpath(argv[1], programPath) == nullptr || realpath(argv[2], floorPath) == nullptr) {
    std::perror("realpath");
    return 2;
  }
  char dir[] = "/tmp/veltrix-bench.XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const bool packaged = argc > 5 && std::strcmp(argv[5], "packaged") == 0;
  Figure start{packaged ? "packaged build: start-up to the first full screen (ratio to the floor)"
                        : "start-up to the first full screen (ratio to the floor)",
               packaged ? 1.10 : 1.05, {}};
  Figure bytes{"first screen, bytes sent (ratio to the floor)", 1.0, {}};
  Figure bar{"bytes of a bar move, at most", 99, {}};
  Figure peak{packaged ? "packaged build: peak memory (ratio to the floor)" : "peak memory, MB",
              packaged ? 1.25 : 2.999, {}};
  Summary program, floor;
  for (int round = 0; round < rounds; ++round) {
    Summary p, f;
    for (int i = 0; i < runs; ++i) {  // alternated, so both see the same machine
      Run a, b;
      if (!Measure(programPath, dir, a) || !Measure(floorPath, dir, b)) return 1;
      Add(p, a);
      Add(f, b);
      Add(program, a);
      Add(floor, b);
    }
    start.rounds.push_back(Median(p.start) / Median(f.start));
    bytes.rounds.push_back(static_cast<double>(p.screenBytes) / static_cast<double>(f.screenBytes));
    bar.rounds.push_back(*std::max_element(p.keyBytes.begin(), p.keyBytes.end()));
    peak.rounds.push_back(packaged ? static_cast<double>(p.peakKb) / static_cast<double>(f.peakKb)
                                   : p.peakKb / 1024.0);
  }
  std::printf("%d rounds of %d runs each, alternated; 80x25 pseudo-terminal, TERM=xterm-256color, "
              "%d Down keys a run\n",
              rounds, runs, kKeys);
  Print("veltrix", program);
  Print("floor", floor);
  std::printf("\n| figure | median of the rounds | spread (+/-) | goal | |\n|---|---|---|---|---|\n");
  bool missed = program.badExits > 0;
  for (const Figure* fig : {&start, &bytes, &bar, &peak}) {
    const bench::Verdict v = bench::Judge(fig->rounds, fig->goal);
    missed = missed || v.missed;
    std::printf("| %s | %.3f | %.3f | <= %.2f | %s |\n", fig->name, v.median, v.spread, fig->goal,
                v.word);
  }
  std::string cleanup = std::string("rm -rf ") + dir;  // our own mkdtemp name
  if (std::system(cleanup.c_str()) != 0) return 1;
  return missed ? 3 : 0;
}
