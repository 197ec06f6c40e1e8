// The quiz file browser's list: rebuilt from the quiz directory on every
// visit; only the highlighted position carries over to the next visit.
#pragma once
#include <cstdint>

#include "storage/quiz_format.h"
#include "storage/quiz_listing.h"
#include "toolkit/bounded_text.h"

struct QuizFileListRecord {
  BoundedText<12> fileNames[kMaxListedFiles + 1];     // 1-based, padded to 12
  BoundedText<kDescriptionBytes> descriptions[kMaxListedFiles + 1];  // 1-based, padded to 40
  QuizEncoding encodings[kMaxListedFiles + 1] = {};                   // each file's own
  std::int16_t entryCount = 0;
  std::int16_t listCursor = 0;  // the highlighted entry; 0 at program start
};
extern QuizFileListRecord QuizFileList;

// The directory search's result code after the last scan (3 path not
// found, 18 no more files, 0 when the scan stopped at a full list).
extern int scanResult;

void ScanQuizDirectory();
void DrawFileList();
void ShowTooManyFiles();
