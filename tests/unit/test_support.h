// Shared pieces of the unit tests: a fixture that gives each test a fresh
// headless machine and fresh program state.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/unit/program_state.h"

namespace testing_support {

inline std::string Ext(int scan) { return platform::Headless::Ext(scan); }
inline const std::string kUp = Ext(key::kUp);
inline const std::string kDown = Ext(key::kDown);
inline const std::string kLeft = Ext(key::kLeft);
inline const std::string kRight = Ext(key::kRight);
inline const std::string kPgUp = Ext(key::kPgUp);
inline const std::string kPgDn = Ext(key::kPgDn);
inline const std::string kHome = Ext(key::kHome);
inline const std::string kEnd = Ext(key::kEnd);
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    machine.Install();
  }

  // Runs `screen` until it returns or the typed keys run out.
  template <typename F>
  bool RunUntilKeysRunOut(F screen) {
    try {
      screen();
      return false;
    } catch (const platform::KeysExhausted&) {
      return true;
    }
  }

  platform::Headless machine;
};

}  // namespace testing_support
