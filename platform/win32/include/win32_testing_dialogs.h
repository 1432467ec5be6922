// Test controls of the dialogs: a responder answers file dialogs and message
// boxes in place of a user, and every request is recorded.
//
//   win32test::set_file_dialog_responder([](const win32test::FileDialogRequest& r) {
//     return win32test::FileDialogAnswer{win32test::FileDialogAnswer::kChosen, "C:\\Banks\\mine"};
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace win32test {

struct FileDialogRequest {
  bool save = false;  // GetSaveFileNameA, else GetOpenFileNameA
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
  enum Kind { kChosen, kCancelled, kFailed };
  Kind kind = kCancelled;
  std::string file;          // kChosen: the full path
  uint32_t filter_index = 0; // kChosen: the filter the user left selected, 1-based; 0 keeps the record's
  uint32_t error = 0;        // kFailed: what CommDlgExtendedError answers (0 means CDERR_DIALOGFAILURE)
};

using FileDialogResponder = std::function<FileDialogAnswer(const FileDialogRequest&)>;
// An empty function restores the default (terminal, else cancel).
void set_file_dialog_responder(FileDialogResponder responder);

struct MessageBoxRequest {
  std::string title;
  std::string text;
  uint32_t style = 0;
  bool has_owner = false;
};

// Answers IDOK, IDCANCEL, IDYES, IDNO, ... or 0 for a box that failed.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
void set_message_box_responder(MessageBoxResponder responder);

// The button that Enter presses in a box of that style.
int message_box_default_answer(uint32_t style);

std::vector<FileDialogRequest> file_dialog_requests();
std::vector<MessageBoxRequest> message_box_requests();
void clear_dialog_requests();

}  // namespace win32test
