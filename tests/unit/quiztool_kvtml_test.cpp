// veltrix-quiz import of vocabulary documents: both layouts, the whole
// text of an element, references that name no character, lessons, and
// documents of one language, on hand-made and on real documents.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::DirectoryNames;
using testing_support::QuizBytes;
using testing_support::ReadHostFile;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

// The Debian package kdeedu-kvtml-data, which the test setup installs.
const std::string kRealDocuments = "/usr/share/apps/kvtml/";

// Fills in the path for each '@' in an expected message. The search goes on behind the inserted
// path, so an '@' inside the path is not replaced again. Text without a mark, such as an empty
// message, comes back unchanged.
std::string WithPath(std::string text, const std::string& path) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += path.size())
    text.replace(at, 1, path);
  return text;
}

// A version 2 document of entries of two translations, one a line.
std::string Pairs(const std::vector<std::pair<std::string, std::string>>& pairs,
                  const std::string& extra = "") {
  std::string text = "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n<entries>\n";
  int id = 0;
  // Both texts go in unescaped, which lets a case pass markup, CDATA or references as they would
  // stand in a file. A case that wants a literal '<' has to write the reference itself.
  for (const auto& [q, a] : pairs)
    text += "<entry id=\"" + std::to_string(id++) + "\"><translation id=\"0\"><text>" + q +
            "</text></translation><translation id=\"1\"><text>" + a +
            "</text></translation></entry>\n";
  // The extra text follows the entries as a sibling element; the lesson test uses this place.
  return text + "</entries>\n" + extra + "</kvtml>\n";
}

// One import and its result. For a non-zero exitCode the quiz field is not looked at, because
// Expect then demands that no quiz exists.
struct Case {
  std::string input;
  std::vector<std::string> options;
  int exitCode;
  std::string quiz;      // the quiz written, when exitCode is 0
  std::string messages;  // standard error ("@" the input's path), -q given for exit 0
};

// Writes the case's input, imports it with -q and compares exit code, standard error and either
// the quiz or its absence. The input and output names are fixed, so cases run one after another in
// the same directory and a title-less document always gets the description OUT.
void Expect(const Case& c) {
  const std::string input = WorkPath("doc.kvtml");
  const std::string output = WorkPath("OUT.VLX");
  WriteHostFile(input, c.input);
  std::vector<std::string> args{"import", input, "-o", output, "-q"};
  // The case's options come after the fixed arguments, so they are read as additions to a complete
  // import call.
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto run = RunQuizTool(args);
  EXPECT_EQ(run.exitCode, c.exitCode) << c.input;
  EXPECT_EQ(run.err, WithPath(c.messages, input)) << c.input;
  if (c.exitCode == 0) {
    EXPECT_EQ(ReadHostFile(output), c.quiz) << c.input;
    // A later failing case expects doc.kvtml to be alone in the directory, so a quiz left by this
    // one would make it fail.
    std::remove(output.c_str());
  } else {
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{"doc.kvtml"}) << c.input;
  }
}

TEST(QuizToolKvtmlImport, BothLayoutsTheirTitlesAndTheWholeTextOfAnElement) {
  // Translation 0 is the <o> and the <t>s count from 1, so by default the French word of the first
  // case is unused, while "2,0" makes chien the question and Hund the answer. Katze has one <t>
  // only and is left out; its entry has no id here and is named by its position, 2.
  const Case cases[] = {
      // Version 1: <o> the original, the <t>s its translations, the title
      // an attribute.
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml SYSTEM \"kvoctrain.dtd\">\n"
       "<kvtml encoding=\"UTF-8\" title=\"Tiere &amp; mehr\">\n"
       "<e><o l=\"de\">Hund</o><t l=\"en\">dog</t><t l=\"fr\">chien</t></e>\n"
       "<e><o>K\xC3\xA4tzchen</o><t>kitten</t></e>\n</kvtml>\n",
       {}, 0, QuizBytes("Tiere & mehr", {{"Hund", "dog"}, {"K\x84tzchen", "kitten"}}), ""},
      {"<kvtml><e><o>Hund</o><t>dog</t><t>chien</t></e><e><o>Katze</o><t>cat</t></e></kvtml>",
       {"--columns", "2,0"}, 0, QuizBytes("OUT", {{"chien", "Hund"}}),
       "@:1: warning: entry 2 has no translation 2; it is left out\n"},
      // Every text inside the element, in order, and CDATA.
      {Pairs({{"a<sub>x</sub>b", "H<sub>2</sub>O"}, {"<![CDATA[<tag> & ]]>more", "x"}}), {}, 0,
       QuizBytes("OUT", {{"axb", "H2O"}, {"<tag> & more", "x"}}), ""},
      {Pairs({{"&#233;t&#xE9; &lt;&gt;&quot;&apos;", "ok"}}), {}, 0,
       QuizBytes("OUT", {{"\x82t\x82 <>\"'", "ok"}}), ""},
      // An '&' that begins no reference stands for itself.
      {Pairs({{"salt & pepper; more", "&"}}), {}, 0, QuizBytes("OUT", {{"salt & pepper; more", "&"}}), ""},
  };
  for (const Case& c : cases) Expect(c);
}

TEST(QuizToolKvtmlImport, WhatTheParserWouldCutOrKeepAsItStandsIsAnError) {
  // The tags before a question fill 40 columns (14 for the entry, 20 for the translation, 6 for
  // the text), so it starts at column 41 and "before" puts its reference at 47. Another 47 columns
  // of tags lie between the texts, so an answer starts at 88 plus the question's length: 89 after
  // "q", 96 after the eight characters of "&#xD800;".
  const Case cases[] = {
      {Pairs({{"before&#0;after", "x"}}), {}, 1, "",
       "@:4:47: control character U+0000 in the question (&#0;)\n"},
      {Pairs({{"q", "a&#x1;b"}}), {}, 1, "", "@:4:90: control character U+0001 in the answer\n"},
      {Pairs({{"caf&eacute;", "x"}}), {}, 1, "",
       "@:4:44: entity &eacute; is not defined (XML defines &amp; &lt; &gt; &quot; &apos;; give "
       "others as characters or &#...; references)\n"},
      // Reported once each, not byte by byte as text that is no UTF-8.
      {Pairs({{"&#xD800;", "&#x110000;"}}), {}, 1, "",
       "@:4:41: character reference &#xD800; names a UTF-16 surrogate, no character\n"
       "@:4:96: character reference &#x110000; is beyond Unicode (its last is U+10FFFF)\n"},
      {Pairs({{"a\x01" "b", "x"}}), {}, 1, "", "@:4:42: control character U+0001 in the question\n"},
  };
  for (const Case& c : cases) Expect(c);
}

TEST(QuizToolKvtmlImport, LessonsAreChosenByName) {
  // The inner container is part of the outer one: Tiere lists entry 0 itself and gets entry 2 from
  // the lesson inside it. That makes two entries, and Haus, entry 1, belongs to no lesson.
  const std::string lessons =
      "<lessons><container><name>Tiere</name><entry id=\"0\"/>"
      "<container><name>V\xC3\xB6gel</name><entry id=\"2\"/></container></container>"
      "<container><name>Leer</name></container></lessons>\n";
  const std::string document = Pairs({{"Hund", "dog"}, {"Haus", "house"}, {"Amsel", "blackbird"}}, lessons);
  // Version 1 has lessons by number: a desc gives number and name, and the m attribute of an entry
  // refers to the number. Eins is 1, so it selects the first and third entries.
  const std::string first =
      "<kvtml><lesson><desc no=\"1\">Eins</desc><desc no=\"2\">Zwei</desc></lesson>"
      "<e m=\"1\"><o>a</o><t>b</t></e><e m=\"2\"><o>c</o><t>d</t></e><e m=\"1\"><o>e</o><t>f</t></e></kvtml>";
  const Case cases[] = {
      // A lesson holds the entries of the lessons inside it.
      {document, {"--lesson", "Tiere"}, 0, QuizBytes("OUT", {{"Hund", "dog"}, {"Amsel", "blackbird"}}), ""},
      {document, {"--lesson", "V\xC3\xB6gel"}, 0, QuizBytes("OUT", {{"Amsel", "blackbird"}}), ""},
      {first, {"--lesson", "Eins"}, 0, QuizBytes("OUT", {{"a", "b"}, {"e", "f"}}), ""},
      {document, {"--lesson", "Fische"}, 1, "",
       "@: no lesson is named Fische; its lessons are Tiere (2 entries), V\xC3\xB6gel (1 entry), "
       "Leer (0 entries)\n"},
      {document, {"--lesson", "Leer"}, 1, "",
       "@: nothing to import: lesson Leer holds no entries; no quiz was written\n"},
  };
  for (const Case& c : cases) Expect(c);
  // The cases above left doc.kvtml in place. The given --format tsv outweighs its extension, and
  // tsv has no lessons, so the call is refused as a usage error.
  const auto usage = RunQuizTool({"import", WorkPath("doc.kvtml"), "--format", "tsv", "--lesson", "x",
                                  "-o", WorkPath("X.VLX")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err, "--lesson: only vocabulary documents (kvtml) have lessons\n");
}

TEST(QuizToolKvtmlImport, ADocumentOfOneLanguageNamesItsIdentifiersAndWhatWouldGivePairs) {
  // The only entry has text in 0 and 2, so the default columns 0 and 1 find nothing. The message
  // offers 0,2 and 2,0 with the pairs each would give, and the next case follows the first offer
  // to show that it works. The identifiers differ in having a locale, a name or both, which covers
  // each form of the label.
  const std::string three =
      "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"><name>Deutsch</name><locale>de"
      "</locale></identifier><identifier id=\"1\"><locale>en</locale></identifier>"
      "<identifier id=\"2\"><name>Fran\xC3\xA7" "ais</name></identifier></identifiers><entries>"
      "<entry id=\"0\"><translation id=\"0\"><text>Hund</text></translation>"
      "<translation id=\"2\"><text>chien</text></translation></entry></entries></kvtml>";
  const Case cases[] = {
      {"<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"><locale>en</locale></identifier>"
       "</identifiers><entries><entry id=\"0\"><translation id=\"0\"><text>bear</text>"
       "</translation></entry></entries></kvtml>",
       {}, 1, "",
       "@: nothing to import: no entry has text in both 0 and 1; the document has one "
       "identifier, 0 (en); a quiz needs two languages, so no --columns gives pairs; no quiz was "
       "written\n"},
      {three, {}, 1, "",
       "@: nothing to import: no entry has text in both 0 and 1; the document has 3 identifiers, "
       "0 (de, Deutsch), 1 (en), 2 (Fran\xC3\xA7" "ais); --columns 0,2 gives 1 pair, --columns 2,0 "
       "gives 1 pair; no quiz was written\n"},
      {three, {"--columns", "0,2"}, 0, QuizBytes("OUT", {{"Hund", "chien"}}), ""},
      {"<kvtml version=\"2.0\"><entries/></kvtml>", {}, 1, "",
       "@: nothing to import: the document holds no entries; no quiz was written\n"},
  };
  for (const Case& c : cases) Expect(c);
}

// Real documents of the Debian package kdeedu-kvtml-data: all of its
// version 2 documents have one language, and its version 1 documents have
// empty translations.
TEST(QuizToolKvtmlImport, RealDocumentsOfOneLanguageAreRefusedWithTheirIdentifiers) {
  // The first two documents have one identifier, so the message speaks of languages. The third has
  // two, both without locale or name, but they share no entry, and its message must say that
  // instead.
  const struct {
    std::string document;
    std::string message;
  } cases[] = {
      {"en/animals.kvtml",
       "nothing to import: no entry has text in both 0 and 1; the document has one identifier, "
       "0 (en); a quiz needs two languages, so no --columns gives pairs; no quiz was written"},
      {"de/numbers.kvtml",
       "nothing to import: no entry has text in both 0 and 1; the document has one identifier, "
       "0 (de); a quiz needs two languages, so no --columns gives pairs; no quiz was written"},
      {"nb/animals.kvtml",
       "nothing to import: no entry has text in both 0 and 1; the document has 2 identifiers, "
       "0, 1; no two of them hold text in one entry, so no --columns gives pairs; no quiz was "
       "written"},
  };
  for (const auto& c : cases) {
    const std::string path = kRealDocuments + c.document;
    // Checked first, so that a package that is not installed is reported as such and not as a
    // wrong message from the tool.
    ASSERT_NE(ReadHostFile(path), "") << path << " is missing: scripts/setup.sh test installs it";
    const auto run = RunQuizTool({"import", path, "-o", WorkPath("REAL.VLX")});
    EXPECT_EQ(run.exitCode, 1) << c.document;
    EXPECT_EQ(run.err, path + ": " + c.message + "\n") << c.document;
    // The documents are read where the package put them, so the work directory starts empty and
    // must still be empty after a refused import.
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{}) << c.document;
  }
}

// The package's German and English numbers line up entry for entry: the
// German document with the English texts added as a second translation
// is a real two-language document.
TEST(QuizToolKvtmlImport, ARealTwoLanguageDocumentImportsToItsPairs) {
  pugi::xml_document german, english;
  ASSERT_TRUE(german.load_file((kRealDocuments + "de/numbers.kvtml").c_str()));
  ASSERT_TRUE(english.load_file((kRealDocuments + "en/numbers.kvtml").c_str()));
  // Declares the second language in the identifiers; the texts themselves are added entry by entry
  // below.
  pugi::xml_node identifier = german.child("kvtml").child("identifiers").append_child("identifier");
  identifier.append_attribute("id") = "1";
  identifier.append_child("locale").text() = "en";
  const pugi::xml_node englishEntries = english.child("kvtml").child("entries");
  std::size_t entries = 0;
  for (pugi::xml_node entry : german.child("kvtml").child("entries").children("entry")) {
    // Entries are matched by id and not by position, so a different order in the English document
    // would not pair wrong words.
    const pugi::xml_node from = englishEntries.find_child_by_attribute("entry", "id",
                                                                       entry.attribute("id").value());
    ASSERT_TRUE(from) << entry.attribute("id").value();
    // append_copy makes a deep copy inside the German tree. It adds to the entry and not to the
    // list being walked, so the loop is not disturbed.
    pugi::xml_node t = entry.append_copy(from.child("translation"));
    // The copy brings its own id from the English document. It has to be 1, since the import by
    // default takes the question from 0 and the answer from 1.
    t.attribute("id") = "1";
    ++entries;
  }
  const std::string input = WorkPath("zahlen.kvtml");
  ASSERT_TRUE(german.save_file(input.c_str()));
  // Run without -q, so the closing report is part of standard error and its count can be checked
  // against the entries merged here.
  const auto run = RunQuizTool({"import", input, "-o", WorkPath("ZAHLEN.VLX")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, WorkPath("ZAHLEN.VLX") + ": " + std::to_string(entries) +
                         " pairs written from " + input + "\n");
  const std::string quiz = ReadHostFile(WorkPath("ZAHLEN.VLX"));
  // Fixes the number the loop counted, because the "35" put into the expected bytes below is
  // written out by hand.
  EXPECT_EQ(entries, 35u);
  // Compares everything before the fifth question, "vier". QuizBytes is given four pairs and so
  // writes the count 4; "Zahlen" and CR LF take bytes 0 to 7, so byte 8 is that digit, and it is
  // replaced by 35.
  EXPECT_EQ(quiz.substr(0, quiz.find("vier")),
            QuizBytes("Zahlen", {{"null", "zero"}, {"eins", "one"}, {"zwei", "two"}, {"drei", "three"}})
                .replace(8, 1, "35"));
  // Looks beyond the compared start for a word with a u-umlaut, \x81 in code page 437. The line
  // ends around it make sure that whole lines match and that the answer follows its question.
  EXPECT_NE(quiz.find("\r\nf\x81nf\r\nfive\r\n"), std::string::npos);
}

}  // namespace
