// Whole screens compared with golden files under tests/golden. Run the tests
// with VELTRIX_UPDATE_GOLDEN=1 to write them anew, then review the diff.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless.h"

namespace testing_support {

// The screen as 25 text rows, a separator, and the colour runs of each row.
inline std::string Dump() {
  std::string out = platform::ScreenText() + "\n--\n";
  for (int r = 1; r <= 25; ++r) out += platform::ColourRuns(r) + "\n";
  return out;
}

inline void ExpectGolden(const std::string& actual, const std::string& name) {
  const std::string path = std::string(VELTRIX_SOURCE_DIR) + "/tests/golden/" + name;
  if (std::getenv("VELTRIX_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << " (run with VELTRIX_UPDATE_GOLDEN=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "screen differs from " << name;
}

}  // namespace testing_support
