// The companion's decoding of word lists in other encodings: the first
// byte picks the encoding, the rest is a tsv list in it. Nothing crashes,
// a list that does not decode writes nothing, and one that imports
// exports (as UTF-8) and imports back to the same quiz; see
// import_round_trip.h.
#include "tests/fuzz/import_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kEncodings[] = {"windows-1252", "UTF-16", "UTF-16LE", "ISO-8859-15",
                                           "SHIFT_JIS", "UTF-8", "UTF-32", "CP437"};
  if (size == 0) return 0;
  fuzz::ImportRoundTrip("tsv", data + 1, size - 1, {"--encoding", kEncodings[data[0] % 8]});
  return 0;
}
