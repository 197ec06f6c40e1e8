// A UTF-8 quiz beside a code page 437 quiz of as many characters: Load Quiz
// and a full play pass (the play screen through every question, each
// answer typed and judged). Cyrillic text takes two bytes a character, the code page 437
// text (Latin letters) one; the goal is at most 1.1 times the code page 437
// time. Each round times both, one after the other, in this one process.
//
//   cmake --build build --target utf8_quiz_bench && build/bench/utf8_quiz_bench
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/goal_verdict.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "quiz/play.h"
#include "quiz/screens.h"
#include "toolkit/screen.h"
#include "storage/quizfile.h"
#include "storage/records.h"

namespace {

constexpr int kQuestions = 32767;
constexpr int kRounds = 7;
constexpr double kGoal = 1.1;

// The same words, in Cyrillic or in Latin letters, one for one.
const char* const kCyrillic[] = {"вопрос", "номер", "какое", "слово", "значит", "ответ", "на"};
const char* const kLatin[] = {"vopros", "nomer", "kakoe", "slovo", "znachit", "otvet", "na"};

void WriteQuiz(const std::string& path, bool utf8) {
  const char* const* words = utf8 ? kCyrillic : kLatin;
  std::ofstream out(path, std::ios::binary);
  if (utf8) out << "\xEF\xBB\xBF";
  out << words[0] << " " << words[3] << "\r\n" << kQuestions << "\r\n";
  for (int k = 1; k <= kQuestions; ++k)
    out << words[0] << " " << words[1] << " " << k << ": " << words[2] << " " << words[3] << " "
        << words[4] << "?\r\n"
        << words[5] << " " << words[6] << " " << words[0] << " " << k << "\r\n";
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Load(const std::string& directory, const char* name) {
  QuizOptions.quizDirectory = directory;
  QuizSession.quizName = name;
  if (!LoadQuizFile()) std::abort();
}

double TimeLoad(const std::string& directory, const char* name) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2000; ++i) Load(directory, name);
  return Ms(std::chrono::steady_clock::now() - start);
}

// The play screen through the whole quiz, each answer typed right (in
// Cyrillic, the UTF-8 way a terminal sends it, or in Latin letters) and a
// key after each verdict; the answer history is off.
double TimePlayPass(const std::string& directory, const char* name) {
  Load(directory, name);
  const bool utf8 = QuizSession.encoding == QuizEncoding::kUtf8;
  const char* const* words = utf8 ? kCyrillic : kLatin;
  platform::Headless machine;
  machine.Install();
  for (int k = 1; k <= kQuestions; ++k) {
    const std::string answer = std::string(words[5]) + " " + words[6] + " " + words[0] + " " +
                               std::to_string(k) + "\r";
    if (utf8)
      machine.TypeTerminalBytes(answer);
    else
      machine.Type(answer);
    machine.Type(" ");
  }
  QuizOptions.soundOn = 0;
  QuizOptions.randomOn = 0;
  QuizOptions.capitalsOn = 1;
  QuizOptions.percentageGame = 1;
  QuizSession.newGame = 1;
  lastKey = 13;
  const auto start = std::chrono::steady_clock::now();
  try {
    PlayQuiz();
  } catch (const platform::KeysExhausted&) {
  }
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  if (QuizSession.correct != kQuestions) std::abort();  // every answer judged right
  console::SetFullWindow();
  CloseQuizFile();
  return ms;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  setenv("VELTRIX_HISTORY", "off", 1);
  WriteQuiz(root + "/CP437.VLX", false);
  WriteQuiz(root + "/UTF8.VLX", true);
  platform::Headless machine;
  machine.Install();

  struct Row {
    const char* operation;
    double (*run)(const std::string&, const char*);
    std::vector<double> utf8, cp437, ratios;
  } rows[] = {{"Load Quiz (2,000 loads)", TimeLoad, {}, {}, {}},
              {"play pass, 32,767 questions", TimePlayPass, {}, {}, {}}};
  for (Row& row : rows) {
    row.run(root, "UTF8");  // warm the page cache and the code
    row.run(root, "CP437");
    for (int r = 0; r < kRounds; ++r) {
      const double u = row.run(root, "UTF8");
      const double c = row.run(root, "CP437");
      row.utf8.push_back(u);
      row.cp437.push_back(c);
      row.ratios.push_back(u / c);
    }
  }
  std::filesystem::remove_all(root);

  bool missed = false;
  std::printf("| operation | UTF-8 (Cyrillic) median | code page 437 median | ratio (median of rounds) | spread (+/-) | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    const bench::Verdict v = bench::Judge(row.ratios, kGoal);
    missed |= v.missed;
    std::printf("| %s | %.2f ms | %.2f ms | %.2f | %.2f | <= %.1f | %s |\n", row.operation,
                bench::Median(row.utf8), bench::Median(row.cp437), v.median, v.spread, kGoal, v.word);
  }
  return missed ? 3 : 0;
}
