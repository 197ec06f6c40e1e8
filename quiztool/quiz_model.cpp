// Reading and writing quiz files for the companion.
#include "quiztool/quiz_model.h"

#include "storage/quizfile.h"
#include "toolkit/bounded_text.h"

namespace quiztool {

// ------------------------------------------------------------ QuizReader --
int QuizReader::Open(std::string_view hostPath) {
  const int rc = dos::OpenHostFileForReading(file_, hostPath);
  description_.clear();
  count_ = read_ = 0;
  if (rc != dos::kOk) return rc;
  BoundedText<kMaxDescription> description;
  ReadTextLine(file_, description);
  description_.assign(description.chars, description.length);
  count_ = ReadNumber16(file_);
  return dos::kOk;
}

bool QuizReader::Next(QuizPair& pair) {
  if (read_ >= count_) return false;
  ++read_;
  BoundedText<kMaxText> text;
  ReadTextLine(file_, text);
  pair.question.assign(text.chars, text.length);
  ReadTextLine(file_, text);
  pair.answer.assign(text.chars, text.length);
  if (read_ == count_) dos::Close(file_);
  return true;
}

// ------------------------------------------------------------ QuizWriter --
int QuizWriter::Begin(std::string_view hostPath, bool replaceExisting,
                      std::string_view description, long count) {
  error_ = dos::CreateHostFile(file_, hostPath, replaceExisting);
  if (error_ != dos::kOk) return error_;
  if (description.size() > kMaxDescription) description = description.substr(0, kMaxDescription);
  error_ = WriteTextLine(file_, description);
  if (!error_) error_ = WriteNumberLine(file_, count);
  return error_;
}

void QuizWriter::Add(std::string_view question, std::string_view answer) {
  if (error_) return;
  error_ = WriteTextLine(file_, question);
  if (!error_) error_ = WriteTextLine(file_, answer);
}

int QuizWriter::Commit() {
  if (error_) {
    Abandon();
    return error_;
  }
  error_ = dos::Close(file_);
  return error_;
}

// Assigning a fresh binding discards the sibling being written.
void QuizWriter::Abandon() { dos::Assign(file_, ""); }

bool MayWrite(std::string_view hostPath, bool replaceExisting, Diagnostics& diagnostics) {
  bool regular = false;
  if (!dos::HostFileExists(hostPath, &regular)) return true;
  if (!regular) {
    diagnostics.Error(hostPath, "not a file one can write a quiz or a list to (a directory?)");
    return false;
  }
  if (replaceExisting) return true;
  diagnostics.Error(hostPath, DescribeFileCode(dos::kFileExists));
  return false;
}

// ------------------------------------------------------------- file names --
std::string_view FileNameOf(std::string_view hostPath) {
  while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.remove_suffix(1);
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string_view BaseNameOf(std::string_view hostPath) {
  std::string_view name = FileNameOf(hostPath);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ExtensionOf(std::string_view hostPath) {
  std::string_view name = FileNameOf(hostPath);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool IsShortName(std::string_view fileName) {
  const auto validPart = [](std::string_view part, std::size_t most) {
    if (part.empty() || part.size() > most) return false;
    for (char ch : part) {
      const auto c = static_cast<unsigned char>(ch);
      if (c <= ' ' || c >= 0x7F) return false;
      if (std::string_view("\"*+,./:;<=>?[\\]|").find(ch) != std::string_view::npos) return false;
    }
    return true;
  };
  const std::size_t dot = fileName.find('.');
  if (dot == std::string_view::npos) return validPart(fileName, 8);
  return validPart(fileName.substr(0, dot), 8) && validPart(fileName.substr(dot + 1), 3);
}

}  // namespace quiztool
