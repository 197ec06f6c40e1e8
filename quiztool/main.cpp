// veltrix-quiz, the command-line companion of the quiz program.
#include <iostream>

#include "quiztool/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return quiztool::RunCompanion(argc, argv, std::cout, std::cerr);
}
