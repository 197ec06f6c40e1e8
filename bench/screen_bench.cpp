// Screens of the real quiz program as a terminal shows them, beside a floor
// that draws the same screen with plain ncursesw calls and makes the same
// file calls (bench/floor_screen with a quiz directory): the time from a
// key written to the pseudo-terminal to the last byte of the screen it
// brings, as tools that measure a terminal program's latency take it.
//
//   Load Quiz   Enter on Load Quiz with 296 quiz files of 20 pairs in the
//               quiz directory: the browser's box listing them; Esc back.
//   each further pair typed
//               Edit Quiz, Add Questions on a quiz of 1,000 pairs: a
//               question and an answer typed; the time from the answer's
//               Enter to the cursor hidden, which comes once the pair is in
//               the file (appended and synced). The first pair of a run
//               (which also measures the file) is not timed.
//
// Each round runs the program and the floor twice each, alternated, each
// run opening the browser, or adding a further pair, five times; a round's
// ratio is the median of the program's times over the floor's. Exits 3
// when a goal is missed by more than its spread.
//
//   screen_bench build/dist/veltrix build/bench/floor_screen [ROUNDS]
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "goal_verdict.h"
#include "pty_runs.h"

namespace {

constexpr int kQuizFiles = 296, kOpenings = 5, kRunsPerRound = 2;

void WriteDrive(const std::string& dir) {
  std::filesystem::create_directories(dir + "/QUIZ");
  // Quiz directory C:\QUIZ; sound off, Save On Exit off.
  std::ofstream(dir + "/.VELTRIX.OPT", std::ios::binary)
      << "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n";
  for (int k = 1; k <= kQuizFiles; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/QUIZ/Q%04d.VLX", k);
    std::ofstream quiz(dir + name, std::ios::binary);
    quiz << "Quiz number " << k << "\r\n20\r\n";
    for (int j = 1; j <= 20; ++j) quiz << "Question " << j << "?\r\nAnswer " << j << "\r\n";
  }
}

void WriteEditDrive(const std::string& dir) {
  std::filesystem::create_directories(dir + "/QUIZ");
  std::ofstream(dir + "/.VELTRIX.OPT", std::ios::binary)
      << "C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n";
  for (const char* name : {"/QUIZ/BIG.VLX", "/QUIZ/FLOOR.VLX"}) {
    std::ofstream quiz(dir + name, std::ios::binary);
    quiz << "A quiz of a thousand pairs\r\n1000\r\n";
    for (int j = 1; j <= 1000; ++j) quiz << "Question " << j << "?\r\nAnswer " << j << "\r\n";
  }
}

struct Openings {
  std::vector<double> ms;
  std::size_t bytes = 0;
};

// Writes `keys` and reads the burst they bring; false when it lacks `wanted`.
bool Key(bench::Child& c, const std::string& keys, const char* wanted,
         bench::Burst* burst = nullptr) {
  const auto t = bench::Clock::now();
  if (write(c.fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return false;
  bench::Burst b = bench::ReadBurst(c, t, 60, 3000);
  const bool ok = b.bytes.find(wanted) != std::string::npos;
  if (burst) *burst = std::move(b);
  return ok;
}

// One run of adding pairs: `open` (keys and what each must show) brings
// the first question box; then pairs, the first untimed.
bool RunPairs(const char* program, const std::string& dir, std::vector<const char*> args,
              const std::vector<std::pair<std::string, const char*>>& open, bool quizProgram,
              Openings& out) {
  bench::Child c = bench::SpawnInPty(program, dir.c_str(), std::move(args));
  bool ok = bench::ReadBurst(c, bench::Clock::now(), 150, 5000).bytes.find("Exit") !=
            std::string::npos;
  for (const auto& [keys, wanted] : open) {
    const std::string sent = keys == "Down" ? (c.applicationKeys ? "\x1bOB" : "\x1b[B") : keys;
    bench::Burst shown;
    if (ok && !Key(c, sent, wanted, &shown)) {
      std::fprintf(stderr, "screen_bench: %s did not show \"%s\" (%zu bytes)\n", program, wanted,
                   shown.bytes.size());
      ok = false;
    }
  }
  std::vector<double> ms;
  static int serial = 0;
  for (int i = 0; ok && i <= kOpenings; ++i) {
    const std::string n = std::to_string(++serial);
    ok = Key(c, "Q" + n, "Q") && Key(c, "\r", "Answer") && Key(c, "A" + n, "A");
    bench::Burst hidden;
    ok = ok && Key(c, "\r", "\x1b[?25l", &hidden);
    if (i > 0) ms.push_back(hidden.lastByteMs);
    out.bytes = hidden.bytes.size();
    ok = ok && (i == kOpenings || Key(c, " ", "\x1b[?25h"));
  }
  // The quiz program's count rewrite at Esc, so that the next run finds
  // the file whole.
  if (ok && quizProgram) ok = Key(c, "\x1b", "Edit ");
  kill(c.pid, SIGKILL);
  bench::Finish(c);
  if (!ok) {
    std::fprintf(stderr, "screen_bench: %s did not show its pair screens (pair %zu)\n", program,
                 ms.size());
    return false;
  }
  out.ms.push_back(bench::Median(ms));
  return true;
}

// One run: the main screen, then the browser opened and closed kOpenings
// times. False when a screen did not come.
bool Run(const char* program, const std::string& dir, std::vector<const char*> args,
         Openings& out) {
  bench::Child c = bench::SpawnInPty(program, dir.c_str(), std::move(args));
  bool ok = bench::ReadBurst(c, bench::Clock::now(), 150, 5000).bytes.find("Exit") !=
            std::string::npos;
  std::vector<double> ms;
  for (int i = 0; ok && i < kOpenings; ++i) {
    const auto t = bench::Clock::now();
    ok = write(c.fd, "\r", 1) == 1;
    const bench::Burst shown = bench::ReadBurst(c, t, 60, 3000);
    ok = ok && shown.bytes.find("SELECT FILE TO LOAD") != std::string::npos &&
         shown.bytes.find("Quiz number 7") != std::string::npos;
    ms.push_back(shown.lastByteMs);
    out.bytes = shown.bytes.size();
    ok = ok && write(c.fd, "\x1b", 1) == 1;
    // Back on the main screen (its bar's first item, whole).
    ok = ok && bench::ReadBurst(c, bench::Clock::now(), 60, 3000).bytes.find("Load Quiz") !=
                   std::string::npos;
  }
  kill(c.pid, SIGKILL);
  bench::Finish(c);
  if (!ok) {
    std::fprintf(stderr, "screen_bench: %s did not show its screens (opening %zu)\n", program, ms.size());
    return false;
  }
  out.ms.push_back(bench::Median(ms));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screen_bench PROGRAM FLOOR_SCREEN [ROUNDS]\n");
    return 2;
  }
  const int rounds = std::max(5, argc > 3 ? std::atoi(argv[3]) : 7);
  char program[PATH_MAX], floor[PATH_MAX];
  if (!realpath(argv[1], program) || !realpath(argv[2], floor)) {
    std::perror("realpath");
    return 2;
  }
  char pattern[] = "/tmp/veltrix-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string dir = pattern, quizzes = dir + "/QUIZ";
  WriteDrive(dir);
  const std::string editDir = dir + "/edit", floorQuiz = editDir + "/QUIZ/FLOOR.VLX";
  WriteEditDrive(editDir);
  // Load Quiz, Enter on the first file (BIG.VLX), Edit Quiz, Add Questions.
  const std::vector<std::pair<std::string, const char*>> toAdding = {
      {"\r", "SELECT FILE TO LOAD"}, {"\r", "Load Quiz"}, {"Down", "Play"}, {"Down", "Continue"},
      {"Down", "Edit"}, {"\r", "Add Questions"}, {"\r", "Question"}};
  const std::vector<std::pair<std::string, const char*>> toFloorAdding = {{"\r", "Question"}};

  // A run that fails ends the benchmark; its drives go with it.
  const auto fail = [&dir] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 1;
  };
  std::vector<double> ratios, pairRatios;
  Openings all, allFloor, pairsAll, pairsFloor;
  for (int r = 0; r < rounds; ++r) {
    Openings p, f;
    for (int i = 0; i < kRunsPerRound; ++i) {
      const bool programFirst = (r + i) % 2 == 0;
      if (!programFirst && !Run(floor, dir, {quizzes.c_str()}, f)) return fail();
      if (!Run(program, dir, {}, p)) return fail();
      if (programFirst && !Run(floor, dir, {quizzes.c_str()}, f)) return fail();
    }
    ratios.push_back(bench::Median(p.ms) / bench::Median(f.ms));
    Openings pp, pf;
    for (int i = 0; i < kRunsPerRound; ++i) {
      const bool programFirst = (r + i) % 2 == 0;
      if (!programFirst &&
          !RunPairs(floor, editDir, {"--pairs", floorQuiz.c_str()}, toFloorAdding, false, pf))
        return fail();
      if (!RunPairs(program, editDir, {}, toAdding, true, pp)) return fail();
      if (programFirst &&
          !RunPairs(floor, editDir, {"--pairs", floorQuiz.c_str()}, toFloorAdding, false, pf))
        return fail();
    }
    pairRatios.push_back(bench::Median(pp.ms) / bench::Median(pf.ms));
    pairsAll.ms.insert(pairsAll.ms.end(), pp.ms.begin(), pp.ms.end());
    pairsFloor.ms.insert(pairsFloor.ms.end(), pf.ms.begin(), pf.ms.end());
    all.ms.insert(all.ms.end(), p.ms.begin(), p.ms.end());
    allFloor.ms.insert(allFloor.ms.end(), f.ms.begin(), f.ms.end());
    all.bytes = p.bytes;
    allFloor.bytes = f.bytes;
  }
  const bench::Verdict v = bench::Judge(ratios, 1.5);
  std::printf("%d interleaved rounds of %d runs each way, %d openings a run; 80x25 "
              "pseudo-terminal, TERM=xterm-256color\n\n",
              rounds, kRunsPerRound, kOpenings);
  std::printf("| operation | median | floor | floor median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::printf("| Load Quiz on %d quiz files, key to the screen's last byte (%zu bytes; floor %zu) "
              "| %.2f ms | floor_screen: the same listing and reads, the same box drawn with "
              "ncursesw | %.2f ms | %.2f | %.2f | <= 1.5 | %s |\n",
              kQuizFiles, all.bytes, allFloor.bytes, bench::Median(all.ms),
              bench::Median(allFloor.ms), v.median, v.spread, v.word);
  const bench::Verdict w = bench::Judge(pairRatios, 1.5);
  std::printf("| each further pair typed in Add Questions (1,000 pairs), the answer's Enter to "
              "the cursor hidden | %.2f ms | floor_screen --pairs: the same file calls, the pair "
              "appended and synced, the cursor hidden with ncursesw | %.2f ms | %.2f | %.2f | "
              "<= 1.5 | %s |\n",
              bench::Median(pairsAll.ms), bench::Median(pairsFloor.ms), w.median, w.spread, w.word);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return v.missed || w.missed ? 3 : 0;
}
