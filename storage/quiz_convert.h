// A code page 437 quiz made a UTF-8 quiz, for a typed character the code
// page lacks: the whole file rewritten under its lock.
#pragma once
#include <string>
#include <string_view>

namespace dos {
struct TextFile;
}

// Rewrites the loaded quiz file (QuizFileCursor's) as a UTF-8 quiz: the
// mark, then its readable text with every code page 437 byte as its UTF-8
// character (line ends, the count and every pair where they stood), then
// what followed the readable text, byte for byte. One atomic replace,
// waited for on the disk. 0, 32 (in use), 100 (a read failed) or the file
// layer's code; on a failure the quiz keeps its old content. A quiz that
// is UTF-8 already is left as it is.
int ConvertQuizToUtf8();

// Copies what is left of `from`, a code page 437 quiz being read, into
// `to` as a UTF-8 quiz holds it: the readable text up to its first Ctrl-Z
// converted, every byte after it as it is. 0 or the first write's code
// (a failed read shows in `from.readFailed`).
int CopyRestAsUtf8(dos::TextFile& from, dos::TextFile& to);

// Code page 437 text as UTF-8, and UTF-8 as code page 437 when every
// character has a form there (false otherwise, `out` then meaning nothing).
std::string Cp437TextAsUtf8(std::string_view cp437Text);
bool Utf8TextAsCp437(std::string_view utf8, std::string& out);
