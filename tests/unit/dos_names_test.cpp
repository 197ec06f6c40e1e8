// DOS names on the host: how the names the program gives are cut and
// checked, the short aliases of host names that are no 8.3 names, and the
// paths that must never leave their drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "tests/unit/file_sandbox.h"

using namespace testing_support;

namespace {

// The names a search lists, in order.
std::vector<std::string> Listed(std::string_view pattern, std::uint8_t attributes = 0) {
  std::vector<std::string> names;
  dos::SearchRec rec;
  for (int rc = dos::FindFirst(pattern, attributes, rec); rc == dos::kOk; rc = dos::FindNext(rec))
    names.push_back(rec.name);
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

class DosNames : public ::testing::Test {
 protected:
  void SetUp() override {
    c = DriveRoot('C');
    q = c + "/QUIZ";
    MakeHostDirectory(q);
  }
  // A fresh directory C:\T holding empty host files of these names.
  std::string Directory(const std::vector<std::string>& hostNames) {
    const std::string t = c + "/T";
    for (const auto& name : HostNames(t)) std::remove((t + "/" + name).c_str());
    rmdir(t.c_str());
    MakeHostDirectory(t);
    for (const auto& name : hostNames) WriteHostFile(t + "/" + name, name);
    return t;
  }
  std::string c, q;
};

// ------------------------------------------------------- names given here --
TEST_F(DosNames, NamesAreCutToEightAndThreeAndInvalidOnesNameNothing) {
  struct Case {
    std::string path, host;
  } cases[] = {
      {"C:\\QUIZ\\abcdefghijkl.VLX", q + "/ABCDEFGH.VLX"},
      {"C:\\QUIZ\\abcdefghijkl", q + "/ABCDEFGH"},
      {"C:\\QUIZ\\notes.text", q + "/NOTES.TEX"},
      {"C:\\QUIZ\\AB      .VLX", q + "/AB.VLX"},       // the browser's padded name
      {"C:\\QUIZ\\  AB.VLX", q + "/AB.VLX"},
      {"C:\\QUIZ\\two words.VLX", q + "/TWO WORD.VLX"},
      {"C:\\QUIZ\\abcdefg hij.VLX", q + "/ABCDEFG.VLX"},  // the cut leaves a blank at the end
      {"C:\\QUIZ\\ab.", q + "/AB"},
      {"C:\\QUIZ\\prog.exe", q + "/prog"},
      {"C:\\QUIZ\\.VLX", "error 3"},                  // an empty base
      {"C:\\QUIZ\\    .VLX", "error 3"},
      {"C:\\QUIZ\\.", c + "/QUIZ"},
      {"C:\\QUIZ\\...", "error 3"},
      {"C:\\QUIZ\\.hidden", "error 3"},
      {"C:\\QUIZ\\A.B.VLX", "error 3"},               // a second dot
      {"C:\\QUIZ\\A+B.VLX", "error 3"},
      {"C:\\QUIZ\\A;B.VLX", "error 3"},
      {"C:\\QUIZ\\WHAT?.VLX", "error 3"},
      {"C:\\QUIZ\\STAR*.VLX", "error 3"},
      {"C:\\QUIZ\\A\"B.VLX", "error 3"},
      {"C:\\QUIZ\\A|B.VLX", "error 3"},
      {"C:\\QUIZ\\A:B.VLX", "error 3"},
      {"C:\\QUIZ\\A[1].VLX", "error 3"},
      {"C:\\QUIZ\\A.V=X", "error 3"},
  };
  for (const auto& k : cases) EXPECT_EQ(HostOf(k.path), k.host) << k.path;
}

TEST_F(DosNames, ACreatedFileHasItsDosName) {
  EXPECT_EQ(WriteAll("C:\\QUIZ\\abcdefghijkl.VLX", "x"), dos::kOk);
  EXPECT_EQ(WriteAll("C:\\QUIZ\\.VLX", "x"), dos::kPathNotFound);
  EXPECT_EQ(dos::MakeDirectory("C:\\QUIZ\\.HIDDEN"), dos::kPathNotFound);
  EXPECT_EQ(dos::MakeDirectory("C:\\QUIZ\\LongDirectoryName"), dos::kOk);
  EXPECT_EQ(HostNames(q), (std::set<std::string>{"ABCDEFGH.VLX", "LONGDIRE"}));
  EXPECT_EQ(ReadAll("C:\\QUIZ\\ABCDEFGHIJKLMNOP.VLXX"), "x") << "the same cut on reading";
}

// ----------------------------------------------------------------- aliases --
TEST_F(DosNames, HostNamesThatAreNoDosNamesAreSeenThroughAliases) {
  struct Case {
    std::vector<std::string> hostNames;
    std::string listed;  // what "*.*" lists, in name order
  } cases[] = {
      {{"LongerFrenchQuiz.vlx"}, "LONGER~1.VLX"},
      {{"A.B.C.VLX"}, "ABC~1.VLX"},
      {{"name with spaces.VLX"}, "NAMEWI~1.VLX"},
      {{"CAPITALS_OF_EUROPE.VLX"}, "CAPITA~1.VLX"},
      {{"general.vlx", "Notes"}, "GENERAL.VLX NOTES"},     // 8.3 in any case is its own name
      {{"my quiz.vlx"}, "MY QUIZ.VLX"},                    // a blank inside is a character
      {{"ReadMeFirst"}, "README~1"},
      {{"quiz.longext"}, "QUIZ~1.LON"},
      {{"a+b=c[1].vlx"}, "A_B_C_~1.VLX"},                  // bytes DOS refuses become _
      {{std::string("ctl\x01" "byte.vlx")}, "CTL_BY~1.VLX"},
      {{"trailing .vlx"}, "TRAILI~1.VLX"},
      {{"   lead.vlx", "x.vlx "}, "LEAD~1.VLX X~1.VLX"},
      // Host names are UTF-8, DOS names code page 437 (0x80 is C cedilla,
      // 0x90 E acute, 0x8A e grave, which has no capital there).
      {{"Français.vlx"}, "FRAN\x80" "AIS.VLX"},
      {{"e\u0301te\u0301.vlx"}, "\x90T\x90.VLX"},            // accents stored apart
      {{"\u00e8re.vlx"}, "\x8aRE.VLX"},
      {{"\u2302.vlx"}, "\x7F.VLX"},                          // the house glyph is 0x7F
      {{"\u65e5\u672c.vlx", "\xff\xfe.vlx"}, "__~1.VLX __~2.VLX"},  // none in the code page
      {{"..double"}, "~1.DOU"},                              // hidden
      {{"LongerFrenchQuiz.vlx", "LongerGermanQuiz.vlx", "LongerItalianQuiz.vlx"},
       "LONGER~1.VLX LONGER~2.VLX LONGER~3.VLX"},
      // The number follows the host name order, not the order of creation.
      {{"LongerFrenchZ.vlx", "LongerFrenchA.vlx"}, "LONGER~1.VLX LONGER~2.VLX"},
      // An alias never equals a real 8.3 name of the directory.
      {{"LONGER~1.VLX", "LongerFrenchQuiz.vlx"}, "LONGER~1.VLX LONGER~2.VLX"},
      {{"LONGER~2.VLX", "LongerFrenchA.vlx", "LongerFrenchB.vlx"},
       "LONGER~1.VLX LONGER~2.VLX LONGER~3.VLX"},
      // Two host names with one DOS name: the exact upper-case one keeps it.
      {{"general.vlx", "GENERAL.VLX"}, "GENERAL.VLX GENERA~1.VLX"},
      {{"General.vlx", "general.vlx"}, "GENERAL.VLX GENERA~1.VLX"},
      // Extensions apart, the same base gives the same numbers.
      {{"LongerFrenchQuiz.vlx", "LongerFrenchQuiz.txt"}, "LONGER~1.TXT LONGER~1.VLX"},
  };
  for (const auto& k : cases) {
    Directory(k.hostNames);
    EXPECT_EQ(Joined(Listed("C:\\T\\*.*", dos::kHidden)), k.listed) << Joined(k.hostNames);
  }
}

TEST_F(DosNames, FromTheTenthAliasTheBaseKeepsFiveCharacters) {
  std::vector<std::string> hostNames;
  for (int i = 1; i <= 12; ++i) hostNames.push_back("LongerQuiz" + std::to_string(100 + i) + ".vlx");
  Directory(hostNames);
  const std::vector<std::string> listed = Listed("C:\\T\\*.VLX");
  ASSERT_EQ(listed.size(), 12u);
  std::set<std::string> all(listed.begin(), listed.end());
  for (int n = 1; n <= 9; ++n) EXPECT_TRUE(all.count("LONGER~" + std::to_string(n) + ".VLX")) << n;
  EXPECT_TRUE(all.count("LONGE~10.VLX"));
  EXPECT_TRUE(all.count("LONGE~11.VLX"));
  EXPECT_TRUE(all.count("LONGE~12.VLX"));
  // Each alias leads back to its own host file, in host name order.
  EXPECT_EQ(ReadAll("C:\\T\\LONGER~1.VLX"), "LongerQuiz101.vlx");
  EXPECT_EQ(ReadAll("C:\\T\\LONGER~9.VLX"), "LongerQuiz109.vlx");
  EXPECT_EQ(ReadAll("C:\\T\\LONGE~10.VLX"), "LongerQuiz110.vlx");
  EXPECT_EQ(ReadAll("C:\\T\\longe~12.vlx"), "LongerQuiz112.vlx");
}

// Whatever a directory holds, every entry has one DOS name of its own, a
// valid 8.3 name, and that name leads back to the entry.
TEST_F(DosNames, AliasesAreUniqueAndLeadBackToTheirHostNames) {
  const std::vector<std::string> hostNames = {
      "LONGER~1.VLX", "LONGE~10.VLX", "LongerFrenchQuiz.vlx", "longerfrenchquiz.VLX",
      "LongerFrenchQuiz.vlx.bak", "general.vlx", "GENERAL.VLX", "General.Vlx", "A.B.C.VLX",
      "ABC~1.VLX", "a b c.vlx", "x", "X.", ".X", "..X", "Y.Y.Y", "q.quiz", "Q.QUI"};
  std::vector<std::string> many = hostNames;
  for (int i = 0; i < 14; ++i) many.push_back("LongerQuiz" + std::to_string(i) + ".vlx");
  const std::string t = Directory(many);
  const std::vector<std::string> listed = Listed("C:\\T\\*.*", dos::kHidden);
  ASSERT_EQ(listed.size(), many.size()) << Joined(listed);
  std::set<std::string> unique(listed.begin(), listed.end());
  EXPECT_EQ(unique.size(), listed.size()) << Joined(listed);
  std::set<std::string> reached;
  for (const auto& name : listed) {
    const std::size_t dot = name.find('.');
    EXPECT_LE(name.substr(0, dot).size(), 8u) << name;
    if (dot != std::string::npos) {
      EXPECT_LE(name.size() - dot - 1, 3u) << name;
    }
    const std::string host = HostOf("C:\\T\\" + name);
    ASSERT_EQ(host.rfind(t + "/", 0), 0u) << name << " gives " << host;
    reached.insert(host.substr(t.size() + 1));
    EXPECT_EQ(ReadAll("C:\\T\\" + name), host.substr(t.size() + 1)) << name;
  }
  EXPECT_EQ(reached, std::set<std::string>(many.begin(), many.end()));
}

// A name the program gives with code page 437 letters is stored in UTF-8
// and found again under the same DOS name.
TEST_F(DosNames, CodePageLettersAreStoredInUtf8) {
  EXPECT_EQ(WriteAll("C:\\QUIZ\\fran\x87" "ais.vlx", "fr"), dos::kOk);  // 0x87 c cedilla
  EXPECT_EQ(HostNames(q), (std::set<std::string>{"FRANÇAIS.VLX"}));
  EXPECT_EQ(ReadAll("C:\\QUIZ\\FRAN\x80" "AIS.VLX"), "fr");
  EXPECT_EQ(ReadAll("C:\\QUIZ\\fran\x87" "ais.VLX"), "fr");
  EXPECT_EQ(Listed("C:\\QUIZ\\*.*"), (std::vector<std::string>{"FRAN\x80" "AIS.VLX"}));
}

// Reading, replacing, appending, copying over and changing attributes
// through an alias all act on the long-named file, which keeps its name.
TEST_F(DosNames, EveryServiceThroughAnAliasActsOnTheLongNamedFile) {
  const std::string longFile = q + "/LongerFrenchQuiz.vlx";
  WriteHostFile(longFile, "old\r\n");
  const std::string alias = "C:\\QUIZ\\LONGER~1.VLX";
  EXPECT_EQ(HostOf(alias), longFile);
  EXPECT_EQ(ReadAll(alias), "old\r\n");
  EXPECT_EQ(WriteAll(alias, "new\r\n"), dos::kOk);
  EXPECT_EQ(WriteAll(alias, "more\r\n", true), dos::kOk);
  EXPECT_EQ(ReadHostFile(longFile), "new\r\nmore\r\n");
  WriteHostFile(q + "/OTHER.VLX", "copied\r\n");
  EXPECT_EQ(dos::CopyFile("C:\\QUIZ\\OTHER.VLX", alias), dos::kOk);
  EXPECT_EQ(ReadHostFile(longFile), "copied\r\n");
  EXPECT_EQ(dos::SetFileAttributes(alias, dos::kReadOnly), dos::kOk);
  EXPECT_EQ(WriteAll(alias, "refused"), dos::kAccessDenied);
  EXPECT_EQ(dos::SetFileAttributes(alias, dos::kArchive), dos::kOk);
  EXPECT_EQ(HostNames(q), (std::set<std::string>{"LongerFrenchQuiz.vlx", "OTHER.VLX"}));
  // A copy into another directory goes under the DOS name.
  MakeHostDirectory(c + "/BACKUP");
  EXPECT_EQ(dos::CopyFile(alias, "C:\\BACKUP"), dos::kOk);
  EXPECT_EQ(HostNames(c + "/BACKUP"), (std::set<std::string>{"LONGER~1.VLX"}));
  // A directory with a long name is entered through its alias too.
  MakeHostDirectory(q + "/French Verbs");
  WriteHostFile(q + "/French Verbs/ETRE.VLX", "etre");
  EXPECT_EQ(ReadAll("C:\\QUIZ\\FRENCH~1\\ETRE.VLX"), "etre");
  EXPECT_EQ(dos::ChangeDirectory("C:\\QUIZ\\FRENCH~1"), dos::kOk);
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\QUIZ\\FRENCH~1");
}

// On the host drive a component that is exactly an entry's host name names
// it, whatever DOS would make of it; other names are read the DOS way.
TEST_F(DosNames, OnTheHostDriveHostNamesMeanThemselves) {
  const std::string dir = SandboxRoot() + "/.my quizzes+more";
  MakeHostDirectory(dir);
  WriteHostFile(dir + "/LongerFrenchQuiz.vlx", "long");
  EXPECT_EQ(ReadAll(dir + "/LongerFrenchQuiz.vlx"), "long");
  EXPECT_EQ(ReadAll(dir + "/LONGER~1.VLX"), "long");
  EXPECT_EQ(Listed(dir + "/*.VLX"), (std::vector<std::string>{"LONGER~1.VLX"}));
  EXPECT_EQ(WriteAll(dir + "/newquizfile.vlx", "new"), dos::kOk);
  EXPECT_EQ(dos::ChangeDirectory(dir), dos::kOk);
  EXPECT_EQ(dos::CurrentDirectory(), dir);
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"LongerFrenchQuiz.vlx", "NEWQUIZF.VLX"}));
  EXPECT_EQ(HostOf(dir + "/.VLX"), "error 3");
  EXPECT_EQ(HostOf(SandboxRoot() + "/../.."), "/");
}

// ------------------------------------------------------ staying on a drive --
TEST_F(DosNames, NoPathLeavesItsDrive) {
  ASSERT_EQ(dos::ChangeDirectory("C:\\QUIZ"), dos::kOk);
  struct Case {
    std::string path, host;
  } cases[] = {
      {"\\.. \\.. \\X", c + "/X"},
      {"C:\\.. \\.. \\OUT", c + "/OUT"},
      {"C:\\..  \\..\\.. \\..   \\OUT", c + "/OUT"},
      {".. \\.. \\.. \\X", c + "/X"},
      {"C:.. \\.. \\X", c + "/X"},
      {"C:\\. \\QUIZ\\. \\X", q + "/X"},
      {"C:\\QUIZ\\.. ", c},
      {"..\\..", c},
  };
  for (const auto& k : cases) EXPECT_EQ(HostOf(k.path), k.host) << "\"" << k.path << "\"";
  EXPECT_EQ(dos::ChangeDirectory("C:\\.. \\.. "), dos::kOk);
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\");
  EXPECT_EQ(dos::MakeDirectory("\\.. \\.. \\ESCAPE"), dos::kOk);
  EXPECT_TRUE(HostExists(c + "/ESCAPE"));
  EXPECT_FALSE(HostExists(SandboxRoot() + "/ESCAPE"));
  EXPECT_EQ(Listed("C:\\.. \\*.*", dos::kDirectory), (std::vector<std::string>{"ESCAPE", "QUIZ"}));
}

// A control byte anywhere makes the path invalid (error 3); it never cuts
// the host path short nor reaches the host.
TEST_F(DosNames, AControlByteMakesThePathInvalid) {
  WriteHostFile(q + "/A", "a");
  const std::string paths[] = {
      std::string("C:\\QUIZ\\A\0B.VLX", 15), std::string("C:\\QUIZ\\A\0", 10),
      std::string("C:\\QUIZ\0\\A", 10),      "C:\\QUIZ\\A\x01.VLX",
      "C:\\QUIZ\\\x1f",                      "C:\\QU\tIZ\\A",
      "C:\\QUIZ\\A\r\n",                     std::string("/tmp\0/x", 7),
      "\x1b",                                 std::string(c + "/QUIZ/A\n"),
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(testing::PrintToString(path));
    EXPECT_EQ(HostOf(path), "error 3");
    EXPECT_EQ(ReadAll(path), "error 3");
    EXPECT_EQ(WriteAll(path, "x"), dos::kPathNotFound);
    EXPECT_EQ(dos::MakeDirectory(path), dos::kPathNotFound);
    EXPECT_EQ(dos::ChangeDirectory(path), dos::kPathNotFound);
    dos::SearchRec rec;
    EXPECT_EQ(dos::FindFirst(path, dos::kAnyFile, rec), dos::kPathNotFound);
  }
  EXPECT_EQ(ReadHostFile(q + "/A"), "a");
  EXPECT_EQ(HostNames(q), (std::set<std::string>{"A"}));
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\");
}

}  // namespace
