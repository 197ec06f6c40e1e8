// UTF-8 quizzes in the quiz program: the mark and the reading rules, limits
// in characters, the cells of wide characters and marks, the line input,
// judging in NFC with case folding, and a quiz becoming UTF-8 when a typed
// character needs it.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/unicode_text.h"
#include "quiz/browser.h"
#include "quiz/play.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

using platform::RowText;
using platform::Text;
using namespace testing_support;

namespace {

// These three bytes are U+FEFF in UTF-8. At the head of a quiz file they select UTF-8, and they
// are no part of the description the tests read back.
const std::string kMark = "\xEF\xBB\xBF";

// The count is in copies, not bytes: 30 copies of a two-byte letter make 60 bytes. Zero or a
// negative count gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class Utf8Quiz : public EditorTest {
 protected:
  // The count goes into the file as given, so it has to match the pairs in pairLines, each of
  // whose lines brings its own CR LF. The quiz is always named RUSSIAN, which is why later tests
  // read RUSSIAN.VLX.
  void LoadUtf8(const std::string& description, const std::string& pairLines, int count) {
    LoadQuiz("RUSSIAN", kMark + description + "\r\n" + std::to_string(count) + "\r\n" + pairLines);
  }
};

// ------------------------------------------------------------- reading --
TEST_F(Utf8Quiz, LimitsCountCharactersNotBytes) {
  struct Case {
    const char* what;
    std::string description, question;
    std::string wantDescription, wantQuestion;
    QuizEncoding encoding;
  };
  const std::string ya = "\xD1\x8F";           // я, two bytes
  const std::string kanji = "\xE6\xBC\xA2";    // 漢, three bytes
  // The last row shows that composing comes before counting: 255 pairs of e and U+0301 are 510
  // code points but 255 characters in NFC, so only the x is lost. Counting first would stop after
  // 127 whole letters and a bare e.
  const Case cases[] = {
      {"40 Cyrillic letters are a whole description", Repeat(ya, 40), "q", Repeat(ya, 40), "q",
       QuizEncoding::kUtf8},
      {"the 41st character goes", Repeat(ya, 41), "q", Repeat(ya, 40), "q", QuizEncoding::kUtf8},
      {"255 kanji are a whole line", "d", Repeat(kanji, 256), "d", Repeat(kanji, 255),
       QuizEncoding::kUtf8},
      {"decomposed text counts after NFC", "d", Repeat("e\xCC\x81", 255) + "x", "d",
       Repeat("\xC3\xA9", 255), QuizEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadUtf8(c.description, c.question + "\r\nanswer\r\n", 1);
    EXPECT_EQ(QuizSession.encoding, c.encoding);
    EXPECT_EQ(QuizSession.description.view(), c.wantDescription);
    EXPECT_EQ(QuizSession.questionText.view(), c.wantQuestion);
    // Fetching reads the question again, so the limit has to hold on this path as well as on
    // loading.
    ASSERT_EQ(FetchQuestion(1), 0);
    EXPECT_EQ(QuizSession.questionText.view(), c.wantQuestion);
    // The answer comes out whole only if the cut-off rest of an overlong question is skipped to
    // its line end and not read as the next line.
    EXPECT_EQ(QuizSession.answerText, "answer");
  }
}

TEST_F(Utf8Quiz, WithoutTheMarkAQuizKeepsItsBytesAndByteLimits) {
  const std::string bytes = Repeat("\xD1\x8F", 30);  // 60 bytes that would be UTF-8
  // Without the mark the limits are bytes: the description keeps 40 of its 60, which is 20
  // two-byte letters, and the question keeps 255 of 300.
  LoadQuiz("OLD", bytes + "\r\n1\r\n" + Repeat("\xE6", 300) + "\r\na\r\n");
  EXPECT_EQ(QuizSession.encoding, QuizEncoding::kCp437);
  EXPECT_EQ(QuizSession.description.view(), bytes.substr(0, 40));
  EXPECT_EQ(QuizSession.questionText.view(), Repeat("\xE6", 255));
}

TEST_F(Utf8Quiz, InvalidUtf8ReadsAsReplacementCharactersAndSpoilsNoOtherLine) {
  // Each bad byte gives its own U+FFFD, so the cut-short E2 82 becomes two. The C3 before the line
  // end must not swallow the CR as its continuation, or the lines after it would shift.
  LoadUtf8("ok", "a\xFF" "b\xC3\r\n\xE2\x82\r\nnext\r\nfine\r\n", 2);
  EXPECT_EQ(QuizSession.questionText.view(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(QuizSession.answerText.view(), "\xEF\xBF\xBD\xEF\xBF\xBD");
  ASSERT_EQ(FetchQuestion(2), 0);
  EXPECT_EQ(QuizSession.questionText, "next");
  EXPECT_EQ(QuizSession.answerText, "fine");
}

// ------------------------------------------------------------- the screen --
TEST(Utf8Console, WideCharactersAndMarksTakeTheirCells) {
  platform::Headless machine;
  machine.Install();
  struct Case {
    const char* what;
    int left, right;  // a window of one row on row 5
    std::string text;
    std::string row5, row6;  // the window's rows as shown
  };
  const Case cases[] = {
      {"wide characters take two cells", 1, 8, "ab\xE6\x97\xA5\xE6\x9C\xAC", "ab日本  ", ""},
      {"one cell left: the wide character starts the next row", 1, 5, "abcd\xE6\x97\xA5x",
       "abcd ", "日x  "},
      {"a mark stays in its base's cell", 1, 6, "x\xCC\x81y", "x\xCC\x81y    ", ""},
      {"a character code page 437 has is its byte", 1, 6, "\xC3\xA9\xCE\xA3", "éΣ    ", ""},
      {"Cyrillic one cell each", 1, 6, "три", "три   ", ""},
      {"no UTF-8 shows as U+FFFD", 1, 6, "a\xFFz", "a\xEF\xBF\xBDz   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The full window comes first so that the clearing reaches the whole screen and not just the
    // window of the case before.
    console::SetFullWindow();
    console::ClearWindow();
    // The window takes in rows 5 and 6, so a wide character that does not fit at the end of row 5
    // has a row to go to.
    console::SetWindow(c.left, 5, c.right, 6);
    console::WriteUtf8(c.text);
    console::SetFullWindow();
    // The width is in cells, and the expected text can have fewer characters: "日x  " is four
    // characters over five cells.
    const int width = c.right - c.left + 1;
    EXPECT_EQ(Text(c.left, 5, width), c.row5);
    // An empty row6 means that the second row is not checked.
    if (!c.row6.empty()) {
      EXPECT_EQ(Text(c.left, 6, width), c.row6);
    }
  }
}

TEST(Utf8Console, WritingOverHalfAWideCharacterBlanksTheOtherHalf) {
  platform::Headless machine;
  machine.Install();
  console::GotoXY(1, 1);
  console::WriteUtf8("\xE6\x97\xA5\xE6\x9C\xAC");  // 日本 in cells 1-4
  console::GotoXY(2, 1);
  console::Write("x");  // on the right half of 日
  // 日 held cells 1 and 2. The x takes cell 2, so cell 1 must turn blank, while 本 in cells 3 and 4
  // stays whole.
  EXPECT_EQ(Text(1, 1, 4), " x本");
  console::GotoXY(3, 1);
  console::Write("y");  // on the left half of 本
  EXPECT_EQ(Text(1, 1, 5), " xy  ");
}

TEST(Utf8Console, LineInputKeepsEveryCharacterAndErasesByCharacter) {
  platform::Headless machine;
  machine.Install();
  struct Case {
    const char* what;
    std::string typed;  // terminal bytes
    std::string line;
    std::string shown;  // the window's first row after Enter
  };
  // Some literals are split after \x7F because a hex escape takes in every hex digit that follows,
  // and the c or b would become part of it.
  const Case cases[] = {
      {"Cyrillic, Greek and kana are kept", "три σ かな\r", "три σ かな", "три σ かな  "},
      {"Backspace takes a wide character's two cells", "ab\xE6\x97\xA5\x7F" "c\r", "abc", "abc         "},
      {"Backspace takes a character with its mark", "ax\xCC\x81\x7F" "b\r", "ab", "ab          "},
      // The echo shows the keys as they came (e and the acute composed,
      // as code page 437 has it); the line is NFC.
      {"a decomposed letter comes back in NFC", "e\xCC\x81\xCC\xA3\r", "ẹ́", "\xC3\xA9\xCC\xA3           "},
      {"Ctrl-A erases the line", "日本\x01" "ok\r", "ok", "ok          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console::SetFullWindow();
    console::ClearWindow();
    console::SetWindow(1, 3, 12, 5);
    machine.TypeTerminalBytes(c.typed);
    const std::string line(console::ReadLineUtf8());
    console::SetFullWindow();
    // Normalizing the expected line makes the form in which this source spells its accents
    // irrelevant. For e, acute and dot below, NFC puts the dot first and composes it with the e,
    // leaving the acute as a mark.
    EXPECT_EQ(line, unicode::Normalize(c.line));
    EXPECT_EQ(Text(1, 3, 12), c.shown);
  }
}

TEST(Utf8Console, AWideCharacterWrappedToTheNextRowIsErasedWithItsGap) {
  platform::Headless machine;
  machine.Install();
  console::SetWindow(1, 3, 5, 5);
  // The first four letters leave one cell on row 3, so 日 goes to row 4. Backspace has to return to
  // the empty fifth cell, not to the start of row 4, for the e to land right after the d.
  machine.TypeTerminalBytes("abcd\xE6\x97\xA5\x7F" "e\r");
  EXPECT_EQ(console::ReadLineUtf8(), "abcde");
  console::SetFullWindow();
  EXPECT_EQ(Text(1, 3, 5), "abcde");
  EXPECT_EQ(Text(1, 4, 5), "     ");
}

TEST(Utf8Console, CtrlDAndCtrlFRecallThePreviousLineByCharacter) {
  platform::Headless machine;
  machine.Install();
  console::SetWindow(1, 3, 40, 5);
  machine.TypeTerminalBytes("日x\xCC\x81本語\r");
  EXPECT_EQ(console::ReadLineUtf8(), "日x\xCC\x81本語");
  // Every line read becomes the next one to recall, so this full recall also restores the line
  // that the two Ctrl-D below draw on.
  machine.TypeTerminalBytes("\x04\x06\r");  // one character, then the rest
  EXPECT_EQ(console::ReadLineUtf8(), "日x\xCC\x81本語");
  machine.TypeTerminalBytes("\x04\x04\r");  // Ctrl-D twice: 日, then x with its mark
  EXPECT_EQ(console::ReadLineUtf8(), "日x\xCC\x81");
  console::SetFullWindow();
  // The three lines fill rows 3, 4 and 5, and the Enter on row 5 scrolls the window, which moves
  // the last line to row 4.
  EXPECT_EQ(Text(1, 4, 4), "日x\xCC\x81 ") << "the last line, scrolled up by its Enter";
}

TEST(Utf8Console, BothLineInputsRecallTheLastLineOfEither) {
  platform::Headless machine;
  machine.Install();
  console::SetWindow(1, 3, 40, 5);
  machine.Type("caf\x82\r");  // code page 437
  EXPECT_EQ(console::ReadLine(), "caf\x82");
  // Ctrl-F brings back a line typed as code page 437 bytes, and the UTF-8 input must return its
  // \x82 as é in UTF-8.
  machine.Type("\x06\r");
  EXPECT_EQ(console::ReadLineUtf8(), "café");
  machine.TypeTerminalBytes("дa\xC3\xA9\r");
  EXPECT_EQ(console::ReadLineUtf8(), "дaé");
  machine.Type("\x06\r");
  EXPECT_EQ(console::ReadLine(), "a\x82") << "what code page 437 lacks was never typed there";
}

TEST(Utf8Console, TheLineHoldsAtMost126Characters) {
  platform::Headless machine;
  machine.Install();
  console::SetWindow(1, 1, 80, 10);
  // Four characters too many are typed and dropped, yet the Enter after them still ends the line.
  // The 126 kept take 252 bytes, so the limit counts characters.
  machine.TypeTerminalBytes(Repeat("я", 130) + "\r");
  EXPECT_EQ(console::ReadLineUtf8(), Repeat("я", 126));
}

TEST(Utf8Console, OtherKeyReadersNeverSeeCharactersBeyondCodePage437) {
  platform::Headless machine;
  machine.Install();
  // The letter is passed over without a trace: the first key ReadKey reports is the Enter, which
  // also leaves the queue empty for the next step.
  machine.TypeTerminalBytes("я\r");
  EXPECT_EQ(console::ReadKey(), 13);
  machine.TypeTerminalBytes("я\xC3\xA9\r");
  EXPECT_EQ(console::ReadLine(), "\x82") << "the code page 437 line input drops what it lacks";
}

// ------------------------------------------------------------- judging --
class Utf8Play : public Utf8Quiz {};

TEST_F(Utf8Play, AnswersAreComparedInNfcWithUnicodeCaseFolding) {
  struct Case {
    const char* what;
    std::string stored, typed;
    int capitals;
    bool right;
  };
  // Folding applies only with Capitals on, but NFC applies either way, as the two é rows with
  // capitals 0 show. Folding does not strip marks: ё and е remain different letters.
  const Case cases[] = {
      {"Cyrillic as stored", "три", "три", 1, true},
      {"Я = я with Capitals on", "Яблоко", "яБЛОКО", 1, true},
      {"case counts with Capitals off", "Яблоко", "яблоко", 0, false},
      {"Σ = σ = ς", "ΣΟΦΟΣ", "σοφος", 1, true},
      {"final sigma", "σοφος", "σοφοσ", 1, true},
      {"Ä = ä", "Äpfel", "äpfel", 1, true},
      {"decomposed é typed, precomposed stored", "caf\xC3\xA9", "cafe\xCC\x81", 0, true},
      {"precomposed typed, decomposed stored", "cafe\xCC\x81", "caf\xC3\xA9", 0, true},
      {"Vietnamese", "Tiếng Việt", "TIẾNG VIỆT", 1, true},
      {"kana and kanji", "ひらがな漢字", "ひらがな漢字", 1, true},
      {"a different letter", "пес", "пёс", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the test and not for each case, so each pass resets the state and the
    // machine itself. The options have to be set after the reset.
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    QuizOptions.capitalsOn = static_cast<std::uint8_t>(c.capitals);
    QuizOptions.soundOn = 0;
    LoadUtf8("Wörter", "Frage\r\n" + c.stored + "\r\n", 1);
    machine.TypeTerminalBytes(c.typed + "\r");
    lastKey = 13;
    QuizSession.newGame = 1;
    // PlayQuiz goes on after judging, and running out of keys is what stops it, with the verdict
    // still on the screen. The result is ignored because either ending will do.
    RunUntilKeysRunOut([] { PlayQuiz(); });
    // Both verdicts are nine cells wide, so " Correct " carries a space on each side.
    EXPECT_EQ(Text(34, 23, 9), c.right ? " Correct " : "Incorrect");
  }
}

TEST_F(Utf8Play, TheDescriptionIsCentredByItsCells) {
  QuizOptions.soundOn = 0;
  // These three characters are nine bytes and six cells. Half of six taken from column 39 gives
  // column 36; halving the bytes or the characters would start the text elsewhere.
  LoadUtf8("日本語", "q\r\na\r\n", 1);
  lastKey = 13;
  QuizSession.newGame = 1;
  RunUntilKeysRunOut([] { PlayQuiz(); });
  EXPECT_EQ(Text(36, 1, 6), "日本語") << "six cells from column 39 - 3";
}

// ---------------------------------------------------- the quiz browser --
TEST_F(Utf8Quiz, TheBrowserShowsEachQuizInItsEncodingIn40Cells) {
  WriteHostFile(HostPath("RU.VLX"), kMark + "Русские слова\r\n0\r\n");
  WriteHostFile(HostPath("JA.VLX"), kMark + Repeat("語", 25) + "\r\n0\r\n");
  WriteHostFile(HostPath("OLD.VLX"), "Fran\x87" "ais\r\n0\r\n");
  ScanQuizDirectory();
  ASSERT_EQ(QuizFileList.entryCount, 3);
  // Entries count from 1 and come in name order, JA, OLD, RU, not in the order the files were
  // written. Nothing clears row 1 between calls, so a short description passes only if it covers
  // the one before it.
  auto shown = [](int k) {
    console::GotoXY(1, 1);
    console::WriteText(QuizFileList.descriptions[k],
                       QuizFileList.encodings[k] == QuizEncoding::kUtf8);
    // One cell more than the 40 allowed is read, to show that nothing spills over. The 25 kanji
    // would need 50 cells, so 20 of them remain.
    return Text(1, 1, 41);
  };
  EXPECT_EQ(shown(1), Repeat("語", 20) + " ") << "JA: the 20 characters that fit";
  EXPECT_EQ(shown(2), "Français" + std::string(33, ' ')) << "OLD, code page 437";
  EXPECT_EQ(shown(3), "Русские слова" + std::string(28, ' '));
}

// ------------------------------------------------------ editing the file --
TEST_F(Utf8Quiz, DeletingKeepsTheMarkAndTheOtherPairs) {
  LoadUtf8("Слова", "один\r\none\r\nдва\r\ntwo\r\n", 2);
  deleteEnabled = 1;
  QuizSession.currentQuestion = 1;
  // All keys are queued before the screen starts. Nothing here catches KeysExhausted, so Esc has
  // to end ViewQuestions or the test fails.
  machine.Type(kEnter);
  machine.Type("y");
  machine.Type(kEsc);
  ViewQuestions();
  // Comparing the whole file also checks the count line, which must drop from 2 to 1.
  EXPECT_EQ(FileBytes("RUSSIAN.VLX"), kMark + "Слова\r\n1\r\nдва\r\ntwo\r\n");
}

TEST_F(Utf8Quiz, AddingACyrillicPairMakesACodePage437QuizUtf8) {
  // The bytes \x87 and \x82 are ç and é in code page 437 and must be rewritten as UTF-8 with the
  // rest. The \x1A and what follows it have to stay behind the added pair.
  LoadQuiz("GENERAL", "Fran\x87" "ais\r\n2\r\nch\x82ri\r\ndear\r\nQ2\r\nA2\r\n\x1A" "tail");
  machine.Type(kEnter);  // Add Questions
  machine.TypeTerminalBytes("дом\r");
  machine.TypeTerminalBytes("house\r");
  machine.Type(kEsc);
  ShowEditMenu();
  EXPECT_EQ(FileBytes("GENERAL.VLX"),
            kMark + "Français\r\n3\r\nchéri\r\ndear\r\nQ2\r\nA2\r\nдом\r\nhouse\r\n\x1A" "tail");
  // The quiz in memory has to change along with the file, or its description would still be held
  // as code page 437 bytes.
  EXPECT_EQ(QuizSession.encoding, QuizEncoding::kUtf8);
  EXPECT_EQ(QuizSession.description, "Français");
}

TEST_F(Utf8Quiz, AddingWhatCodePage437HasKeepsTheQuizCodePage437) {
  LoadQuiz("GENERAL", "Numbers\r\n1\r\nQ1\r\nA1\r\n");
  machine.Type(kEnter);
  machine.TypeTerminalBytes("caf\xC3\xA9\r");
  // U+0301 alone has no form in code page 437. The quiz can keep its encoding only because the
  // mark is composed with the e before that is decided.
  machine.TypeTerminalBytes("e\xCC\x81t\xC3\xA9\r");
  machine.Type(kEsc);
  ShowEditMenu();
  EXPECT_EQ(FileBytes("GENERAL.VLX"), "Numbers\r\n2\r\nQ1\r\nA1\r\ncaf\x82\r\n\x82t\x82\r\n");
}

TEST_F(Utf8Quiz, AddingToAUtf8QuizKeepsItUtf8) {
  LoadUtf8("Ελληνικά", "ένα\r\none\r\n", 1);
  machine.Type(kEnter);
  machine.TypeTerminalBytes("δύο\r");
  machine.TypeTerminalBytes("two\r");
  machine.Type(kEsc);
  ShowEditMenu();
  EXPECT_EQ(FileBytes("RUSSIAN.VLX"), kMark + "Ελληνικά\r\n2\r\nένα\r\none\r\nδύο\r\ntwo\r\n");
}

TEST_F(Utf8Quiz, ANewQuizBecomesUtf8AtTheFirstCharacterCodePage437Lacks) {
  struct Case {
    const char* what;
    std::string description, question;
    std::string bytes;
  };
  // In the first case the description is already entered when the question calls for UTF-8, so its
  // é has to be converted afterwards. The last case must end without a mark and with é as the
  // single byte \x82.
  const Case cases[] = {
      {"a Cyrillic question after a plain description", "Caf\xC3\xA9 words", "кот",
       kMark + "Café words\r\n2\r\nкот\r\ncat\r\nsecond\r\nzwei\r\n"},
      {"a Cyrillic description", "Слова", "first",
       kMark + "Слова\r\n2\r\nfirst\r\ncat\r\nsecond\r\nzwei\r\n"},
      {"nothing beyond code page 437", "Caf\xC3\xA9 words", "first",
       "Caf\x82 words\r\n2\r\nfirst\r\ncat\r\nsecond\r\nzwei\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new name for each case, NEWQ1 to NEWQ3, keeps it from meeting the file of an earlier one.
    const std::string name = "NEWQ" + std::to_string(++n);
    machine.Type(name + "\r");
    machine.TypeTerminalBytes(c.description + "\r");
    machine.TypeTerminalBytes(c.question + "\r");
    machine.Type("cat\r");
    // After a pair, the space goes on to another one and Esc ends the entry.
    machine.Type(" ");
    machine.Type("second\r");
    machine.Type("zwei\r");
    machine.Type(kEsc);
    CreateNewQuiz();
    EXPECT_EQ(FileBytes(name + ".VLX"), c.bytes);
    // LoadQuizFile takes no name, so it relies on the session CreateNewQuiz leaves behind. Loading
    // shows that the written file reads back with both pairs counted.
    ASSERT_TRUE(LoadQuizFile());
    EXPECT_EQ(QuizSession.questionCount, 2);
  }
}

}  // namespace
