// The options file and the progress file.
#pragma once

void LoadSettings();
void SaveSettings();
