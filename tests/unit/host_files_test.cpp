// The file layer's host-path reading and writing, as the companion uses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "tests/unit/file_size_limit.h"
#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::DirectoryNames;
using testing_support::ReadHostFile;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

TEST(HostFiles, NothingShowsUntilCloseAndAFileThatAppearedMeanwhileIsKept) {
  const std::string path = WorkPath("new.VLX");
  dos::TextFile file;
  ASSERT_EQ(dos::CreateHostFile(file, path, false), dos::kOk);
  ASSERT_EQ(dos::Write(file, "mine"), dos::kOk);
  EXPECT_FALSE(testing_support::HostExists(path));
  WriteHostFile(path, "someone else's");
  EXPECT_EQ(dos::Close(file), dos::kFileExists);
  EXPECT_EQ(ReadHostFile(path), "someone else's");
  EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{"new.VLX"});

  // Asked to replace, it does; the name is kept exactly as given.
  ASSERT_EQ(dos::CreateHostFile(file, path, true), dos::kOk);
  dos::Write(file, "mine");
  EXPECT_EQ(dos::Close(file), dos::kOk);
  EXPECT_EQ(ReadHostFile(path), "mine");
  EXPECT_EQ(dos::CreateHostFile(file, path, false), dos::kFileExists);
}

TEST(HostFiles, AFileThatIsAbandonedLeavesNothing) {
  const std::string path = WorkPath("gone.VLX");
  {
    dos::TextFile file;
    ASSERT_EQ(dos::CreateHostFile(file, path, false), dos::kOk);
    dos::Write(file, "half");
  }
  EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{});
}

// A disk that fills up (here: the file-size limit) fails the import, keeps
// the old quiz and leaves no sibling behind.
TEST(HostFiles, AFullDiskKeepsTheOldQuiz) {
  const std::string input = WorkPath("big.tsv");
  std::string words;
  for (int i = 0; i < 2000; ++i) words += "question " + std::to_string(i) + "\tanswer\n";
  WriteHostFile(input, words);
  const std::string output = WorkPath("OLD.VLX");
  WriteHostFile(output, "old\r\n0\r\n");

  testing_support::CompanionRun run;
  {
    testing_support::FileSizeLimit full(4096);
    run = testing_support::RunQuizTool({"import", input, "-o", output, "--force"});
  }

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, output + ": cannot write it: write error (is the disk full?); nothing was "
                              "written\n");
  EXPECT_EQ(ReadHostFile(output), "old\r\n0\r\n");
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"OLD.VLX", "big.tsv"}));
}

}  // namespace
