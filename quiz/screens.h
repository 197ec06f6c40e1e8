// Every screen of the quiz program, each reached from the main menu.
#pragma once

// The main program and its shared operations.
int RunQuizProgram();  // start-up, the main menu loop, exit; gives the exit code
void ShowMainMenu();
void ResetSession();
void ShowNoQuizLoaded();

void BrowseQuizFiles();   // browser.cpp
void PlayQuiz();          // play.cpp
void ShowStatistics();    // statistics.cpp
void EditOptions();       // options.cpp
void ChangeQuizDirectory();  // options.cpp: the quiz directory dialog of EditOptions
void ViewQuestions();     // viewer.cpp
void CreateNewQuiz();     // new_quiz.cpp
void EditQuiz();          // edit_menu.cpp
