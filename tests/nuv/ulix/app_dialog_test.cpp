// The application's file and folder dialogs, answered by the stand-in's
// responders: what the dialogs are asked, what comes back, and the folder
// browser's layout after its callback.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include "app_test_util.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/FileType.h"
#include "win32_testing.h"
#include "win32_testing_dialogs.h"

namespace {

using nuv::ulix::Application;

// Each test starts with no recorded dialog requests and ends with both responders removed, so a
// lambda set in one test never answers dialogs of a later one; the GuiLoop member keeps this
// thread's GUI loop registered for the fixture's lifetime.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { win32test::clear_dialog_requests(); }
  void TearDown() override {
    win32test::set_file_dialog_responder(nullptr);
    win32test::set_folder_browser_responder(nullptr);
  }
  win32test::DialogRecording recording;
  app_test::GuiLoop gui;
  Application& app = Application::use_instance();
};

TEST_F(Dialogs, OpenAndSaveAnsweredOrCancelled) {
  // The responder cancels by returning a default-constructed answer when the title is "Cancel me";
  // otherwise it chooses: a save gets the proposed name under C:\Out (e.g. "bank é.fxb" becomes
  // "C:\Out\bank é.fxb"), an open always gets the same UTF-8 path under C:\In.
  win32test::set_file_dialog_responder([](const win32test::FileDialogRequest& r) {
    win32test::FileDialogAnswer a;
    if (r.title == "Cancel me") return a;
    a.kind = win32test::FileDialogAnswer::kChosen;
    a.file = r.save ? "C:\\Out\\" + r.file : "C:\\In\\\xc3\xa9t\xc3\xa9.txt";
    return a;
  });
  // Starting from "previous" shows the chosen path replaces the old text rather than being
  // appended to it.
  std::string result = "previous";
  app.open_file(result, "C:\\In", 0, "Pick \xe2\x9c\x93", 0);
  EXPECT_EQ(result, "C:\\In\\\xc3\xa9t\xc3\xa9.txt");
  app.save_file(result, "bank \xc3\xa9.fxb", "C:\\Out", "Save", 0);
  EXPECT_EQ(result, "C:\\Out\\bank \xc3\xa9.fxb");
  // The typed open is given the cancelling title, so its empty result shows a cancel clears what
  // the save call wrote.
  app.open_file_typed(result, "C:\\In", {nuv::ulix::FileType("Banks", {"fxb"})}, "Cancel me", 0);
  EXPECT_EQ(result, "");
  // One request per call, in call order: open, save, typed open.
  const auto requests = win32test::file_dialog_requests();
  ASSERT_EQ(requests.size(), 3u);
  const auto& open = requests[0];
  // The wide dialog is used, yet the non-ASCII title is recorded byte for byte as the UTF-8 text
  // passed in.
  EXPECT_TRUE(open.wide);
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.title, "Pick \xe2\x9c\x93");
  EXPECT_EQ(open.initial_dir, "C:\\In");
  ASSERT_EQ(open.filters.size(), 1u);
  // With no file types given, open_file offers a single "All Files" filter and selects it as index
  // 1.
  EXPECT_EQ(open.filters[0], (std::pair<std::string, std::string>{"All Files", "*.*"}));
  EXPECT_EQ(open.filter_index, 1u);
  EXPECT_EQ(open.max_file, 32767u);
  EXPECT_EQ(open.file, "");
  EXPECT_EQ(open.flags, static_cast<uint32_t>(OFN_ENABLESIZING | OFN_LONGNAMES | OFN_NOCHANGEDIR | OFN_HIDEREADONLY));
  // The save request carries the proposed file name as the dialog's initial file text, which the
  // responder then appends to C:\Out.
  EXPECT_TRUE(requests[1].save);
  EXPECT_EQ(requests[1].file, "bank \xc3\xa9.fxb");
  // A dialog that fails empties the result as a cancel does.
  result = "previous";
  // Makes GetOpenFileNameW report failure, which the application must treat like a cancel.
  win32test::inject_failure("GetOpenFileNameW", 0);
  app.open_file(result, "", 0, "", 0);
  EXPECT_EQ(result, "");
}

TEST_F(Dialogs, FolderSelectedLaidOutAndCancelled) {
  // The answer is built from the selection the dialog had when it was answered, so the returned
  // "\Sub" path proves the initial folder really was selected.
  win32test::set_folder_browser_responder([](const win32test::FolderBrowserRequest& r) {
    return win32test::FolderBrowserAnswer{win32test::FolderBrowserAnswer::kChosen, r.selection + "\\Sub"};
  });
  std::string result;
  const std::string initial = "C:\\Pr\xc3\xb6gramme";
  app.select_folder(result, initial, "Where?", 0);
  EXPECT_EQ(result, initial + "\\Sub");
  const auto requests = win32test::folder_browser_requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_TRUE(r.wide);
  EXPECT_EQ(r.title, "Where?");
  // Both the display name and the selection carry the initial folder unchanged.
  EXPECT_EQ(r.display_name, initial);
  EXPECT_EQ(r.selection, initial);  // non-ASCII folders are selected too
  EXPECT_EQ(r.flags, static_cast<uint32_t>(BIF_RETURNONLYFSDIRS));
  // The callback is what selects the initial folder and re-lays the dialog out; the two checks
  // below confirm the context-help button styles are off.
  EXPECT_TRUE(r.has_callback);
  EXPECT_EQ(r.style & DS_CONTEXTHELP, 0u);
  EXPECT_EQ(r.ex_style & WS_EX_CONTEXTHELP, 0u);
  // The stand-in's dialog is 320 x 360 with 75 x 23 buttons: 40 wider and
  // 30 taller, Cancel 5 from the corner, OK 10 to its left, the tree above.
  EXPECT_EQ(r.client_width, 360);
  EXPECT_EQ(r.client_height, 390);
  EXPECT_EQ(r.cancel.x, 360 - 5 - 75);
  EXPECT_EQ(r.cancel.y, 390 - 5 - 23);
  EXPECT_EQ(r.cancel.width, 75);
  EXPECT_EQ(r.cancel.height, 23);
  // OK sits 10 left of Cancel: 360 - 5 - 75 = 280 for Cancel, 280 - 10 - 75 = 195 for OK, both on
  // row 362.
  EXPECT_EQ(r.ok.x, r.cancel.x - 10 - 75);
  EXPECT_EQ(r.ok.y, r.cancel.y);
  EXPECT_EQ(r.ok.width, 75);
  EXPECT_EQ(r.ok.height, 23);
  // The tree fills the width less two 5-pixel margins (360 - 10 = 350) and stops 5 above the
  // buttons after its 5 top margin: 362 - 10 = 352.
  EXPECT_EQ(r.tree.x, 5);
  EXPECT_EQ(r.tree.y, 5);
  EXPECT_EQ(r.tree.width, 350);
  EXPECT_EQ(r.tree.height, r.ok.y - 10);

  // Cancelled: the result is emptied; without the shell's allocator the
  // dialog does not show and the result stays.
  win32test::set_folder_browser_responder([](const win32test::FolderBrowserRequest&) {
    // A default-constructed answer is a cancel.
    return win32test::FolderBrowserAnswer{};
  });
  result = "kept";
  app.select_folder(result, initial, "Where?", 0);
  EXPECT_EQ(result, "");
  result = "kept";
  // With SHGetMalloc failing, select_folder returns before showing the dialog, so the request
  // count below stays at the two calls that did show it.
  win32test::inject_failure("SHGetMalloc", 0);
  app.select_folder(result, initial, "Where?", 0);
  EXPECT_EQ(result, "kept");
  EXPECT_EQ(win32test::folder_browser_requests().size(), 2u);
  // A dialog without its tree view keeps its own layout.
  win32test::set_folder_browser_tree(false);
  app.select_folder(result, initial, "Where?", 0);
  win32test::set_folder_browser_tree(true);
  EXPECT_EQ(win32test::folder_browser_requests().back().client_width, 320);
}

// Matching compares the whole text after the last dot, ignoring case, including non-ASCII UTF-8
// letters: "fxb" with no dot and "fxbx" both fail.
TEST(FileTypes, ExtensionsWithoutRegardToCase) {
  const nuv::ulix::FileType banks("Banks", {"fxb", "FXP"});
  EXPECT_TRUE(banks.matches("My.FXB"));
  EXPECT_TRUE(banks.matches("preset.fxp"));
  EXPECT_FALSE(banks.matches("fxb"));
  EXPECT_FALSE(banks.matches("a.fxbx"));
  const nuv::ulix::FileType accents("Accents", {"\xc3\x89T\xc3\x89"});  // ÉTÉ
  EXPECT_TRUE(accents.matches("x.\xc3\xa9t\xc3\xa9"));
  // matches_any is true when any one of the listed types matches.
  EXPECT_TRUE(nuv::ulix::FileType::matches_any({nuv::ulix::FileType("A", {"wav"}), banks}, "b.fxb"));
  app_test::LogCapture log;
  // The 0xff byte is not valid UTF-8, so lower-casing fails, exactly one message is logged and the
  // name counts as no match.
  EXPECT_FALSE(banks.matches("bad\xff.txt"));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], "Converting bad\xff.txt to lower case failed. Ignoring");
}

}  // namespace

namespace {

// Counts its calls and stops the application from inside the observer's processing, which is what
// lets run() below return; stop() must report true while the loop runs.
struct Stopper {
  int stopped = 0;
  void stop() {
    ++stopped;
    EXPECT_TRUE(nuv::ulix::Application::use_instance().stop());
  }
};

TEST(ApplicationLoop, RunsTheGuiLoopUntilStopped) {
  app_test::GuiLoop gui;
  Stopper stopper;
  nuv::task::Observer observer("test.app.stopper");
  observer.set_process_delegate(nuv::util::Delegate::bind<&Stopper::stop>(&stopper));
  gui.loop.add_observer(observer);
  // The stop event is queued before run(), so run() returns only once the delegate has processed
  // it.
  observer.post(nuv::task::take_event("test.stop"));
  nuv::ulix::Application::use_instance().run();
  EXPECT_EQ(stopper.stopped, 1);
  EXPECT_FALSE(nuv::ulix::Application::use_instance().has_service(0));
  // The observer is removed before it and the stopper go out of scope, so the loop keeps no
  // reference to them.
  gui.loop.remove_observer(observer);
}

}  // namespace
