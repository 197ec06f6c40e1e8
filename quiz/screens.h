// Every screen of the quiz program, each reached from the main menu.
#pragma once
#include <string_view>

// The heading of every screen but the main menu's; play's has a small "by".
constexpr const char* kScreenTitle = "TEV QUIZ - By Ivo Dorran";
constexpr const char* kPlayScreenTitle = "TEV QUIZ - by Ivo Dorran";

// The main program and its shared operations.
// Start-up, the main menu loop, exit; gives the exit code. With
// `startQuiz` (a name as the browser lists it), that quiz is loaded at
// start as if chosen in the browser.
int RunQuizProgram(std::string_view startQuiz = {});
// Exit's last step: SaveSettings, then the console given back clean; gives
// the number of files not written (UnwrittenFiles).
int SaveSettingsAndLeave();
void ShowMainMenu();

// dialogs.cpp: what more than one screen shows, and the session's reset.
void ResetSession();
void ShowNoQuizLoaded();
// A file of the quiz could not be written: a box with what was kept, in one
// or two lines, and a key to go on. Shared by the editor's screens.
void ShowFileFailure(std::string_view title, std::string_view message,
                     std::string_view secondLine = {});
void DrawQuestionEntry();  // where a new question and answer are typed
void ShowQuizFull();       // no quiz takes more questions

void BrowseQuizFiles();   // browser.cpp
// A quiz as the browser lists it ("GENERAL.VLX", padded to 12 as its list
// is) loaded as Enter on its entry loads it. With its place in a listing
// of `count` files, the browser's next visit starts where Enter there
// would have left its bar.
void LoadListedQuiz(std::string_view listed, int position = 0, int count = 0);
void PlayQuiz();          // play.cpp
void ShowStatistics();    // statistics.cpp
void EditOptions();       // options.cpp
void ChangeQuizDirectory();  // options.cpp: the quiz directory dialog of EditOptions
void ViewQuestions();     // viewer.cpp
void DeleteCurrentQuestion();
void CreateNewQuiz();     // new_quiz.cpp
void EditQuiz();          // main_program.cpp: the edit menu and its viewer
// edit_menu.cpp: whether a quiz is there to edit; the edit menu once (Add
// Questions done there), giving menuChoice: 2 Delete Questions, 3 Main
// Menu; the box when no quiz was there, on the way out.
bool EditQuizStarts();
int ShowEditMenu();
void EditQuizEnds();
