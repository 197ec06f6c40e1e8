#include "quiztool/schedule/parameter_file.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace quiztool {

std::string ParametersPath() {
  const std::string state = hostfiles::StateHome();
  return state.empty() ? "" : state + "/veltrix/fsrs-parameters.txt";
}

void AddParameterOptions(CLI::App& command, ParameterChoice& choice, bool model) {
  auto* file = command.add_option("--parameters", choice.file,
                                  "The FSRS parameters file to schedule with (default: the one "
                                  "optimize wrote, when there is one)");
  auto* defaults = command.add_flag("--default-parameters", choice.defaults,
                                    "Schedule with FSRS-6's default parameters");
  file->excludes(defaults);
  if (!model) return;
  static const std::map<std::string, fsrs::Model> kModels = {{"fsrs-6", fsrs::Model::kFsrs6},
                                                             {"fsrs-7", fsrs::Model::kFsrs7}};
  command.add_option("--model", choice.model,
                     "fsrs-6 (default) or fsrs-7 (its default parameters, times to the second)")
      ->transform(CLI::CheckedTransformer(kModels, CLI::ignore_case))
      ->option_text("fsrs-6|fsrs-7");
}

bool LoadParameters(const ParameterChoice& choice, Diagnostics& diagnostics,
                    LoadedParameters& loaded) {
  loaded = {};
  loaded.model = choice.model;
  if (choice.model == fsrs::Model::kFsrs7) {
    // The parameters file holds FSRS-6's 21; FSRS-7 takes 34 of its own.
    if (!choice.file.empty()) {
      diagnostics.Error(choice.file, "FSRS-7 schedules with its default parameters only; the "
                                     "parameters file holds FSRS-6 parameters");
      return false;
    }
    return true;
  }
  if (choice.defaults) return true;
  const std::string path = choice.file.empty() ? ParametersPath() : choice.file;
  if (path.empty()) return true;
  std::string bytes;
  const int error = hostfiles::ReadWholeFile(path, bytes);
  if (error == ENOENT && choice.file.empty()) return true;  // nothing fitted yet
  if (error) {
    diagnostics.Error(path, std::string("cannot read the FSRS parameters: ") + std::strerror(error));
    return false;
  }
  if (const std::string problem = fsrs::ParseParameters(bytes, loaded.parameters);
      !problem.empty()) {
    diagnostics.Error(path, "not an FSRS parameters file: " + problem);
    return false;
  }
  loaded.file = path;
  return true;
}

int WriteParametersFile(const std::string& path, const fsrs::Parameters& parameters,
                        std::string_view comment) {
  dos::LockedWrite write;
  int rc = dos::LockHostForWriting(write, path);
  if (rc == dos::kOk) rc = dos::BeginWriting(write, true);
  if (rc == dos::kOk) rc = dos::Write(write.file, fsrs::FormatParametersFile(parameters, comment));
  if (rc != dos::kOk) {
    dos::AbandonWriting(write);
    return rc;
  }
  return dos::FinishWriting(write);
}

std::string ParametersSource(const LoadedParameters& loaded) {
  if (loaded.model == fsrs::Model::kFsrs7) return "FSRS-7 defaults";
  return loaded.file.empty() ? "FSRS-6 defaults" : "fitted, from " + loaded.file;
}

}  // namespace quiztool
