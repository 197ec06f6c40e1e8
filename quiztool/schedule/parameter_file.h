// Where the scheduler's parameters come from: the parameters file that
// optimize writes in the user's state directory, a file named with
// --parameters, or the defaults (--default-parameters, or no file yet).
#pragma once
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/schedule/fsrs.h"
#include "quiztool/schedule/parameters.h"

namespace CLI {
class App;
}

namespace quiztool {

struct ParameterChoice {
  std::string file;       // --parameters
  bool defaults = false;  // --default-parameters
  fsrs::Model model = fsrs::Model::kFsrs6;  // --model
};

struct LoadedParameters {
  fsrs::Parameters parameters;                    // FSRS-6's
  fsrs7::Weights fsrs7 = fsrs7::DefaultWeights();  // FSRS-7's
  std::string file;  // where they were read from; "" for the defaults
  fsrs::Model model = fsrs::Model::kFsrs6;
};

// $XDG_STATE_HOME/veltrix/fsrs-parameters.txt (FSRS-7:
// fsrs7-parameters.txt); "" without a state directory.
std::string ParametersPath(fsrs::Model model = fsrs::Model::kFsrs6);

// --parameters and --default-parameters; with `model`, --model fsrs-6|fsrs-7
// too (each model its own parameters file).
void AddParameterOptions(CLI::App& command, ParameterChoice& choice, bool model = false);

// The parameters chosen. A file that cannot be read, or holds anything but
// 21 numbers within their bounds, is an error naming it (false); only a
// missing file in the state directory means the defaults.
bool LoadParameters(const ParameterChoice& choice, Diagnostics& diagnostics,
                    LoadedParameters& loaded);

// Writes the file beside its place and renames it there, under its lock:
// 0 or the file code of the failure.
int WriteParametersFile(const std::string& path, const fsrs::Parameters& parameters,
                        std::string_view comment);
int WriteFsrs7ParametersFile(const std::string& path, const fsrs7::Weights& w,
                             std::string_view comment);

// "FSRS-6 defaults", "fitted, from FILE", "FSRS-7 defaults" or "FSRS-7
// fitted, from FILE".
std::string ParametersSource(const LoadedParameters& loaded);

}  // namespace quiztool
