// The installer: asks for a directory, copies the quiz program and the
// sample quizzes into it and writes the options file the quiz program reads
// at its first start.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/bounded_text.h"

extern BoundedText<255> installDirectory;  // the directory to install into
extern std::uint8_t directoryAccepted;     // 1 ends the directory prompt

// Where the files to copy are taken from: host directories, or empty for
// the current directory. The quiz program comes from `programSource`, the
// sample quizzes from `quizSource`.
extern std::string programSource;
extern std::string quizSource;

// Sets both from the directory of the installer's own executable: in an
// installed tree (PREFIX/bin beside PREFIX/share/veltrix) the quizzes come
// from PREFIX/share/veltrix and the quiz program from PREFIX/bin; otherwise,
// as in the distribution folder, both come from that directory. An empty
// directory leaves both empty.
void FindDistribution(std::string_view executableDirectory);

// The whole run, from the notice to "DONE"; gives the exit code.
int RunInstaller();

void ShowNotice();
void AskInstallDirectory();
void CopyDistribution();
void WriteOptionsFile();
void EnterInstallDirectory();
