// The command line of the screen programs: --help and --version answer on
// standard output and end the run; anything else the programs do not take
// is a usage error. Without arguments the screen starts.
#pragma once
#include <string>

namespace platform {

// What --help prints, in this order: the usage line, `summary`, the
// options, `about`, the environment both programs read and then the
// program's own (`environment`, may be ""), then `files`.
struct ProgramDescription {
  const char* name;  // as typed: "veltrix"
  const char* summary;
  const char* about;
  const char* environment;
  const char* files;
  // The one argument the program takes, as its usage line shows it
  // ("[QUIZ]"), or nullptr for none.
  const char* operand = nullptr;
};

// The exit code to end with (0 after --help or --version, 2 after a usage
// error), or -1 when the program is to run. A program with an operand gets
// it in `operand` ("" when none was given); a second one is a usage error.
int ReadCommandLine(int argc, char** argv, const ProgramDescription& program,
                    std::string* operand = nullptr);

}  // namespace platform
