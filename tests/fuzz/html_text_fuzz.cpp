// HTML fields made plain text: nothing crashes, and the text that comes
// out has no blank at either end and no two blanks together, is UTF-8
// wherever the field was, and counts no more media references than the
// field has places where one could begin.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_convert.h"
#include "quiztool/formats/html_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool ValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    std::size_t length;
    if (!textconv::DecodeUtf8(text, i, c, length)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  std::string text;
  std::size_t media = 0;
  quiztool::HtmlToText(html, text, media);
  // A non-breaking blank (an entity) stands as it is; plain ones run
  // together and go at the edges.
  const bool entities = html.find('&') != std::string::npos;
  if (!entities && !text.empty() && (text.front() == ' ' || text.back() == ' '))
    fuzz::Fail("a blank at an end of %s, from %s", fuzz::Quoted(text).c_str(), fuzz::Quoted(html).c_str());
  if (!entities && text.find("  ") != std::string::npos)
    fuzz::Fail("two blanks together in %s, from %s", fuzz::Quoted(text).c_str(), fuzz::Quoted(html).c_str());
  if (ValidUtf8(html) && !ValidUtf8(text))
    fuzz::Fail("%s is no UTF-8, from the UTF-8 %s", fuzz::Quoted(text).c_str(), fuzz::Quoted(html).c_str());
  std::size_t starts = 0;
  for (char c : html) starts += c == '<' || c == '[';
  if (media > starts) fuzz::Fail("%zu media references counted in %s", media, fuzz::Quoted(html).c_str());
  return 0;
}
