// Where the quiz program looks for quizzes, for list and path.
#pragma once
#include <string>
#include <string_view>

namespace quiztool {

// The quiz directory the program would use, as the DOS path it holds: the
// first line of the options file on drive C, read as the program reads it
// at start-up, or "C:\VELTRIX" when there is none.
std::string QuizDirectoryFromOptions();

// What is wrong with a quiz directory that the file layer cannot place
// (dos::HostPathOf failed): a control character in its name, a drive that
// is not there, or a name DOS refuses.
std::string QuizDirectoryProblem(std::string_view directory);

// A host directory as the file layer takes it: an absolute path as it is,
// a relative one from the working directory ("" when that is unknown).
std::string DosPathOfHostDirectory(std::string_view hostPath);

}  // namespace quiztool
