// The answer history as the companion reads it: any bytes in the history
// file. Read a piece at a time from the file, it gives the same tries and
// the same count of skipped lines as parsed whole, wherever a piece ends;
// every try read writes back as a line that reads as the same try. The
// same bytes after a review's heading line, read as a review's side file
// of origins: every origin taken names an absolute .VLX path without "."
// or ".." components or control characters and a number 1 to 32767, and
// writes back as a side file that reads as the same origins.
//
// Input: the history's bytes. A line of padding before them puts the end
// of the first piece the file is read in at a place in them that their
// first two bytes choose.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/history.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Same(const history::Try& a, const history::Try& b) {
  return a.time == b.time && a.quizPath == b.quizPath && a.question == b.question &&
         a.right == b.right && a.questionText == b.questionText &&
         a.storedAnswer == b.storedAnswer && a.typedAnswer == b.typedAnswer &&
         a.dosPath == b.dosPath;
}

}  // namespace

constexpr std::size_t kPiece = 1 << 16;  // what the file layer reads at once

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::size_t into = size >= 2 ? (data[0] | data[1] << 8) % (size + 1) : 0;
  const std::string bytes = std::string(kPiece - into - 1, 'x') + "\n" +
                            std::string(reinterpret_cast<const char*>(data), size);
  std::size_t skippedWhole = 0;
  const std::vector<history::Try> whole = history::ParseHistory(bytes, &skippedWhole);

  static const std::string path = fuzz::SandboxRoot() + "/history.tsv";
  fuzz::WriteHostFile(path, bytes);
  std::vector<history::Try> streamed;
  std::size_t skippedStreamed = 0;
  if (history::ReadHistory(path, streamed, &skippedStreamed) != 0)
    fuzz::Fail("the history file %s could not be read", path.c_str());
  if (streamed.size() != whole.size() || skippedStreamed != skippedWhole)
    fuzz::Fail("read from the file: %zu tries, %zu skipped; parsed whole: %zu, %zu; bytes %s",
               streamed.size(), skippedStreamed, whole.size(), skippedWhole, fuzz::Quoted(bytes).c_str());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (!Same(streamed[i], whole[i]))
      fuzz::Fail("try %zu read from the file differs from the one parsed whole; bytes %s", i,
                 fuzz::Quoted(bytes).c_str());
    std::string line = history::FormatLine(whole[i]);
    if (line.empty() || line.back() != '\n')
      fuzz::Fail("try %zu writes as %s, without its line feed", i, fuzz::Quoted(line).c_str());
    line.pop_back();
    history::Try again;
    if (!history::ParseLine(line, again) || !Same(again, whole[i]))
      fuzz::Fail("try %zu writes as %s, which does not read back as the same try; bytes %s", i,
                 fuzz::Quoted(line).c_str(), fuzz::Quoted(bytes).c_str());
  }

  static const std::string side = fuzz::SandboxRoot() + "/REVIEW.VLX.origin";
  fuzz::WriteHostFile(side, "VELTRIX review origins 1\n" +
                                std::string(reinterpret_cast<const char*>(data), size));
  std::vector<history::Origin> origins;
  if (!history::ReadOrigins(side, origins) && !origins.empty())
    fuzz::Fail("a side file refused still gave origins");
  std::vector<history::Origin> taken;
  for (const history::Origin& o : origins) {
    if (o.question == 0) continue;  // a line refused
    if (!history::IsOriginQuizKey(o.quizKey) || o.quizKey[0] != '/' || o.question > 32767 ||
        o.quizKey.find("/../") != std::string::npos || o.quizKey.find("/./") != std::string::npos)
      fuzz::Fail("origin %s %d taken; bytes %s", fuzz::Quoted(o.quizKey).c_str(), o.question,
                 fuzz::Quoted(bytes).c_str());
    for (char c : o.quizKey)
      if (static_cast<unsigned char>(c) < 32) fuzz::Fail("a control character in an origin's path");
    taken.push_back(o);
  }
  fuzz::WriteHostFile(side, history::FormatOrigins(taken));
  std::vector<history::Origin> again;
  if (!history::ReadOrigins(side, again) || again.size() != taken.size())
    fuzz::Fail("%zu origins written read back as %zu", taken.size(), again.size());
  for (std::size_t i = 0; i < taken.size(); ++i)
    if (again[i].quizKey != taken[i].quizKey || again[i].question != taken[i].question ||
        again[i].questionText != taken[i].questionText)
      fuzz::Fail("origin %zu does not read back as itself", i);
  return 0;
}
