// Where the answer history is, what it holds and how to stop it: the text
// that veltrix-quiz --help and the history commands' help end with.
#pragma once

namespace quiztool {

inline constexpr const char* kHistoryNote =
    "Answer history: the quiz program adds a line for every answer it judges to\n"
    "$XDG_STATE_HOME/veltrix/history.tsv (~/.local/state/veltrix/history.tsv\n"
    "when XDG_STATE_HOME is unset): the local time, the quiz file's path, the\n"
    "question number, 1 right or 0 wrong, the question, the stored answer and\n"
    "the typed answer, TAB-separated. VELTRIX_HISTORY=off in the quiz program's\n"
    "environment stops the recording; deleting the file forgets it all.\n"
    "VELTRIX_HISTORY_DIR names a folder the learner's machines share (synced, or\n"
    "on a network disk): each installation appends to history-ID.tsv there, and\n"
    "the commands read every history*.tsv of it, and history.tsv, as one.";

// Whether standard output takes UTF-8, by the locale variables (LC_ALL,
// then LC_CTYPE, then LANG, the first one set).
bool OutputIsUtf8();

}  // namespace quiztool
