// What import and info share: the options that say how a word list,
// document or package is read, checked once, and the reader of each
// format.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/formats/formats.h"
#include "quiztool/formats/word_list.h"

namespace CLI {
class App;
}

namespace quiztool {

struct ImportOptions {
  std::string input;
  std::string output;
  std::string format;
  std::optional<std::string> description;
  std::string columns;
  bool header = false;
  std::optional<std::string> replace;
  bool force = false;
  std::optional<std::string> separator;
  std::string encoding;
  bool strict = false;
  bool skipEmpty = false;
  bool skipBad = false;
  std::string longPairs = "warn";
  bool html = false;
  bool quiet = false;
  std::string lesson;
  std::string deck;
  std::string sheet;
  std::string cards = "all";
  std::string quizEncoding;  // "cp437", "utf-8", or empty: cp437 when it fits
};

// The options of how the input is read (--format, --columns, --header,
// --separator, --encoding, --html, --lesson, --deck, --cards).
void AddListOptions(CLI::App* command, ImportOptions& options);

// The format and the reading options the command line gives, and the
// --replace stand-in: kExitOk, or kExitUsage with the mistake reported.
int ListOptionsOf(const ImportOptions& o, std::string& format, WordListOptions& list,
                  char& replacement, Diagnostics& diagnostics);

}  // namespace quiztool
