// Fault injection over every path that writes a file: the Nth call of one
// kind (open, read, write, sync, rename, unlink, link, lock, copy, fstat)
// fails with EIO, ENOSPC or EINTR, or moves fewer bytes than asked, for
// every N until the operation runs through without meeting the fault. After
// each run:
// - every file the operation writes is its old self or its new self, never
//   a third thing (an absent file counts as a state of its own);
// - what the operation said (its result, its report, its exit code) is
//   true: a file it says it wrote is new, one it says it did not is old;
// - at most one temporary file (a ".~" name) is left beside them.
// The short pass runs in `make test`; VELTRIX_FAULTS=long (`make faults`)
// runs the same operations on quizzes of several buffers, and with every
// call of a kind from the Nth on moving fewer bytes than asked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/installer.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_calls.h"
#include "quiz/screens.h"
#include "storage/history.h"
#include "storage/quiz_edit.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"
#include "tests/unit/test_support.h"

using filecalls::Call;
using namespace testing_support;

namespace {

bool LongPass() {
  const char* pass = std::getenv("VELTRIX_FAULTS");
  return pass && std::string(pass) == "long";
}

// A file's state: its bytes, or nothing when it is not there.
using FileState = std::optional<std::string>;

FileState StateOf(const std::string& path) {
  if (!HostExists(path)) return std::nullopt;
  return ReadHostFile(path);
}

std::string Shown(const FileState& s) {
  if (!s) return "(absent)";
  return s->size() > 80 ? s->substr(0, 80) + "... (" + std::to_string(s->size()) + " bytes)" : *s;
}

// One file an operation writes: how its state is read, and whether the
// operation reports on it (a file only in passing, tempfile.tmp, is only
// old or new).
struct WrittenFile {
  std::string name;
  std::function<FileState()> read;
  bool reported = true;
};

WrittenFile Plain(const std::string& path, bool reported = true) {
  return {path, [path] { return StateOf(path); }, reported};
}

// The options file stands under one of two names, VELTRIX.OPT or the
// hidden .VELTRIX.OPT; both at once is a third thing.
WrittenFile OptionsFile(const std::string& directory) {
  return {directory + "/[.]VELTRIX.OPT", [directory]() -> FileState {
            const FileState visible = StateOf(directory + "/VELTRIX.OPT");
            const FileState hidden = StateOf(directory + "/.VELTRIX.OPT");
            if (visible && hidden) return "(both names)";
            return visible ? visible : hidden;
          }};
}

struct Operation {
  std::string name;
  // Makes the files afresh and does whatever comes before the step.
  std::function<void()> prepare;
  // The step; gives whether it says it wrote each file, in `files` order.
  std::function<std::vector<bool>()> run;
  std::vector<WrittenFile> files;
  std::vector<std::string> directories;  // where a left-over name is looked for
  // Let go of what `prepare` and `run` kept (locks), with no fault armed.
  std::function<void()> finish = [] {};
};

std::set<std::string> NamesIn(const std::vector<std::string>& directories) {
  std::set<std::string> names;
  for (const std::string& d : directories)
    for (const std::string& n : HostNames(d)) names.insert(d + "/" + n);
  return names;
}

void EmptyDirectory(const std::string& directory) {
  for (const std::string& n : HostNames(directory)) {
    const std::string path = directory + "/" + n;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      EmptyDirectory(path);
      rmdir(path.c_str());
    } else {
      std::remove(path.c_str());
    }
  }
}

struct Outcome {
  std::vector<FileState> files;
  std::vector<bool> saidWritten;
  std::set<std::string> names;
};

Outcome RunOnce(const Operation& op, const std::optional<filecalls::Fault>& fault,
                bool everyFromNth, bool* hit = nullptr) {
  filecalls::Disarm();
  op.prepare();
  if (fault) filecalls::Arm(*fault, everyFromNth);
  Outcome outcome;
  outcome.saidWritten = op.run();
  if (hit) *hit = filecalls::FaultHit();
  filecalls::Disarm();
  op.finish();
  for (const WrittenFile& f : op.files) outcome.files.push_back(f.read());
  outcome.names = NamesIn(op.directories);
  return outcome;
}

struct Tally {
  long cases = 0;
};

// Every (call, errno, N) of one operation; gives the cases run.
long InjectAll(const Operation& op, Tally& tally) {
  filecalls::Disarm();
  op.prepare();
  std::vector<FileState> before;
  for (const WrittenFile& f : op.files) before.push_back(f.read());
  const std::set<std::string> namesBefore = NamesIn(op.directories);
  op.finish();
  const Outcome clean = RunOnce(op, std::nullopt, false);
  for (std::size_t i = 0; i < op.files.size(); ++i) {
    if (op.files[i].reported) {
      EXPECT_TRUE(clean.saidWritten.at(i)) << op.name << ": without a fault " << op.files[i].name;
    }
  }

  struct Kind {
    Call call;
    bool moves;  // moves bytes: a short count means something
  };
  const Kind kinds[] = {{Call::kOpen, false},  {Call::kRead, true},    {Call::kWrite, true},
                        {Call::kSync, false},  {Call::kRename, false}, {Call::kUnlink, false},
                        {Call::kLink, false},  {Call::kLock, false},   {Call::kCopy, true},
                        {Call::kStatus, false}};
  struct Error {
    int error;
    const char* name;
    bool everyFromNth;
  };
  std::vector<Error> errors = {
      {EIO, "EIO", false}, {ENOSPC, "ENOSPC", false}, {EINTR, "EINTR", false}, {0, "short", false}};
  if (LongPass()) errors.push_back({0, "short from then on", true});

  long cases = 0;
  for (const Kind& kind : kinds) {
    for (const Error& e : errors) {
      if (e.error == 0 && !kind.moves) continue;
      for (long n = 1; n < 100000; ++n) {
        bool hit = false;
        const Outcome got =
            RunOnce(op, filecalls::Fault{kind.call, n, e.error}, e.everyFromNth, &hit);
        if (!hit) break;  // the operation ran through: every N has been tried
        ++cases;
        const std::string what = op.name + ": " + filecalls::NameOf(kind.call) + " call " +
                                 std::to_string(n) + " failing with " + e.name;
        for (std::size_t i = 0; i < op.files.size(); ++i) {
          const WrittenFile& f = op.files[i];
          const FileState& now = got.files[i];
          if (now != before[i] && now != clean.files[i]) {
            ADD_FAILURE() << what << ": " << f.name << " is a third thing: " << Shown(now);
          } else if (f.reported && before[i] != clean.files[i] &&
                     got.saidWritten.at(i) != (now == clean.files[i])) {
            ADD_FAILURE() << what << ": " << f.name << " said "
                          << (got.saidWritten[i] ? "written" : "not written") << " but is "
                          << (now == clean.files[i] ? "new" : "old");
          }
        }
        int left = 0;
        for (const std::string& name : got.names) {
          if (clean.names.count(name) || namesBefore.count(name)) continue;
          const std::string base = name.substr(name.rfind('/') + 1);
          // The options file under its other name is that file, checked above.
          if (base == "VELTRIX.OPT" || base == ".VELTRIX.OPT") continue;
          if (base.rfind(".~", 0) == 0 && ++left == 1) continue;
          ADD_FAILURE() << what << ": left behind " << name;
        }
      }
    }
  }
  tally.cases += cases;
  return cases;
}

// ------------------------------------------------------------- the program --
class FaultInjection : public HeadlessTest {
 protected:
  void TearDown() override {
    filecalls::Disarm();
    std::printf("fault injection: %ld (operation, call, errno) cases\n", tally.cases);
    for (const std::string& line : perOperation) std::printf("  %s\n", line.c_str());
    RecordProperty("cases", static_cast<int>(tally.cases));
  }
  void Inject(const Operation& op) {
    const long n = InjectAll(op, tally);
    perOperation.push_back(op.name + ": " + std::to_string(n));
    EXPECT_GT(n, 0) << op.name << " met no fault at all";
  }

  // The quiz program's state for a quiz of `pairs` pairs in C:\QUIZ.
  void FreshQuiz(const std::string& bytes) {
    ResetProgramState();
    machine.Install();
    dos::ResetFileLayer();
    EmptyDirectory(Quizzes());
    QuizOptions.quizDirectory = "C:\\QUIZ";
    WriteHostFile(Quizzes() + "/GENERAL.VLX", bytes);
    QuizSession.quizName = "GENERAL";
    ASSERT_TRUE(LoadQuizFile());
  }
  static std::string Quizzes() {
    const std::string d = DriveRoot('C') + "/QUIZ";
    if (!HostExists(d)) MakeHostDirectory(d);
    return d;
  }
  // The quizzes' sizes: within the first read, then over one, two and
  // eleven buffers.
  static std::vector<int> Sizes() {
    return LongPass() ? std::vector<int>{3, 359, 3000, 20000} : std::vector<int>{3};
  }
  int Pairs() const { return pairs; }
  std::string Sized(const std::string& name) const {
    return LongPass() ? name + ", " + std::to_string(pairs) + " pairs" : name;
  }
  int pairs = 3;
  static std::string Quiz(int pairs) {
    std::string bytes = "General\r\n" + std::to_string(pairs) + "\r\n";
    for (int i = 1; i <= pairs; ++i)
      bytes += "Question " + std::to_string(i) + "?\r\nAnswer " + std::to_string(i) + "\r\n";
    return bytes;
  }

  Tally tally;
  std::vector<std::string> perOperation;
};

TEST_F(FaultInjection, TheQuizProgramsWrites) {
  auto added = std::make_shared<std::unique_ptr<AddedPairs>>();
  const std::string quiz = Quizzes() + "/GENERAL.VLX";
  const std::string temporary = Quizzes() + "/TEMPFILE.TMP";
  auto release = [added] { added->reset(); };
  auto one = [](bool ok) { return std::vector<bool>{ok}; };

  for (const int size : Sizes()) {
    pairs = size;
    for (const bool ctrlZ : {false, true}) {
      Inject({Sized(ctrlZ ? "add (a splice before a Ctrl-Z)" : "add (in place)"),
              [=, this] {
                FreshQuiz(Quiz(Pairs()) + (ctrlZ ? "\x1akept\r\n" : ""));
                *added = std::make_unique<AddedPairs>();
              },
              [=] { return one(AddQuizPair(**added, "New?", "New") == dos::kOk); },
              {Plain(quiz)},
              {Quizzes()},
              release});
    }
    Inject({Sized("count rewrite"),
            [=, this] {
              FreshQuiz(Quiz(Pairs()));
              *added = std::make_unique<AddedPairs>();
              ASSERT_EQ(AddQuizPair(**added, "New 1?", "New 1"), dos::kOk);
              ASSERT_EQ(AddQuizPair(**added, "New 2?", "New 2"), dos::kOk);
            },
            [=] {
              std::int16_t count = 0;
              return std::vector<bool>{RewriteQuizCount(**added, count) == dos::kOk, false};
            },
            {Plain(quiz), Plain(temporary, false)},
            {Quizzes()},
            release});
    Inject({Sized("delete"),
            [=, this] { FreshQuiz(Quiz(Pairs())); },
            [] {
              std::int16_t count = 0;
              return std::vector<bool>{
                  DeleteQuizPair(2, "Question 2?", "Answer 2", count) == dos::kOk, false};
            },
            {Plain(quiz), Plain(temporary, false)},
            {Quizzes()}});
    Inject({Sized("options and progress at exit"),
            [=, this] {
              FreshQuiz(Quiz(Pairs()));
              std::remove((DriveRoot('C') + "/VELTRIX.OPT").c_str());
              WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT",
                            "C:\\OLD\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
              WriteHostFile(Quizzes() + "/VELTRIX.INI", "OLD\r\n1\r\n1\r\n1\r\n");
              QuizOptions.saveOnExit = 1;
              QuizOptions.soundOn = 0;
              QuizSession.attempted = 7;
              QuizSession.correct = 5;
              QuizSession.currentQuestion = 3;
            },
            [] {
              SaveSettings();
              std::vector<bool> written = {true, true};
              // A file written but left unhidden, or not confirmed by the
              // disk, is said to be written.
              for (int i = 0; i < UnwrittenFiles.count; ++i)
                if (!UnwrittenFiles.files[i].leftUnhidden && !UnwrittenFiles.files[i].unconfirmed)
                  written[UnwrittenFiles.files[i].dosPath.view().find("VELTRIX.INI") !=
                                  std::string_view::npos
                              ? 0
                              : 1] = false;
              return written;
            },
            {Plain(Quizzes() + "/VELTRIX.INI"), OptionsFile(DriveRoot('C'))},
            {Quizzes(), DriveRoot('C')}});
  }
}

// The installer's copies and its options file, over an older installation.
TEST_F(FaultInjection, TheInstallersWrites) {
  const std::string dist = SandboxRoot() + "/dist";
  const std::string target = DriveRoot('C') + "/VELTRIX";
  const char* const files[] = {"veltrix", "BFREN03.VLX", "FRENCH02.VLX", "PHYSICS1.VLX",
                               "GENERAL.VLX"};
  const char* const shown[] = {"VELTRIX.EXE", "BFREN03.VLX", "FRENCH02.VLX", "PHYSICS1.VLX",
                               "GENERAL.VLX"};
  std::vector<WrittenFile> written;
  for (const char* f : files) written.push_back(Plain(target + "/" + f));
  written.push_back(OptionsFile(DriveRoot('C')));
  Inject({"installer",
          [=, this] {
            ResetProgramState();
            machine.Install();
            dos::ResetFileLayer();
            EmptyDirectory(DriveRoot('C'));
            MakeHostDirectory(dist);
            MakeHostDirectory(target);
            for (const char* f : files) {
              std::string bytes = std::string(f) + " new\r\n0\r\n";
              if (LongPass()) bytes += std::string(200000, 'x');
              WriteHostFile(dist + "/" + f, bytes);
              WriteHostFile(target + "/" + f, std::string(f) + " old\r\n0\r\n");
            }
            chmod((dist + "/veltrix").c_str(), 0755);
            WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT",
                          "C:\\OLD\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
            distributionDirectory = dist;
            sampleQuizDirectory.clear();
          },
          [=, this] {
            for (const char* keys : {" ", "\r", "y"}) machine.Type(keys);
            int code = -1;
            const bool waiting = RunUntilKeysRunOut([&] { code = RunInstaller(); });
            std::vector<bool> said;
            const std::string screen = platform::ScreenText();
            const bool stopped = screen.find("Installation stopped") != std::string::npos;
            for (const char* f : shown)
              said.push_back(!waiting &&
                             screen.find(std::string("  ") + f + " (error") == std::string::npos);
            said.push_back(!waiting && (!stopped || screen.find("was written but could not be "
                                                                "hidden") != std::string::npos));
            if (code == 0) {
              EXPECT_EQ(screen.find("could not be copied"), std::string::npos);
            }
            return said;
          },
          written,
          {target, DriveRoot('C')}});
}

// ----------------------------------------------------------- the companion --
TEST_F(FaultInjection, TheCompanionsWrites) {
  const std::string work = SandboxRoot() + "/work";
  const std::string out = work + "/OUT.VLX";
  const std::string quiz = work + "/GENERAL.VLX";
  auto fresh = [=, this] {
    dos::ResetFileLayer();
    MakeHostDirectory(work);
    EmptyDirectory(work);
    std::string bytes = "General\r\n" + std::to_string(Pairs()) + "\r\n";
    std::string list = "#description:Words\n";
    for (int i = 1; i <= Pairs(); ++i) {
      bytes += "Q" + std::to_string(i) + "\r\nA" + std::to_string(i) + "\r\n";
      list += "Q" + std::to_string(i) + "\tA" + std::to_string(i) + "\n";
    }
    WriteHostFile(quiz, bytes);
    WriteHostFile(work + "/SECOND.VLX", "Second\r\n1\r\nS\r\nT\r\n");
    WriteHostFile(work + "/words.tsv", list);
    WriteHostFile(out, "Old\r\n1\r\nold\r\nold\r\n");
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    WriteHostFile(HistoryFile(),
                  "2026-12-19T10:00:00+01:00\t" + history::QuizKey(quiz) + "\t1\t0\tQ1\tA1\tx\n");
  };
  struct Command {
    const char* name;
    std::vector<std::string> args;
    std::string written;
  } commands[] = {
      {"import --force", {"import", work + "/words.tsv", "-o", out, "--force"}, out},
      {"fix --in-place", {"fix", quiz, "--in-place"}, quiz},
      {"reverse --force", {"reverse", quiz, "-o", out, "--force"}, out},
      {"shuffle --force", {"shuffle", quiz, "-o", out, "--force", "--seed", "7"}, out},
      {"merge --force", {"merge", quiz, work + "/SECOND.VLX", "-o", out, "--force"}, out},
      {"missed --force", {"missed", quiz, "-o", out, "--force"}, out},
      {"import, a new file",
       {"import", work + "/words.tsv", "-o", work + "/NEW.VLX"},
       work + "/NEW.VLX"},
  };
  for (const int size : Sizes()) {
    pairs = size;
    for (const Command& c : commands) {
      // fix has line ends to mend: LF alone.
      auto prepare = [=] {
        fresh();
        if (std::string(c.name) == "fix --in-place") {
          std::string bytes = ReadHostFile(quiz);
          for (std::size_t at; (at = bytes.find("\r\n")) != std::string::npos;) bytes.erase(at, 1);
          WriteHostFile(quiz, bytes);
        }
      };
      Inject({Sized(c.name),
              prepare,
              [=] {
                const CompanionRun run = RunQuizTool(c.args);
                if (run.exitCode != 0) {
                  EXPECT_FALSE(run.err.empty()) << c.name << " failed silently";
                }
                return std::vector<bool>{run.exitCode == 0};
              },
              {Plain(c.written)},
              {work}});
    }
  }
}

}  // namespace
