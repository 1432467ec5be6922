// The file selector and the message box, answered by the dialogs' responder
// or, without one, on the terminal.
#include <commdlg.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sys/FileSelector.h"
#include "sys/SimpleMessageBox.h"
#include "win32_testing.h"
#include "win32_testing_dialogs.h"

namespace {

using win32test::FileDialogAnswer;
using win32test::FileDialogRequest;

// Before each test the recorded requests are cleared. After it, both responders are removed and
// the requests are dropped, so a responder set by one test never answers dialogs in the next. The
// recording member keeps requests recorded for the whole test.
class Dialogs : public testing::Test {
 protected:
  void SetUp() override { win32test::clear_dialog_requests(); }
  void TearDown() override {
    win32test::set_file_dialog_responder(nullptr);
    win32test::set_message_box_responder(nullptr);
    win32test::clear_dialog_requests();
  }

  // The next dialogs choose these files, in turn.
  static void choose(std::string file, uint32_t filter_index = 0) {
    // The file and filter index are captured by value. Every file dialog gets this same answer
    // until choose is called again or TearDown removes the responder.
    win32test::set_file_dialog_responder([file, filter_index](const FileDialogRequest&) {
      return FileDialogAnswer{FileDialogAnswer::kChosen, file, filter_index, 0};
    });
  }

  // back() on an empty list is undefined, so call this only after a dialog was shown.
  static FileDialogRequest last_request() { return win32test::file_dialog_requests().back(); }

  win32test::DialogRecording recording;
};

TEST_F(Dialogs, NewSelector) {
  sys::FileSelector selector;
  EXPECT_EQ(selector.get_path(), "");
  EXPECT_EQ(selector.get_filter_index(), 0);
  ASSERT_EQ(selector.get_filter_list().size(), 1u);
  EXPECT_EQ(selector.get_filter_list()[0].description, "All files");
  EXPECT_EQ(selector.get_filter_list()[0].pattern, "*.*");

  choose("C:\\Any\\thing");
  EXPECT_EQ(selector.select_load(), 0);
  const FileDialogRequest request = last_request();
  EXPECT_FALSE(request.save);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].first, "All files");
  EXPECT_EQ(request.filters[0].second, "*.*");
  // The request carries the filter index one higher than the selector's, so index 0 is sent as 1.
  EXPECT_EQ(request.filter_index, 1u);
  EXPECT_EQ(request.file, "");
  EXPECT_EQ(request.initial_dir, "");
  // The flag word, the 1023-character field size and the dialog structure's size are pinned
  // exactly as this build passes them.
  EXPECT_EQ(request.flags, 0x00A0000Cu);
  EXPECT_EQ(request.max_file, 1023u);
  EXPECT_EQ(selector.get_path(), "C:\\Any\\thing") << "\"*.*\" adds no extension";
  EXPECT_EQ(sizeof(OPENFILENAMEA), 152u);
}

TEST_F(Dialogs, ProposalsFollowTheLastChoice) {
  sys::FileSelector selector;
  selector.set_filter_list({{"Preset banks", "*.pbk"}});
  selector.set_title("Save preset bank");
  choose("C:\\Banks\\mine");
  EXPECT_EQ(selector.select_save(), 0);
  // The filter's extension is added when the chosen name has none, so "mine" becomes "mine.pbk".
  EXPECT_EQ(selector.get_path(), "C:\\Banks\\mine.pbk");
  EXPECT_TRUE(last_request().save);
  EXPECT_EQ(last_request().title, "Save preset bank");

  selector.set_title("Load preset bank");
  choose("C:\\Banks\\mine.old");
  EXPECT_EQ(selector.select_load(), 0);
  const FileDialogRequest request = last_request();
  // The next dialog starts in the directory of the last path and proposes its file name,
  // "mine.pbk". A chosen name that already has an extension, ".old", is kept as it is.
  EXPECT_EQ(request.initial_dir, "C:\\Banks");
  EXPECT_EQ(request.file, "mine.pbk");
  EXPECT_EQ(request.title, "Load preset bank");
  EXPECT_EQ(selector.get_path(), "C:\\Banks\\mine.old");

  choose("C:\\my.dir\\mine");
  EXPECT_EQ(selector.select_save(), 0);
  // A dot in a directory name does not count as an extension, and a bare name without a directory
  // also gets one.
  EXPECT_EQ(selector.get_path(), "C:\\my.dir\\mine.pbk");
  choose("notes");
  EXPECT_EQ(selector.select_load(), 0);
  EXPECT_EQ(selector.get_path(), "notes.pbk");
}

TEST_F(Dialogs, FiltersAndTheirIndex) {
  sys::FileSelector selector;
  selector.set_filter_list({{"Two kinds", "*.a,*.b"}, {"Settings", "*.cfg.txt"}, {"Banks", "*.pbk"}});
  selector.set_filter_index(0);
  choose("C:\\x\\file");
  EXPECT_EQ(selector.select_save(), 0);
  // A comma-separated pattern is passed to the dialog with ';' between its parts. For "file", the
  // appended extension is the second pattern's, ".b".
  EXPECT_EQ(last_request().filters[0].second, "*.a;*.b");
  EXPECT_EQ(selector.get_path(), "C:\\x\\file.b");

  // The user leaves the second type selected: the index follows, and so does the extension.
  choose("C:\\x\\mine", 2);
  EXPECT_EQ(selector.select_save(), 0);
  // The answer's index 2 becomes the selector's index 1, so the ".cfg.txt" extension of that
  // filter is added. The request still carries 1, because it was built from index 0 before the
  // choice.
  EXPECT_EQ(selector.get_filter_index(), 1);
  EXPECT_EQ(selector.get_path(), "C:\\x\\mine.cfg.txt");
  EXPECT_EQ(last_request().filter_index, 1u);

  selector.set_filter_index(2);
  selector.set_filter_list({{"Banks", "*.pbk"}});
  // Setting a new filter list resets the index to 0, even when the list is empty.
  EXPECT_EQ(selector.get_filter_index(), 0);
  selector.set_filter_list({});
  EXPECT_EQ(selector.get_filter_index(), 0);
  selector.set_filter_index(7);
  EXPECT_EQ(selector.get_filter_index(), 7) << "stored unchanged";
  choose("C:\\x\\plain");
  EXPECT_EQ(selector.select_load(), 0);
  EXPECT_EQ(selector.get_path(), "C:\\x\\plain") << "no filter at that index: no extension";
}

TEST_F(Dialogs, CancelAndFailureChangeNothing) {
  sys::FileSelector selector;
  selector.set_path("C:\\Banks\\kept.pbk");
  selector.set_filter_list({{"Banks", "*.pbk"}});
  win32test::set_file_dialog_responder([](const FileDialogRequest&) { return FileDialogAnswer{}; });
  // A default answer cancels: the result is 1 and nothing changes. The proposed file name still
  // comes from the path set earlier.
  EXPECT_EQ(selector.select_load(), 1);
  EXPECT_EQ(selector.get_path(), "C:\\Banks\\kept.pbk");
  EXPECT_EQ(last_request().file, "kept.pbk");

  win32test::set_file_dialog_responder(
      [](const FileDialogRequest&) { return FileDialogAnswer{FileDialogAnswer::kFailed, "", 0, 0}; });
  EXPECT_EQ(selector.select_save(), -1024);
  choose("C:\\" + std::string(2000, 'x'));
  // Each failure returns -1024: a failed answer, a chosen path longer than the field, and an
  // injected error from the system call. Path and index keep their values through all three.
  EXPECT_EQ(selector.select_save(), -1024) << "a path too long for the file-name field";
  win32test::inject_failure("GetOpenFileNameA", CDERR_INITIALIZATION);
  EXPECT_EQ(selector.select_load(), -1024);
  EXPECT_EQ(selector.get_path(), "C:\\Banks\\kept.pbk");
  EXPECT_EQ(selector.get_filter_index(), 0);

  // Without a responder and without a terminal, a dialog is cancelled.
  win32test::set_file_dialog_responder(nullptr);
  // Standard input is pointed at /dev/null so the process has no terminal. The saved descriptor
  // restores it at the end.
  const int saved_stdin = dup(STDIN_FILENO);
  const int null_fd = open("/dev/null", O_RDONLY);
  dup2(null_fd, STDIN_FILENO);
  EXPECT_EQ(selector.select_load(), 1);
  // A box is written where the program runs, with the answer it took.
  sys::SimpleMessageBox box;
  testing::internal::CaptureStderr();
  // With no responder and no terminal, a box with a choice takes its second button, Cancel or No,
  // and returns 1, while an OK box returns 0. Each box is still written to standard error with the
  // answer it took in parentheses.
  EXPECT_EQ(box.show("Conflict", "x", sys::SimpleMessageBox::kOkCancel, 0), 1);
  EXPECT_EQ(box.show("Question", "x", sys::SimpleMessageBox::kYesNo, 0), 1);
  EXPECT_EQ(box.show("Error", "x", sys::SimpleMessageBox::kOk, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n[Conflict]\nx\n  (Cancel)\n\n[Question]\nx\n  (No)\n\n[Error]\nx\n  (OK)\n");
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  close(null_fd);
}

// On a terminal a box with a choice is asked; one with a single button is
// written and answered by it, reading nothing the user typed.
TEST_F(Dialogs, OnATerminalOnlyAChoiceIsAsked) {
  // A pseudo-terminal becomes standard input, and "2\n" is typed before any box is shown.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const int saved_stdin = dup(STDIN_FILENO);
  dup2(terminal, STDIN_FILENO);
  const std::string typed = "2\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  sys::SimpleMessageBox box;
  testing::internal::CaptureStderr();
  // The OK box reads nothing, so the typed 2 is left for the yes/no box and answers No, returning
  // 1. The prompt ends with "> " and no line break.
  EXPECT_EQ(box.show("Error", "Cannot load.", sys::SimpleMessageBox::kOk, 0), 0);
  EXPECT_EQ(box.show("Question", "Sure ?", sys::SimpleMessageBox::kYesNo, 0), 1) << "the typed 2 is No";
  const std::string told = testing::internal::GetCapturedStderr();
  // Standard input is restored and every descriptor closed before the captured text is compared.
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  close(terminal);
  close(master);
  EXPECT_EQ(told, "\n[Error]\nCannot load.\n  (OK)\n\n[Question]\nSure ?\n  1) Yes (Enter)  2) No\n> ");
}

TEST_F(Dialogs, MessageBoxAnswers) {
  sys::SimpleMessageBox box;
  int answer = IDYES;
  win32test::set_message_box_responder([&answer](const win32test::MessageBoxRequest&) { return answer; });
  // The box's result is the button's position: Yes and OK give 0, No gives 1. 0 and IDRETRY, which
  // are not buttons of this box, give -1.
  EXPECT_EQ(box.show("Question", "Sure ?", sys::SimpleMessageBox::kYesNo, 0), 0);
  answer = IDNO;
  EXPECT_EQ(box.show("Question", "Sure ?", sys::SimpleMessageBox::kYesNo, 0), 1);
  answer = IDOK;
  EXPECT_EQ(box.show("Error", "Cannot load.", sys::SimpleMessageBox::kOk, 0), 0);
  answer = 0;
  EXPECT_EQ(box.show("Error", "Cannot load.", sys::SimpleMessageBox::kOk, 0), -1);
  answer = IDRETRY;
  EXPECT_EQ(box.show("Error", "Cannot load.", sys::SimpleMessageBox::kOk, 0), -1);

  // Enter presses the default button.
  win32test::set_message_box_responder(
      [](const win32test::MessageBoxRequest& r) { return win32test::message_box_default_answer(r.style); });
  const std::string text = "C:\\Banks\\mine.pbk\nalready exists. Overwrite ?";
  // The last argument picks the default button: 1 selects the second, 0 or 9 the first. The
  // responder then returns whichever button is the default.
  EXPECT_EQ(box.show("Conflict", text, sys::SimpleMessageBox::kOkCancel, 1), 1);
  EXPECT_EQ(box.show("Conflict", text, sys::SimpleMessageBox::kOkCancel, 0), 0);
  EXPECT_EQ(box.show("Conflict", text, sys::SimpleMessageBox::kOkCancel, 9), 0) << "another value leaves the first";
  const auto requests = win32test::message_box_requests();
  // Five boxes before this point plus three Conflict boxes make eight requests. Index 5 is the
  // first Conflict box, the one shown with default 1.
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests[5].title, "Conflict");
  EXPECT_EQ(requests[5].text, text);
  // Every style carries MB_SETFOREGROUND. The second button adds MB_DEFBUTTON2, and a first-button
  // default adds no default flag.
  EXPECT_EQ(requests[5].style, static_cast<uint32_t>(MB_OKCANCEL | MB_DEFBUTTON2 | MB_SETFOREGROUND));
  EXPECT_EQ(requests[0].style, static_cast<uint32_t>(MB_YESNO | MB_SETFOREGROUND));

  win32test::inject_failure("MessageBoxA", 0);
  // A failing MessageBoxA call makes show return -1.
  EXPECT_EQ(box.show("Error", "x", sys::SimpleMessageBox::kOk, 0), -1);
}

// Requests are kept only while a test records them, and switching off
// drops them.
TEST(DialogRecording, OnlyWhileATestAsks) {
  // This test is outside the fixture, so it has no recording member: nothing is kept until the
  // scoped DialogRecording exists, and its requests are dropped when it goes.
  sys::SimpleMessageBox box;
  win32test::set_message_box_responder([](const win32test::MessageBoxRequest&) { return IDOK; });
  box.show("Before", "x", sys::SimpleMessageBox::kOk, 0);
  EXPECT_TRUE(win32test::message_box_requests().empty());
  {
    win32test::DialogRecording recording;
    box.show("During", "x", sys::SimpleMessageBox::kOk, 0);
    ASSERT_EQ(win32test::message_box_requests().size(), 1u);
    EXPECT_EQ(win32test::message_box_requests()[0].title, "During");
  }
  EXPECT_TRUE(win32test::message_box_requests().empty());
  box.show("After", "x", sys::SimpleMessageBox::kOk, 0);
  EXPECT_TRUE(win32test::message_box_requests().empty());
  win32test::set_message_box_responder(nullptr);
}

}  // namespace
