// The command line of the screen programs: --help and --version answer on
// standard output and end the run; anything else the programs do not take
// is a usage error. Without arguments the screen starts.
#pragma once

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
};

// The exit code to end with (0 after --help or --version, 2 after a usage
// error), or -1 when the program is to run.
int ReadCommandLine(int argc, char** argv, const ProgramDescription& program);

}  // namespace platform
