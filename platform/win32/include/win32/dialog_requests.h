// What a file dialog, a message box or the folder browser asks, and what it
// is answered: the records the stand-in's dialogs build and a responder
// (win32/seams.h) may answer in place of a user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace win32 {

struct FileDialogRequest {
  bool save = false;  // GetSaveFileName, else GetOpenFileName
  bool wide = false;  // the W form (texts here are UTF-8 either way)
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern as the system got it
  uint32_t filter_index = 0;                                  // 1-based, as in the record
  std::string file;                                           // the proposal in the file-name buffer
  std::string initial_dir;
  uint32_t flags = 0;
  uint32_t max_file = 0;  // capacity of the file-name buffer, in characters
  bool has_owner = false;
};

struct FileDialogAnswer {
  // kChosenOnLinux: chosen as a Linux user chooses (zenity's chooser, the
  // terminal), `file` holding the Linux path; it is taken into the Windows
  // form as those answers are, or refused with a box whose OK asks again and
  // whose Cancel cancels.
  enum Kind { kChosen, kCancelled, kFailed, kChosenOnLinux };
  Kind kind = kCancelled;
  std::string file;          // kChosen: the full path
  uint32_t filter_index = 0; // kChosen: the filter the user left selected, 1-based; 0 keeps the record's
  uint32_t error = 0;        // kFailed: what CommDlgExtendedError answers (0 means CDERR_DIALOGFAILURE)
};

using FileDialogResponder = std::function<FileDialogAnswer(const FileDialogRequest&)>;

struct MessageBoxRequest {
  std::string title;
  std::string text;
  uint32_t style = 0;
  bool has_owner = false;
};

// Answers IDOK, IDCANCEL, IDYES, IDNO, ... or 0 for a box that failed.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;

// The button that Enter presses in a box of that style.
int message_box_default_answer(uint32_t style);

// The folder browser (SHBrowseForFolderA and W). Rectangles are in the dialog's
// client coordinates, as the browser's callback left them.
struct DialogRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct FolderBrowserRequest {
  std::string title;
  std::string display_name;  // the display-name buffer's text on entry
  std::string selection;     // what the callback selected (BFFM_SETSELECTIONA or W), UTF-8 for W
  bool wide = false;         // SHBrowseForFolderW
  uint32_t flags = 0;
  bool has_owner = false;
  bool has_callback = false;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int client_width = 0;
  int client_height = 0;
  DialogRect tree;
  DialogRect ok;
  DialogRect cancel;
};

struct FolderBrowserAnswer {
  enum Kind { kChosen, kCancelled, kChosenOnLinux };  // kChosenOnLinux: as for file dialogs
  Kind kind = kCancelled;
  std::string folder;  // kChosen: the folder; empty: an item with no file-system path
};

using FolderBrowserResponder = std::function<FolderBrowserAnswer(const FolderBrowserRequest&)>;

}  // namespace win32
