// The save dialog a setting file is asked for with, s1.cfg.txt offered, as
// the tests of dialogs over a window open it.
//
//   EXPECT_FALSE(ask_to_save_setting_file(hwnd)) << "Escape cancels";
#pragma once

#include <windows.h>

#include <commdlg.h>

// Opens it over `owner` and answers what GetSaveFileNameA answers.
inline BOOL ask_to_save_setting_file(HWND owner) {
  char file[MAX_PATH] = "s1.cfg.txt";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Save Setting File";
  return GetSaveFileNameA(&ofn);
}
