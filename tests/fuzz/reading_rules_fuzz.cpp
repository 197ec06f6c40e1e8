// The reading rules (a line, a skipped line, a number) against a plain
// byte-by-byte model of them, with each of the file's first two buffer
// boundaries put at every position of the text in turn.
//
// Input: the file's text, then (taken from the end) the reads to make.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/reading_model.h"

namespace {

using fuzz::Model;

constexpr std::size_t kMaxText = 256;
// Where the file's buffer fills meet: after the first, small read and
// after the first big one.
constexpr std::size_t kEdges[] = {dos::TextFile::kFirstReadSize,
                                  dos::TextFile::kFirstReadSize + dos::TextFile::kBufferSize};

// ---------------------------------------------------------------- reads --
enum Op : std::uint8_t { kLine, kSkip, kNumber, kNumber16, kNumber8, kOps };
struct Read {
  Op op;
  std::uint8_t capacity;  // for kLine
};

const char* Name(Op op) {
  static const char* names[] = {"ReadTextLine", "SkipLine", "ReadNumber", "ReadNumber16", "ReadNumber8"};
  return names[op];
}

void Check(const std::string& text, std::size_t pad, const std::vector<Read>& reads) {
  // The padding is one line, skipped first, so that the text starts at
  // offset `pad` of the file.
  std::string bytes;
  if (pad >= 2) bytes = std::string(pad - 2, 'p') + "\r\n";
  const std::size_t start = bytes.size();
  bytes += text;
  static const std::string path = fuzz::SandboxRoot() + "/C/RULES.TXT";
  fuzz::WriteHostFile(path, bytes);

  dos::TextFile file;
  dos::Assign(file, "C:\\RULES.TXT");
  if (dos::OpenForReading(file) != dos::kOk) fuzz::Fail("cannot open the file under test");
  Model model{bytes};
  if (start > 0) {
    SkipLine(file);
    model.pos = start;  // past the padding line and its CR LF: no byte-by-byte walk over it
  }

  for (std::size_t k = 0; k < reads.size(); ++k) {
    const Read& r = reads[k];
    std::string got, want;
    switch (r.op) {
      case kLine: {
        char buffer[255];
        std::uint8_t length = 0;
        ReadTextLine(file, buffer, length, r.capacity);
        got.assign(buffer, length);
        want = model.Line(r.capacity);
        break;
      }
      case kSkip:
        SkipLine(file);
        model.Line(0);
        break;
      case kNumber:
        got = std::to_string(ReadNumber(file));
        want = std::to_string(model.Number());
        break;
      case kNumber16:
        got = std::to_string(ReadNumber16(file));
        want = std::to_string(static_cast<std::int16_t>(model.Number()));
        break;
      case kNumber8:
        got = std::to_string(ReadNumber8(file));
        want = std::to_string(static_cast<std::uint8_t>(model.Number()));
        break;
      default:
        break;
    }
    if (got != want)
      fuzz::Fail("read %zu (%s, capacity %d) with the text at offset %zu gives %s, the rules %s; text %s",
                 k, Name(r.op), r.capacity, pad, fuzz::Quoted(got).c_str(), fuzz::Quoted(want).c_str(),
                 fuzz::Quoted(text).c_str());
  }

  // The reads stopped where the model stopped: the rest of the file is the
  // same byte for byte.
  std::string rest;
  for (int b; (b = dos::ReadByte(file)) >= 0;) rest += static_cast<char>(b);
  if (rest != bytes.substr(model.pos))
    fuzz::Fail("after the reads, with the text at offset %zu, the file goes on with %s, the rules with %s",
               pad, fuzz::Quoted(rest).c_str(), fuzz::Quoted(bytes.substr(model.pos)).c_str());
  dos::Close(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseDrive('C');
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<Read> reads(in.ConsumeIntegralInRange<std::size_t>(1, 48));
  for (Read& r : reads) {
    r.op = static_cast<Op>(in.ConsumeIntegral<std::uint8_t>() % kOps);
    r.capacity = r.op == kLine ? in.ConsumeIntegral<std::uint8_t>() : 0;
  }
  std::string text = in.ConsumeRemainingBytesAsString();
  if (text.size() > kMaxText) text.resize(kMaxText);

  // A buffer's end before the first byte of the text, after each of its
  // bytes, and no padding at all.
  Check(text, 0, reads);
  for (std::size_t edge : kEdges)
    for (std::size_t k = 0; k <= text.size(); ++k) Check(text, edge - k, reads);
  return 0;
}
