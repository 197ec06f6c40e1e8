// The list command: the quizzes the program's browser would show in a
// directory, in its order and under its names, one line each.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/files/dos_files.h"
#include "platform/text_convert.h"
#include "platform/unicode_text.h"
#include "quiztool/commands.h"
#include "quiztool/quiz_directory.h"
#include "quiztool/terminal_text.h"
#include "storage/quiz_listing.h"
#include "storage/quizfile.h"
#include "storage/settings.h"
#include "toolkit/bounded_text.h"

namespace quiztool {

namespace {

// A name or a description as text for a terminal: the program's code page
// 437 in UTF-8, with TABs and line breaks as blanks so that a listing line
// stays one line of four fields. Other control bytes show as the PC's
// glyphs, as on the program's screen, and never reach the terminal as
// controls.
std::string ShownText(std::string_view cp437Text) {
  std::string out;
  for (char c : cp437Text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t' || b == '\n' || b == '\r') {
      out += ' ';
    } else if (b < 0x20) {
      cp437::AppendUtf8(out, cp437::ToUnicode(b));
    } else {
      textconv::Cp437ToUtf8(std::string_view(&c, 1), out);
    }
  }
  return out;
}

// A UTF-8 quiz's description the same way; the C1 controls (U+0080 to
// U+009F), which a terminal may act on, show as "?".
std::string ShownUtf8Text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = unicode::Next(text, i);
    if (ch == '\t' || ch == '\n' || ch == '\r')
      out += ' ';
    else if (ch < 0x20)
      cp437::AppendUtf8(out, cp437::ToUnicode(static_cast<std::uint8_t>(ch)));
    else if (ch >= 0x7F && ch < 0xA0)
      out += '?';
    else
      cp437::AppendUtf8(out, ch);
  }
  return out;
}

void List(const std::string& directoryArgument, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  std::string directory;
  std::string shown = directoryArgument;
  if (directoryArgument.empty()) {
    directory = QuizDirectoryFromOptions();
    if (dos::HostPathOf(directory, shown) != dos::kOk) {
      diagnostics.Error(directory, QuizDirectoryProblem(directory));
      return;
    }
  } else {
    directory = DosPathOfHostDirectory(directoryArgument);
    if (directory.empty()) {
      diagnostics.Error(shown, "cannot tell where it is: the working directory is gone");
      return;
    }
  }

  const QuizListing listing = ListQuizFiles(directory, [&](const dos::SearchRec& search) {
    const std::string name = search.name;

    // The head of the file as the browser and a load read it.
    BoundedText<kDescriptionBytes> description;
    QuizEncoding encoding = QuizEncoding::kCp437;
    std::int16_t count = 0;
    dos::TextFile file;
    dos::Assign(file, directory + "\\" + name);
    if (dos::OpenForReading(file) == dos::kOk) {
      encoding = ReadQuizDescription(file, description);
      count = ReadNumber16(file);
      dos::Close(file);
    }
    std::string hostPath;
    dos::HostPathOf(directory + "\\" + name, hostPath);

    context.out << ShownText(name) << '\t' << count << '\t'
                << (encoding == QuizEncoding::kUtf8 ? ShownUtf8Text(description.view())
                                                    : ShownText(description.view()))
                << '\t' << TerminalSafe(hostPath) << '\n';
  });
  const int rc = listing.searchResult;
  if (listing.listed == 0 && (rc == dos::kPathNotFound || rc == dos::kInvalidDrive)) {
    // The options' quiz directory not there yet: the installer makes it.
    diagnostics.Error(shown, directoryArgument.empty()
                                 ? std::string("the quiz directory does not exist yet: ") +
                                       kFirstRunAdvice
                                 : std::string("no such directory"));
    return;
  }
  if (rc == dos::kOk) {
    diagnostics.Warning(shown, "the program lists only the first " + std::to_string(kMaxListedFiles) +
                                   " quiz files of a directory; the others are left out here too");
  } else if (ListingIsFull(listing.listed)) {
    // Exactly a full list: the program still shows its box before the list.
    diagnostics.Warning(shown, "the program shows \"There are too many files to list\" before a list of " +
                                   std::to_string(kMaxListedFiles) + " quiz files; all of them are listed here");
  }
}

}  // namespace

void RegisterList(CLI::App& app, CommandContext& context) {
  auto directory = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "list", "List the quizzes the program's browser shows in a directory");
  command->add_option("DIRECTORY", *directory,
                      "The directory (a host path); default: the quiz directory of the "
                      "program's options");
  command->footer(
      "One line per quiz, in the browser's order, four fields separated by TABs: the\n"
      "name the program shows (an alias for a long host name), the count as the\n"
      "program reads it, the description, and the file's host path.");
  command->callback([&context, directory] {
    List(*directory, context);
    if (context.diagnostics.ExitStatus() != kExitOk) context.exitCode = kExitProblem;
  });
}

}  // namespace quiztool
