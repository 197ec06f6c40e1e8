// Every screen of the quiz program, each reached from the main menu.
#pragma once
#include <string_view>

// The heading of every screen but the main menu's; play's has a small "by".
constexpr const char* kScreenTitle = "TEV QUIZ - By Ivo Dorran";
constexpr const char* kPlayScreenTitle = "TEV QUIZ - by Ivo Dorran";

// The main program and its shared operations.
int RunQuizProgram();  // start-up, the main menu loop, exit; gives the exit code
// Exit's last step: SaveSettings, then the console given back clean; gives
// the number of files not written (UnwrittenFiles).
int SaveSettingsAndLeave();
void ShowMainMenu();
void ResetSession();
void ShowNoQuizLoaded();
// A file of the quiz could not be written: a box with what was kept, in one
// or two lines, and a key to go on. Shared by the editor's screens.
void ShowFileFailure(std::string_view title, std::string_view message,
                     std::string_view secondLine = {});

void BrowseQuizFiles();   // browser.cpp
void PlayQuiz();          // play.cpp
void ShowStatistics();    // statistics.cpp
void EditOptions();       // options.cpp
void ChangeQuizDirectory();  // options.cpp: the quiz directory dialog of EditOptions
void ViewQuestions();     // viewer.cpp
void DeleteCurrentQuestion();
void CreateNewQuiz();     // new_quiz.cpp
void DrawQuestionEntry();  // new_quiz.cpp: where a new question and answer are typed
void ShowQuizFull();       // new_quiz.cpp: no quiz takes more questions
void EditQuiz();          // edit_menu.cpp
