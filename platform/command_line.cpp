/*
 * Turns argv into a single decision for the caller: end now with an exit code, or go on and start
 * the screen. Options are scanned first, and the first one met settles the result, so `--help
 * --bogus` prints the help while `--bogus --help` is an error. Only when the scan ends without one
 * are the remaining words matched against the operand. Output that was asked for goes through one
 * flush check, so a lost write changes the exit code.
 */
#include "platform/command_line.h"

#include <getopt.h>

#include <cstdio>

#include "veltrix_version.h"

namespace platform {

namespace {

const char* const kOptionsHelp =
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the name and version and exit\n";

const char* const kEnvironmentHelp =
    "Environment:\n"
    "  VELTRIX_DRIVE_C       host directory that is drive C (default\n"
    "                        $XDG_DATA_HOME/veltrix/C, or ~/.local/share/veltrix/C)\n"
    "  VELTRIX_DRIVE_A ... VELTRIX_DRIVE_Z\n"
    "                        host directories of the other drives; a drive\n"
    "                        exists only while its variable names a directory\n"
    "  XDG_DATA_HOME, HOME   where the default drive C lies\n"
    "  VELTRIX_SOUND         off: no sound at all; bell: the terminal's bell\n"
    "  VELTRIX_SOUND_WAV     write the sound to this WAV file instead\n"
    "  VELTRIX_SOUND_DEVICE  the ALSA device to play on (default: default)\n"
    "  TERM, LANG, LC_ALL    the terminal type and its character set\n"
    "  NO_COLOR              when set and not empty: no colours, only bold,\n"
    "                        reverse and blink\n";

// 0 when the text reached standard output; 1, said on standard error, when
// it did not (a closed pipe, a full disk).
int Flushed(const char* program) {
  // fflush reports a failure of the text still buffered; ferror adds one from an earlier write,
  // which a later successful flush would not show.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: standard output: write error\n", program);
  return 1;
}

}  // namespace

int ReadCommandLine(int argc, char** argv, const ProgramDescription& program,
                    std::string* operand) {
  // Cleared before any return, so an old value never survives, even on a usage error.
  if (operand) operand->clear();
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // getopt's own messages would name argv[0]; ours name the program and
  // stay on one line.
  opterr = 0;
  // getopt keeps its position in this global, so a second call in the same process would otherwise
  // begin where the last one stopped.
  optind = 1;
  for (;;) {
    const int option = getopt_long(argc, argv, ":hV", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'h':
        // No newline is added after `environment` when it joins the shared list, nor after
        // `files`: those texts must bring their own line ends.
        std::printf("Usage: %s [--help] [--version]%s%s\n%s\n\n%s\n%s\n%s%s\n%s", program.name,
                    program.operand ? " " : "", program.operand ? program.operand : "",
                    program.summary, kOptionsHelp, program.about, kEnvironmentHelp,
                    program.environment, program.files);
        return Flushed(program.name);
      case 'V':
        std::printf("%s %s\n", program.name, VELTRIX_VERSION);
        return Flushed(program.name);
      default: {
        // optind has moved past the word that held the bad option.
        const char* word = argv[optind - 1];
        if (optopt != 0 && word[0] == '-' && word[1] != '-')
          std::fprintf(stderr, "%s: unknown option -%c (try --help)\n", program.name, optopt);
        else
          std::fprintf(stderr, "%s: unknown option %s (try --help)\n", program.name, word);
        return 2;
      }
    }
  }
  // Without an operand to fill, the word stays at optind and is refused below. With one, `A B`
  // stores "A", then B gives 2, so the operand counts only when -1 is returned.
  if (program.operand && operand && optind < argc) *operand = argv[optind++];
  if (optind < argc) {
    std::fprintf(stderr, "%s: unexpected argument '%s' (try --help)\n", program.name,
                 argv[optind]);
    return 2;
  }
  return -1;
}

}  // namespace platform
