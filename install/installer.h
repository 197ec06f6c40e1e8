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
// The host directory that holds the distribution's files: the installer's
// own folder (set by its entry point), so it works from wherever it is
// started; "" takes them from the current directory.
extern std::string distributionDirectory;
// Where the sample quizzes are taken from when they do not lie beside the
// program: PREFIX/share/veltrix in an installed tree; "" means
// `distributionDirectory`.
extern std::string sampleQuizDirectory;

// Sets both from the directory of the installer's own executable: in an
// installed tree (PREFIX/bin beside PREFIX/share/veltrix) the quizzes come
// from PREFIX/share/veltrix and the quiz program from PREFIX/bin; otherwise,
// as in the distribution folder, both come from that directory.
void FindDistribution(std::string_view executableDirectory);

// The whole run, from the notice to "DONE"; gives the exit code.
int RunInstaller();

void ShowNotice();
void AskInstallDirectory();
void CopyDistribution();
void WriteOptionsFile();
void EnterInstallDirectory();
