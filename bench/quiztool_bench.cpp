// veltrix-quiz import and export of a 32,767-pair word list, beside iconv
// doing the bare character conversion of the same file (the floor):
//
//   import  veltrix-quiz import big.tsv -o BIG.VLX --force
//   floor   iconv -f UTF-8 -t CP437 big.tsv > big.437
//   export  veltrix-quiz export BIG.VLX -o back.tsv --force
//   floor   iconv -f CP437 -t UTF-8 big.437 > back.txt
//
// Each is a whole process run, started and waited for here; the four run
// in turn, round after round, so that all see the same machine. Medians
// and spread are printed, then the ratios to the floors (targets: at most
// 2), and the peak memory of import for the whole list and for a sixteenth
// of it (the list streams: the two should be about the same). Exits 3 when
// a target is missed.
//
//   cmake --build build --target quiztool_bench veltrix-quiz
//   build/bench/quiztool_bench build/dist/veltrix-quiz [ROUNDS]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double ms;
  long peakKb;
};

// Runs `argv`, standard output to `out` (or /dev/null); its time and peak
// memory. Ends the benchmark if the program fails.
Run Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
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
    std::fprintf(stderr, "%s failed\n", args[0]);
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
    std::printf("%-8s median %7.2f ms  quartiles %7.2f-%7.2f  min %7.2f  max %7.2f\n", name,
                Quantile(0.5), Quantile(0.25), Quantile(0.75), Quantile(0.0), Quantile(1.0));
  }
};

// A word list of ordinary vocabulary with accents, precomposed (iconv
// would stop at a combining mark).
void WriteList(const std::string& path, int pairs) {
  static const char* const words[] = {
      "Stra\xC3\x9F" "e", "caf\xC3\xA9", "\xC3\xA9l\xC3\xA8ve", "gar\xC3\xA7on", "for\xC3\xAAt",
      "Sch\xC3\xBCler", "M\xC3\xA4" "dchen", "na\xC3\xAFve", "\xC3\x96l", "\xC3\xBC" "ber",
      "d\xC3\xA9j\xC3\xA0", "No\xC3\xABl", "h\xC3\xB4tel", "cr\xC3\xA8me", "Haus", "maison"};
  std::ofstream list(path, std::ios::binary);
  list << "#description:A list of the largest size there can be\n";
  unsigned seed = 1;
  const auto word = [&] {
    seed = seed * 1103515245u + 12345u;
    return words[(seed >> 16) % (sizeof words / sizeof words[0])];
  };
  for (int k = 1; k <= pairs; ++k)
    list << "la question " << k << " : " << word() << ' ' << word() << '\t' << word() << ' '
         << word() << ' ' << word() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quiztool_bench VELTRIX-QUIZ [ROUNDS]\n");
    return 2;
  }
  const std::string tool = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 31;

  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string big = root + "/big.tsv", small = root + "/small.tsv";
  WriteList(big, 32767);
  WriteList(small, 32767 / 16);
  const std::string quiz = root + "/BIG.VLX", cp437 = root + "/big.437";
  Spawn({tool, "import", big, "-o", quiz, "--force"});
  Spawn({"iconv", "-f", "UTF-8", "-t", "CP437", big}, cp437);

  Series import, importFloor, exportRun, exportFloor;
  long peakBig = 0, peakSmall = 0;
  for (int r = 0; r < rounds; ++r) {
    const Run i = Spawn({tool, "import", big, "-o", quiz, "--force"});
    import.ms.push_back(i.ms);
    peakBig = std::max(peakBig, i.peakKb);
    importFloor.ms.push_back(Spawn({"iconv", "-f", "UTF-8", "-t", "CP437", big}, cp437).ms);
    exportRun.ms.push_back(Spawn({tool, "export", quiz, "-o", root + "/back.tsv", "--force"}).ms);
    exportFloor.ms.push_back(
        Spawn({"iconv", "-f", "CP437", "-t", "UTF-8", cp437}, root + "/back.txt").ms);
    peakSmall = std::max(peakSmall, Spawn({tool, "import", small, "-o", root + "/SMALL.VLX",
                                           "--force"}).peakKb);
  }
  std::printf("%d rounds, %ju bytes of UTF-8, 32,767 pairs\n", rounds,
              static_cast<std::uintmax_t>(std::filesystem::file_size(big)));
  import.Print("import");
  importFloor.Print("iconv");
  exportRun.Print("export");
  exportFloor.Print("iconv-r");
  const double importRatio = import.Quantile(0.5) / importFloor.Quantile(0.5);
  const double exportRatio = exportRun.Quantile(0.5) / exportFloor.Quantile(0.5);
  std::printf("import/iconv %.2f, export/iconv %.2f (targets <= 2)\n", importRatio, exportRatio);
  std::printf("import peak memory: %ld KB for 32,767 pairs, %ld KB for 2,047\n", peakBig,
              peakSmall);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return importRatio <= 2.0 && exportRatio <= 2.0 ? 0 : 3;
}
