// Every program-wide record back to its start-of-run value: each unit test
// and each run of a fuzz harness starts from a freshly started program.
#pragma once

namespace testing_support {

void ResetProgramState();

}  // namespace testing_support
