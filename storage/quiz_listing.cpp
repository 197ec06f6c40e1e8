// The quiz directory's listing.
#include "storage/quiz_listing.h"

#include <string>

QuizListing ListQuizFiles(std::string_view directory,
                          const std::function<void(const dos::SearchRec&)>& each) {
  QuizListing listing;
  dos::SearchRec search;
  std::string pattern(directory);
  pattern += "\\*.VLX";
  listing.searchResult = dos::FindFirst(pattern, 0, search);
  while (listing.searchResult == dos::kOk && listing.listed < kMaxListedFiles) {
    ++listing.listed;
    each(search);
    listing.searchResult = dos::FindNext(search);
  }
  return listing;
}

std::string FindListedQuiz(std::string_view directory, std::string_view name) {
  std::string wanted;
  for (char c : name) wanted += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  std::string found;
  ListQuizFiles(directory, [&](const dos::SearchRec& search) {
    if (!found.empty()) return;
    const std::string& listed = search.name;
    if (listed == wanted ||
        (listed.size() == wanted.size() + 4 && listed.compare(0, wanted.size(), wanted) == 0 &&
         listed.compare(wanted.size(), 4, ".VLX") == 0))
      found = listed;
  });
  return found;
}
