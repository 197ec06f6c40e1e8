// The one interface every reader of another program's file has: it reads
// the input at a path ("-": standard input) with the reading options,
// reports its problems and hands what it finds to a PairSink. The table
// of formats says which reader a format name or a file's extension picks.
#pragma once
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {

using Reader = bool (*)(std::string_view, const WordListOptions&, PairSink&, Diagnostics&);

struct Format {
  const char* name;        // as --format names it
  const char* extensions;  // the extensions that pick it, blank-separated
  bool lines;              // read a line at a time (separator, encoding)
  Reader read;
};

// The format named `name`, or nullptr.
const Format* FormatNamed(std::string_view name);

// The format `given` (by --format), else the one the file's extension
// names; "" when neither tells, which is reported with
// kUnknownFormatMessage.
std::string WordListFormat(std::string_view given, std::string_view hostPath);
inline constexpr const char* kUnknownFormatMessage =
    "cannot tell the format from the name; give --format tsv, csv, kvtml, apkg, ods or xlsx";

// The reader of a format WordListFormat gave.
Reader ReaderOf(const std::string& format);

}  // namespace quiztool
