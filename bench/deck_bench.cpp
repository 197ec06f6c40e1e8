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
// With a fourth argument, a package written by another program (make bench
// gives bench/fixtures/vocabulaire_5000.apkg, written by the npm package
// anki-apkg-export with bench/make_deck_package.js) is imported beside the
// floor on its own collection, in the same rounds.
//
//   cmake --build build --target deck_bench deck_floor veltrix-quiz
//   build/bench/deck_bench build/dist/veltrix-quiz build/bench/deck_floor [ROUNDS [PACKAGE]]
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

#include "goal_verdict.h"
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
    std::fprintf(stderr,
                 "usage: deck_bench VELTRIX-QUIZ DECK-FLOOR [ROUNDS [PACKAGE-OF-ANOTHER-WRITER]]\n");
    return 2;
  }
  const std::string tool = argv[1], floor = argv[2];
  const int rounds = argc > 3 ? std::max(5, std::atoi(argv[3])) : 21;
  const std::string other = argc > 4 ? argv[4] : "";

  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string big = root + "/deck.apkg", small = root + "/small.apkg";
  const std::string collection = root + "/collection.anki2", quiz = root + "/DECK.VLX";
  const std::string otherCollection = root + "/other.anki2";
  // A child started by posix_spawn shares this process's memory until it
  // runs its program, and its peak counts it: the packages are made by a
  // process of their own, so that this one stays small.
  const pid_t maker = fork();
  if (maker == 0) {
    WriteFile(big, Package(30000));
    WriteFile(small, Package(30000 / 16));
    Unpack(big, collection);
    if (!other.empty()) Unpack(other, otherCollection);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(maker, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

  const std::vector<std::string> import{tool, "import", big, "-o", quiz, "--force", "-q"};
  const std::vector<std::string> importOther{tool, "import", other, "-o", root + "/OTHER.VLX",
                                             "--force", "-q"};
  Spawn(import);  // the page cache warmed for both
  Spawn({floor, collection});
  // The npm package anki-reader on the same package, where it is
  // installed (bench/anki_reader.sh): import should be faster.
  const char* readerDir = std::getenv("ANKI_READER_DIR");
  const std::vector<std::string> reader{"node", std::string(VELTRIX_SOURCE_DIR) + "/bench/anki_reader_run.mjs", big};
  const bool withReader = readerDir && *readerDir;
  if (withReader) Spawn(reader);
  Series run, base, unpack, otherRun, otherBase, npm;
  std::vector<double> ratios, unpackRatios, otherRatios, readerRatios;
  long peakBig = 0, peakSmall = 0;
  for (int r = 0; r < rounds; ++r) {
    const bool importFirst = r % 2 == 0;
    double f = importFirst ? 0 : Spawn({floor, collection}).ms;
    const Run i = Spawn(import);
    if (importFirst) f = Spawn({floor, collection}).ms;
    run.ms.push_back(i.ms);
    base.ms.push_back(f);
    peakBig = std::max(peakBig, i.peakKb);
    const double u = Spawn({"unzip", "-p", big, "collection.anki2"}).ms;
    unpack.ms.push_back(u);
    ratios.push_back(i.ms / f);
    unpackRatios.push_back(i.ms / (f + u));
    if (withReader) {
      const double n = Spawn(reader).ms;
      npm.ms.push_back(n);
      readerRatios.push_back(i.ms / n);
    }
    if (!other.empty()) {
      double of = importFirst ? 0 : Spawn({floor, otherCollection}).ms;
      const double oi = Spawn(importOther).ms;
      if (importFirst) of = Spawn({floor, otherCollection}).ms;
      otherRun.ms.push_back(oi);
      otherBase.ms.push_back(of);
      otherRatios.push_back(oi / of);
    }
    peakSmall = std::max(peakSmall, Spawn({tool, "import", small, "-o", root + "/SMALL.VLX",
                                           "--force", "-q"}).peakKb);
  }
  std::printf("%d interleaved rounds\n\n", rounds);
  std::printf("| operation | median | floor | floor median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  const bench::Verdict v = bench::Judge(ratios, 2.0);
  std::printf("| import a 30,000-note deck package (written by the companion) | %.2f ms | SQLite "
              "stepping through the unpacked collection's notes (deck_floor) | %.2f ms | %.2f | "
              "%.2f | <= 2.0 | %s |\n",
              run.Quantile(0.5), base.Quantile(0.5), v.median, v.spread, v.word);
  bool missed = v.missed;
  if (!other.empty()) {
    const bench::Verdict o = bench::Judge(otherRatios, 2.0);
    missed = missed || o.missed;
    std::printf("| import %s (written by npm anki-apkg-export 4.0.3) | %.2f ms | the same on its "
                "collection | %.2f ms | %.2f | %.2f | <= 2.0 | %s |\n",
                std::filesystem::path(other).filename().c_str(), otherRun.Quantile(0.5),
                otherBase.Quantile(0.5), o.median, o.spread, o.word);
  }
  // The goal is against what any reader of a package must do: unpack the
  // collection and select its fields.
  const bench::Verdict w = bench::Judge(unpackRatios, 1.5);
  missed = missed || w.missed;
  std::printf("| the same import | %.2f ms | unzip -p of the collection, then the floor | %.2f ms | "
              "%.2f | %.2f | <= 1.5 | %s |\n",
              run.Quantile(0.5), unpack.Quantile(0.5) + base.Quantile(0.5), w.median, w.spread, w.word);
  if (withReader) {
    const bench::Verdict n = bench::Judge(readerRatios, 1.0);
    missed = missed || n.missed;
    std::printf("| the same import | %.2f ms | npm anki-reader 0.3.0 reading every card's fields | "
                "%.2f ms | %.2f | %.2f | < 1 | %s |\n",
                run.Quantile(0.5), npm.Quantile(0.5), n.median, n.spread, n.word);
  } else {
    std::printf("\nnpm anki-reader: not measured (bench/anki_reader.sh installs it and runs this)\n");
  }
  std::printf("import peak memory: %ld KB for 30,000 notes, %ld KB for 1,875; the collection is "
              "%ld KB\n",
              peakBig, peakSmall, static_cast<long>(std::filesystem::file_size(collection) / 1024));
  std::filesystem::remove_all(root);
  return missed ? 3 : 0;  // 3: a miss, which only make bench-check fails on
}
