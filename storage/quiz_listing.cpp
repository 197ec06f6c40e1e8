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
    // The search steps on even after the last slot is filled, so the result tells a list that is
    // exactly full from one that left files out.
    listing.searchResult = dos::FindNext(search);
  }
  return listing;
}
