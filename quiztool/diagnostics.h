// What the companion tells its user: one line per finding on standard
// error, in the forms editors jump to:
//   FILE:LINE:COLUMN: message
//   FILE:LINE: message
//   FILE: message
// Lines and columns are 1-based; a column counts characters of the line (a
// byte-order mark is not counted). A warning says "warning: " before its
// message and does not change the exit code; an error makes it 1.
#pragma once
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace quiztool {

enum ExitCode : int {
  kExitOk = 0,       // done
  kExitProblem = 1,  // a problem in the input (each one reported)
  kExitUsage = 2,    // the command line was wrong
};

class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& err) : err_(err) {}

  // line 0: no line applies; column 0: no column applies.
  void Error(std::string_view file, std::size_t line, std::size_t column,
             std::string_view message);
  void Error(std::string_view file, std::size_t line, std::string_view message) {
    Error(file, line, 0, message);
  }
  void Error(std::string_view file, std::string_view message) { Error(file, 0, 0, message); }

  void Warning(std::string_view file, std::size_t line, std::size_t column,
               std::string_view message);
  void Warning(std::string_view file, std::size_t line, std::string_view message) {
    Warning(file, line, 0, message);
  }
  void Warning(std::string_view file, std::string_view message) {
    Warning(file, 0, 0, message);
  }

  // A line that is neither: what a command did ("FILE: message").
  void Note(std::string_view file, std::string_view message) { Put(file, 0, 0, "", message); }

  std::size_t errors() const { return errors_; }
  std::size_t warnings() const { return warnings_; }
  // 1 once an error was reported, else 0.
  int ExitStatus() const { return errors_ ? kExitProblem : kExitOk; }

 private:
  void Put(std::string_view file, std::size_t line, std::size_t column, std::string_view prefix,
           std::string_view message);
  std::ostream& err_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
};

// A file layer result code in words, for "FILE: cannot read it: ...".
std::string DescribeFileCode(int code);

// A character for a message: 'ł' (U+0142), or for a byte that is no UTF-8,
// byte 0xC3.
std::string DescribeCharacter(char32_t codePoint, bool invalidUtf8 = false);

// "32,767": counts in messages, as the user reads them.
std::string WithThousands(long value);

}  // namespace quiztool
