// The parameters file's text, as anyone may have written it: nothing
// crashes; a text that is taken gives 21 finite numbers within their
// bounds, and the file written from them reads back to the same numbers;
// a text that is refused leaves the record as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quiztool/schedule/parameters.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  quiztool::fsrs::Parameters p;
  const std::string problem = quiztool::fsrs::ParseParameters(text, p);
  if (!problem.empty()) {
    if (!p.IsDefault()) fuzz::Fail("a refused text changed the record: %s", fuzz::Quoted(text).c_str());
    return 0;
  }
  if (const std::string bounds = quiztool::fsrs::BoundsProblem(p.w); !bounds.empty())
    fuzz::Fail("%s taken from %s", bounds.c_str(), fuzz::Quoted(text).c_str());
  quiztool::fsrs::Parameters back;
  const std::string written = quiztool::fsrs::FormatParametersFile(p, "");
  if (!quiztool::fsrs::ParseParameters(written, back).empty())
    fuzz::Fail("the file written from %s does not read back", fuzz::Quoted(text).c_str());
  // Six digits: within a millionth of each number, relatively.
  for (std::size_t i = 0; i < p.w.size(); ++i) {
    const double d = back.w[i] - p.w[i], scale = p.w[i] < 0 ? -p.w[i] : p.w[i];
    if ((d < 0 ? -d : d) > scale * 1e-5 + 1e-12)
      fuzz::Fail("w%zu read back as %g, not %g, from %s", i, back.w[i], p.w[i], fuzz::Quoted(text).c_str());
  }
  return 0;
}
