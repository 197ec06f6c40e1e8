// veltrix-quiz import of a deck package of 30,000 notes, beside the floor:
// a plain C program (bench/deck_floor.c) that opens the same collection,
// unpacked, and steps through `SELECT flds FROM notes ORDER BY id`.
//
//   import  veltrix-quiz import deck.apkg -o DECK.VLX --force -q
//   floor   deck_floor collection.anki2
//
// Each is a whole process run; they run in turn, round after round, so
// all see the same machine. Beside them, `unzip -p deck.apkg
// collection.anki2`: unpacking the collection alone, which the floor is
// spared and an import cannot be. Medians and spread are printed, then the
// ratios (target: at most 2 against the floor), and the peak memory of
// import for the whole package and for a sixteenth of it, beside the size
// of the collection. The benchmark reports a miss; it does not fail on one.
//
//   cmake --build build --target deck_bench deck_floor veltrix-quiz
//   build/bench/deck_bench build/dist/veltrix-quiz build/bench/deck_floor [ROUNDS]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spawned_runs.h"

#include "quiztool/formats/deck_package.h"


namespace {

using bench::Run;
using bench::Series;
using bench::Spawn;

// A package of ordinary vocabulary with accents and a little HTML.
std::string Package(int notes) {
  static const char* const words[] = {
      "Stra\xC3\x9F" "e", "caf\xC3\xA9", "\xC3\xA9l\xC3\xA8ve", "gar\xC3\xA7on", "for\xC3\xAAt",
      "Sch\xC3\xBCler", "M\xC3\xA4" "dchen", "na\xC3\xAFve", "\xC3\x96l", "\xC3\xBC" "ber",
      "d\xC3\xA9j\xC3\xA0", "No\xC3\xABl", "h\xC3\xB4tel", "cr\xC3\xA8me", "Haus", "maison"};
  unsigned seed = 1;
  const auto word = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::string(words[(seed >> 16) % (sizeof words / sizeof words[0])]);
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int k = 1; k <= notes; ++k)
    pairs.emplace_back("la question " + std::to_string(k) + " : " + word() + " " + word(),
                       word() + " " + word() + " " + word());
  std::string problem;
  const std::string bytes = quiztool::MakeDeckPackage("Vocabulaire", pairs, 1700000000000, problem);
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot make the package: %s\n", problem.c_str());
    std::exit(1);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The collection of a package, unpacked beside it for the floor.
void Unpack(const std::string& package, const std::string& to) {
  int code = 0;
  zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &code);
  zip_stat_t stat;
  if (!zip || zip_stat(zip, "collection.anki2", 0, &stat) != 0) std::exit(1);
  std::string bytes(stat.size, '\0');
  zip_file_t* file = zip_fopen(zip, "collection.anki2", 0);
  zip_fread(file, bytes.data(), bytes.size());
  zip_fclose(file);
  zip_discard(zip);
  WriteFile(to, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: deck_bench VELTRIX-QUIZ DECK-FLOOR [ROUNDS]\n");
    return 2;
  }
  const std::string tool = argv[1], floor = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 31;

  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string big = root + "/deck.apkg", small = root + "/small.apkg";
  const std::string collection = root + "/collection.anki2", quiz = root + "/DECK.VLX";
  // A child started by posix_spawn shares this process's memory until it
  // runs its program, and its peak counts it: the packages are made by a
  // process of their own, so that this one stays small.
  const pid_t maker = fork();
  if (maker == 0) {
    WriteFile(big, Package(30000));
    WriteFile(small, Package(30000 / 16));
    Unpack(big, collection);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(maker, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

  const std::vector<std::string> import{tool, "import", big, "-o", quiz, "--force", "-q"};
  Spawn(import);  // the page cache warmed for both
  Spawn({floor, collection});
  Series run, base, unpack;
  long peakBig = 0, peakSmall = 0;
  for (int r = 0; r < rounds; ++r) {
    const Run i = Spawn(import);
    run.ms.push_back(i.ms);
    peakBig = std::max(peakBig, i.peakKb);
    base.ms.push_back(Spawn({floor, collection}).ms);
    unpack.ms.push_back(Spawn({"unzip", "-p", big, "collection.anki2"}).ms);
    peakSmall = std::max(peakSmall, Spawn({tool, "import", small, "-o", root + "/SMALL.VLX",
                                           "--force", "-q"}).peakKb);
  }
  run.Print("import");
  base.Print("sqlite");
  unpack.Print("unzip");
  const double ratio = run.Quantile(0.5) / base.Quantile(0.5);
  std::printf("import/sqlite %.2f (target <= 2: %s); import/(unzip + sqlite) %.2f\n", ratio,
              ratio <= 2.0 ? "met" : "missed",
              run.Quantile(0.5) / (base.Quantile(0.5) + unpack.Quantile(0.5)));
  std::printf("import peak memory: %ld KB for 30,000 notes, %ld KB for 1,875; the collection is "
              "%ld KB\n",
              peakBig, peakSmall, static_cast<long>(std::filesystem::file_size(collection) / 1024));
  std::filesystem::remove_all(root);
  return ratio <= 2.0 ? 0 : 3;  // 3: a miss, which only make bench-check fails on
}
