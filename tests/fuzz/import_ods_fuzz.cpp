// The companion's ods importer; see import_round_trip.h.
#include "tests/fuzz/import_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ImportRoundTrip("ods", data, size);
  return 0;
}
