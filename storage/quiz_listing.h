// The quiz directory's listing, as the browser shows it and the companion's
// `list` reports it: the directory's .VLX files in the search's order, at
// most kMaxListedFiles of them.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/dos_files.h"

// The browser's list holds no more files.
constexpr int kMaxListedFiles = 297;

struct QuizListing {
  int listed = 0;        // files handed to `each`
  int searchResult = 0;  // 3 path not found, 18 no more files, 0 when the list is full
                         // and more files are left out
};

// Runs `each` for every listed file of `directory` (a DOS path, no trailing
// backslash) while the search holds it, so `each` may open it.
QuizListing ListQuizFiles(std::string_view directory,
                          const std::function<void(const dos::SearchRec&)>& each);

// The quiz of `directory`'s listing that `name` names: its name as listed
// ("GENERAL.VLX"), in any case, the extension optional ("general"). The
// listed name, or "" when the listing holds none of that name; its place
// in the listing (1 for the first) in `position`, and the number of files
// listed in `listed`.
std::string FindListedQuiz(std::string_view directory, std::string_view name,
                           int* position = nullptr, int* listed = nullptr);

// A listing of that many files fills the list: the browser shows its
// "too many files" box, whether or not more files were left out.
constexpr bool ListingIsFull(int listed) { return listed >= kMaxListedFiles; }
