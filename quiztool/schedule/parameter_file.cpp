/*
 * Picks one parameters file, reads and checks it, and writes fitted parameters back. Command-line
 * options fill a ParameterChoice, LoadParameters turns that into a LoadedParameters, and
 * ParametersSource words where the result came from. The model selects the path, the parser and
 * the member filled, so the two models' files do not mix. Both writers format the whole text first
 * and hand it to WriteWhole, which takes the lock and replaces the file.
 */
#include "quiztool/schedule/parameter_file.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace quiztool {

// Without a state directory the answer is "", not a path starting at the root; LoadParameters
// takes that as the defaults.
std::string ParametersPath(fsrs::Model model) {
  const std::string state = hostfiles::StateHome();
  if (state.empty()) return "";
  return state + (model == fsrs::Model::kFsrs7 ? "/veltrix/fsrs7-parameters.txt"
                                               : "/veltrix/fsrs-parameters.txt");
}

// The options write into `choice` when the command line is parsed, so it must outlive the parsing.
// Without `model`, choice.model keeps what the caller set.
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
  if (choice.defaults) return true;
  const std::string path = choice.file.empty() ? ParametersPath(choice.model) : choice.file;
  if (path.empty()) return true;
  std::string bytes;
  const int error = hostfiles::ReadWholeFile(path, bytes);
  // Only the default path may be missing: a file named with --parameters that is not there is
  // reported below.
  if (error == ENOENT && choice.file.empty()) return true;  // nothing fitted yet
  if (error) {
    diagnostics.Error(path, std::string("cannot read the FSRS parameters: ") + std::strerror(error));
    return false;
  }
  const bool seven = choice.model == fsrs::Model::kFsrs7;
  // Only the chosen model's member is filled; the other keeps its defaults from the reset above.
  if (const std::string problem = seven ? fsrs::ParseFsrs7Parameters(bytes, loaded.fsrs7)
                                        : fsrs::ParseParameters(bytes, loaded.parameters);
      !problem.empty()) {
    diagnostics.Error(path, std::string(seven ? "not an FSRS-7" : "not an FSRS") +
                                " parameters file: " + problem);
    return false;
  }
  // Set last, after parsing succeeded, because ParametersSource reads a non-empty name as
  // "fitted".
  loaded.file = path;
  return true;
}

namespace {

// Each step runs only if the one before it gave kOk; the first failure abandons the write and its
// code is returned. FinishWriting can fail too, so its code is the result.
int WriteWhole(const std::string& path, const std::string& text) {
  dos::LockedWrite write;
  int rc = dos::LockHostForWriting(write, path);
  if (rc == dos::kOk) rc = dos::BeginWriting(write, true);
  if (rc == dos::kOk) rc = dos::Write(write.file, text);
  if (rc != dos::kOk) {
    dos::AbandonWriting(write);
    return rc;
  }
  return dos::FinishWriting(write);
}

}  // namespace

int WriteParametersFile(const std::string& path, const fsrs::Parameters& parameters,
                        std::string_view comment) {
  return WriteWhole(path, fsrs::FormatParametersFile(parameters, comment));
}

int WriteFsrs7ParametersFile(const std::string& path, const fsrs7::Weights& w,
                             std::string_view comment) {
  return WriteWhole(path, fsrs::FormatFsrs7ParametersFile(w, comment));
}

std::string ParametersSource(const LoadedParameters& loaded) {
  if (loaded.model == fsrs::Model::kFsrs7)
    return loaded.file.empty() ? "FSRS-7 defaults" : "FSRS-7 fitted, from " + loaded.file;
  return loaded.file.empty() ? "FSRS-6 defaults" : "fitted, from " + loaded.file;
}

}  // namespace quiztool
