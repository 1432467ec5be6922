// Test controls of the dialogs: a responder answers file dialogs and message
// boxes in place of a user, and a test that asks has every request recorded.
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

#include "win32/dialog_requests.h"
#include "win32/seams.h"

namespace win32test {

using win32::FileDialogAnswer;
using win32::FileDialogRequest;
using win32::FileDialogResponder;
// An empty function restores the default (terminal, else cancel).
using win32::seams::set_file_dialog_responder;

using win32::MessageBoxRequest;

// Answers IDOK, IDCANCEL, IDYES, IDNO, ... or 0 for a box that failed.
using win32::MessageBoxResponder;
using win32::seams::set_message_box_responder;

// The button that Enter presses in a box of that style.
using win32::message_box_default_answer;

// The folder browser (SHBrowseForFolderA and W). Rectangles are in the dialog's
// client coordinates, as the browser's callback left them.
using win32::DialogRect;
using win32::FolderBrowserAnswer;
using win32::FolderBrowserRequest;
using win32::FolderBrowserResponder;
using win32::seams::set_folder_browser_responder;
// Whether the stand-in dialog has its tree view (it has, unless a test
// wants a dialog that keeps its own layout).
using win32::seams::set_folder_browser_tree;
// The requests of file dialogs, message boxes and folder browsers, in order,
// kept only while recording is on (it is off at start); switching it off
// drops what was kept.
using win32::seams::record_dialog_requests;
using win32::seams::folder_browser_requests;
using win32::seams::file_dialog_requests;
using win32::seams::message_box_requests;
using win32::seams::clear_dialog_requests;

// Recording for as long as it lives (a test's or a fixture's member).
class DialogRecording {
 public:
  DialogRecording() { record_dialog_requests(true); }
  ~DialogRecording() { record_dialog_requests(false); }
  DialogRecording(const DialogRecording&) = delete;
  DialogRecording& operator=(const DialogRecording&) = delete;
};

}  // namespace win32test
