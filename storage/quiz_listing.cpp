// The quiz directory's listing.
#include "storage/quiz_listing.h"

#include <string>

// Walks a directory's .VLX files in one capped search loop; the lookup by name runs the same loop,
// so its positions agree with the listing.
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
    // Runs after the 297th file too, so a 0 left there means a 298th exists.
    listing.searchResult = dos::FindNext(search);
  }
  return listing;
}

std::string FindListedQuiz(std::string_view directory, std::string_view name, int* position,
                           int* listed) {
  std::string wanted;
  for (char c : name) wanted += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  std::string found;
  int at = 0;
  const QuizListing listing = ListQuizFiles(directory, [&](const dos::SearchRec& search) {
    ++at;
    // The first match wins; later files are still counted for `listed`.
    if (!found.empty()) return;
    const std::string& entry = search.name;
    // "general" was raised to GENERAL, 7 bytes, so GENERAL.VLX matches at 7 + 4 = 11.
    if (entry == wanted ||
        (entry.size() == wanted.size() + 4 && entry.compare(0, wanted.size(), wanted) == 0 &&
         entry.compare(wanted.size(), 4, ".VLX") == 0)) {
      found = entry;
      // Without a match the caller's `position` stays unwritten.
      if (position) *position = at;
    }
  });
  if (listed) *listed = listing.listed;
  return found;
}
