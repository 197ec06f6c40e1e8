// The companion's commands on quizzes and lists of 32,767 pairs, each
// beside a standard tool doing the bare part of the same work (the floor):
//
//   import  veltrix-quiz import big.tsv -o BIG.VLX --force
//           iconv -f UTF-8 -t CP437 big.tsv > big.437
//   export  veltrix-quiz export BIG.VLX -o back.tsv --force
//           iconv -f CP437 -t UTF-8 big.437 > back.txt
//   check   veltrix-quiz check BIG.VLX
//           awk with RS="\r\n" making the same line checks (see kCheckScript)
//   fix     veltrix-quiz fix LF.VLX -o FIXED.VLX --force (LF to CR LF)
//           sed 's/$/\r/' LF.VLX > SED.VLX
//   merge   veltrix-quiz merge Q1.VLX Q2.VLX Q3.VLX Q4.VLX -o MERGED.VLX --force
//           cat Q1.VLX Q2.VLX Q3.VLX Q4.VLX > CAT.VLX
//
// Each is a whole process run, started and waited for here. A round runs
// every row, the command and its floor kRuns times each, alternated, the
// one or the other first from round to round; the round's ratio is the
// median of the command's times over the median of the floor's. A row's
// ratio is the median of the rounds' ratios, its spread half their range.
// Also printed: the peak memory of import for the whole list and for a
// sixteenth of it (the list streams: the two should be about the same).
// Exits 3 when a ratio misses its goal by more than its spread.
//
//   cmake --build build --target quiztool_bench veltrix-quiz
//   build/bench/quiztool_bench build/dist/veltrix-quiz [ROUNDS]  (at least 5, 7 unless given)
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

#include "goal_verdict.h"
#include "spawned_runs.h"

namespace {

struct Run {
  double ms;
  long peakKb;
  double bareMs;  // without the durable replace, when there is one
};

void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// What the companion does with every quiz it writes, done here to a floor's
// output: the file synced, renamed over `target`, the directory synced.
void DurableReplace(const std::string& written, const std::string& target) {
  const int fd = open(written.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0 || close(fd) != 0) Fail("fsync");
  if (rename(written.c_str(), target.c_str()) != 0) Fail("rename");
  const std::string directory = target.substr(0, target.rfind('/'));
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) Fail("fsync of the directory");
}

// Runs `argv`, standard output to `out` (or /dev/null); its time and peak
// memory. With `durableTo`, the time takes in the output's DurableReplace
// over that path. Ends the benchmark if the program fails.
Run Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null",
          const std::string& durableTo = "") {
  const bench::Run run = bench::Spawn(argv, out);
  if (durableTo.empty()) return {run.ms, run.peakKb, run.ms};
  const auto t0 = std::chrono::steady_clock::now();
  DurableReplace(out, durableTo);
  const double replace =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return {run.ms + replace, run.peakKb, run.ms};
}

using bench::Median;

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

// Word lists as people keep them: a German or French word or phrase and its
// English, drawn from everyday vocabulary, so that accented letters come
// as often as in such lists (about one character in 40 in the German, one
// in 25 in the French), not in every field. A Russian list has no place
// here: code page 437 has no Cyrillic, and import refuses one.
void WriteVocabulary(const std::string& path, int pairs, bool french) {
  static const char* const german[][2] = {
      {"der Hund", "the dog"}, {"die Katze", "the cat"}, {"das Haus", "the house"},
      {"die Stra\xC3\x9F" "e", "the street"}, {"sch\xC3\xB6n", "beautiful"},
      {"das Fr\xC3\xBChst\xC3\xBC" "ck", "the breakfast"}, {"der Apfel", "the apple"},
      {"die Schule", "the school"}, {"gro\xC3\x9F", "big"}, {"klein", "small"},
      {"der Tisch", "the table"}, {"das Fenster", "the window"}, {"die T\xC3\xBCr", "the door"},
      {"heute", "today"}, {"morgen", "tomorrow"}, {"die Zeit", "the time"},
      {"das Wasser", "the water"}, {"das Brot", "the bread"}, {"die Stadt", "the town"},
      {"der Zug", "the train"}, {"fahren", "to drive"}, {"lesen", "to read"},
      {"schreiben", "to write"}, {"das Buch", "the book"}, {"die Arbeit", "the work"},
      {"der Freund", "the friend"}, {"die Woche", "the week"}, {"das Jahr", "the year"},
      {"m\xC3\xBC" "de", "tired"}, {"warm", "warm"}, {"kalt", "cold"}, {"der Berg", "the mountain"}};
  static const char* const frenchWords[][2] = {
      {"le chien", "the dog"}, {"le chat", "the cat"}, {"la maison", "the house"},
      {"la rue", "the street"}, {"beau", "beautiful"}, {"le petit d\xC3\xA9jeuner", "the breakfast"},
      {"la pomme", "the apple"}, {"l'\xC3\xA9" "cole", "the school"}, {"grand", "big"},
      {"petit", "small"}, {"la table", "the table"}, {"la fen\xC3\xAAtre", "the window"},
      {"la porte", "the door"}, {"aujourd'hui", "today"}, {"demain", "tomorrow"},
      {"le temps", "the time"}, {"l'eau", "the water"}, {"le pain", "the bread"},
      {"la ville", "the town"}, {"le train", "the train"}, {"conduire", "to drive"},
      {"lire", "to read"}, {"\xC3\xA9" "crire", "to write"}, {"le livre", "the book"},
      {"le travail", "the work"}, {"l'ami", "the friend"}, {"la semaine", "the week"},
      {"l'ann\xC3\xA9" "e", "the year"}, {"fatigu\xC3\xA9", "tired"}, {"chaud", "warm"},
      {"froid", "cold"}, {"la for\xC3\xAAt", "the forest"}, {"la m\xC3\xA8re", "the mother"},
      {"le fr\xC3\xA8re", "the brother"}, {"tr\xC3\xA8s", "very"}, {"o\xC3\xB9", "where"}};
  std::ofstream list(path, std::ios::binary);
  list << (french ? "#description:Vocabulaire\n" : "#description:Wortschatz\n");
  unsigned seed = 3;
  const std::size_t count = french ? sizeof frenchWords / sizeof frenchWords[0]
                                   : sizeof german / sizeof german[0];
  for (int k = 1; k <= pairs; ++k) {
    seed = seed * 1103515245u + 12345u;
    const auto& a = french ? frenchWords[(seed >> 16) % count] : german[(seed >> 16) % count];
    seed = seed * 1103515245u + 12345u;
    const auto& b = french ? frenchWords[(seed >> 16) % count] : german[(seed >> 16) % count];
    list << a[0] << ", " << b[0] << '\t' << a[1] << ", " << b[1] << '\n';
  }
}

// A quiz of `pairs` pairs, each line ended by `end`.
void WriteQuiz(const std::string& path, const std::string& description, int pairs,
               const char* end = "\r\n") {
  std::ofstream quiz(path, std::ios::binary);
  quiz << description << end << pairs << end;
  for (int k = 1; k <= pairs; ++k)
    quiz << "Question number " << k << ": what is the name of the thing described here?" << end
         << "The answer to question " << k << end;
}

// The checks of `check` that look at lines, made by awk on lines split at
// CR LF: the description's and every line's length, the count line a plain
// number equal to the pairs present, a line end of LF alone or a Ctrl-Z
// inside a line, bytes above 127, a question without its answer.
constexpr const char* kCheckScript =
    "NR == 1 && length($0) > 40 { print FILENAME \":1: long description\" }\n"
    "NR == 2 { if ($0 !~ /^[0-9]+$/) print FILENAME \":2: count\"; count = $0 + 0 }\n"
    "NR > 2 && length($0) > 255 { print FILENAME \":\" NR \": long line\" }\n"
    "/[\\n\\032]/ { print FILENAME \":\" NR \": LF alone or Ctrl-Z\" }\n"
    "/[\\200-\\377]/ { high++ }\n"
    "END { pairs = int((NR - 2) / 2); if ((NR - 2) % 2) print \"no answer\";\n"
    "      if (pairs != count) print \"count differs\"; if (high) print \"high bytes\" }\n";

struct Command {
  std::vector<std::string> argv;
  std::string out = "/dev/null";
  std::string durableTo = "";  // a floor's output replaces this file as the companion's would
};

struct Row {
  const char* operation;
  const char* floor;
  double goal;
  Command product, floorCommand;
  std::vector<double> productTimes, floorTimes, ratios, bareRatios;
};

constexpr int kRuns = 5;  // runs of each command and its floor per round

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quiztool_bench VELTRIX-QUIZ [ROUNDS]\n");
    return 2;
  }
  const std::string tool = argv[1];
  const int rounds = std::max(5, argc > 2 ? std::atoi(argv[2]) : 7);

  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string big = root + "/big.tsv", small = root + "/small.tsv";
  WriteList(big, 32767);
  WriteList(small, 32767 / 16);
  const std::string germanList = root + "/german.tsv", frenchList = root + "/french.tsv";
  WriteVocabulary(germanList, 32767, false);
  WriteVocabulary(frenchList, 32767, true);
  const std::string quiz = root + "/BIG.VLX", cp437 = root + "/big.437";
  Spawn({tool, "import", big, "-o", quiz, "--force"});
  Spawn({"iconv", "-f", "UTF-8", "-t", "CP437", big}, cp437);
  const std::string plain = root + "/PLAIN.VLX", lf = root + "/LF.VLX";
  WriteQuiz(plain, "A quiz of the largest size there can be", 32767);
  WriteQuiz(lf, "A quiz of the largest size there can be", 32767, "\n");
  std::vector<std::string> parts;
  for (int k = 1; k <= 4; ++k) {
    parts.push_back(root + "/Q" + std::to_string(k) + ".VLX");
    WriteQuiz(parts.back(), "Quiz " + std::to_string(k), 32767 / 4);
  }
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  std::vector<Row> rows;
  rows.push_back({"import a word list, an accent in nearly every field", "iconv UTF-8 to CP437", 2.0,
                  {{tool, "import", big, "-o", quiz, "--force", "-q"}},
                  {{"iconv", "-f", "UTF-8", "-t", "CP437", big}, cp437}, {}, {}, {}, {}});
  rows.push_back({"import a German word list", "iconv UTF-8 to CP437", 2.0,
                  {{tool, "import", germanList, "-o", root + "/GERMAN.VLX", "--force", "-q"}},
                  {{"iconv", "-f", "UTF-8", "-t", "CP437", germanList}, root + "/german.437"},
                  {}, {}, {}, {}});
  rows.push_back({"import a French word list", "iconv UTF-8 to CP437", 2.0,
                  {{tool, "import", frenchList, "-o", root + "/FRENCH.VLX", "--force", "-q"}},
                  {{"iconv", "-f", "UTF-8", "-t", "CP437", frenchList}, root + "/french.437"},
                  {}, {}, {}, {}});
  rows.push_back({"export a quiz", "iconv CP437 to UTF-8", 2.0,
                  {{tool, "export", quiz, "-o", root + "/back.tsv", "--force"}},
                  {{"iconv", "-f", "CP437", "-t", "UTF-8", cp437}, root + "/back.txt"}, {}, {}, {}, {}});
  rows.push_back({"check a quiz", "awk making the same line checks", 1.5, {{tool, "check", plain}},
                  {{"awk", "-v", "RS=\r\n", kCheckScript, plain}}, {}, {}, {}, {}});
  // The two commands that write a quiz replace it durably (written beside,
  // synced, renamed, the directory synced), which their floors do not:
  // the floors' output gets the same replace, timed with them.
  rows.push_back({"fix LF line ends", "sed adding the CRs, then the durable replace", 1.5,
                  {{tool, "fix", lf, "-o", root + "/FIXED.VLX", "--force"}},
                  {{"sed", "s/$/\r/", lf}, root + "/SED.tmp", root + "/SED.VLX"}, {}, {}, {}, {}});
  rows.push_back({"merge 4 quizzes", "cat of the 4 files, then the durable replace", 1.5,
                  {with({tool, "merge"}, parts), "/dev/null"},
                  {with({"cat"}, parts), root + "/CAT.tmp", root + "/CAT.VLX"}, {}, {}, {}, {}});
  rows.back().product.argv.insert(rows.back().product.argv.end(),
                                  {"-o", root + "/MERGED.VLX", "--force"});

  long peakBig = 0, peakSmall = 0;
  for (int round = 0; round < rounds; ++round) {
    for (Row& row : rows) {
      std::vector<double> p, f, bare;
      const auto floorRun = [&] {
        const Run r = Spawn(row.floorCommand.argv, row.floorCommand.out, row.floorCommand.durableTo);
        f.push_back(r.ms);
        bare.push_back(r.bareMs);
      };
      for (int i = 0; i < kRuns; ++i) {
        const bool productFirst = (round + i) % 2 == 0;
        if (!productFirst) floorRun();
        const Run r = Spawn(row.product.argv, row.product.out);
        p.push_back(r.ms);
        if (&row == &rows[0]) peakBig = std::max(peakBig, r.peakKb);
        if (productFirst) floorRun();
      }
      row.productTimes.push_back(Median(p));
      row.floorTimes.push_back(Median(f));
      row.ratios.push_back(Median(p) / Median(f));
      row.bareRatios.push_back(Median(p) / Median(bare));
    }
    peakSmall = std::max(peakSmall, Spawn({tool, "import", small, "-o", root + "/SMALL.VLX", "-q",
                                           "--force"}).peakKb);
  }

  std::printf("%d interleaved rounds, %d runs of each command and its floor per round "
              "(32,767 pairs; merge: 4 quizzes of 8,191)\n\n", rounds, kRuns);
  std::printf("| operation | median | floor | floor median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  int missed = 0;
  for (const Row& row : rows) {
    const bench::Verdict v = bench::Judge(row.ratios, row.goal);
    if (v.missed) ++missed;
    std::printf("| %s | %.2f ms | %s | %.2f ms | %.2f | %.2f | <= %.1f | %s |\n", row.operation,
                Median(row.productTimes), row.floor, Median(row.floorTimes), v.median, v.spread,
                row.goal, v.word);
  }
  for (const Row& row : rows)
    if (!row.floorCommand.durableTo.empty())
      std::printf("\n%s: %.2f times the floor without its durable replace", row.operation,
                  Median(row.bareRatios));
  std::printf("\n");
  std::printf("\nimport peak memory: %ld KB for 32,767 pairs, %ld KB for 2,047\n", peakBig, peakSmall);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return missed ? 3 : 0;
}
