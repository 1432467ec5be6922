// The folder chooser: what reaches the system's folder browser, the layout
// its callback makes, and the results, through DirectorySelector and
// through the script's request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectorySelector.h"
#include "Engine.h"
#include "V8Wrapper.h"
#include "fake_gui.h"
#include "pinst_test_util.h"
#include "win32_testing.h"
#include "win32_testing_dialogs.h"
#include <shlobj.h>

namespace {

using nuv::pinst::DirectorySelector;

// One row of the table below; `result` is what select() returns (0 chosen, 1 cancelled, -128 and
// -127 for the two failures listed) and `path_after` is what get_path() reads once select() has
// returned.
struct ChooserCase {
  const char* name;
  std::string initial;
  const char* inject;  // a function made to fail, or null
  win32test::FolderBrowserAnswer answer;
  int result;
  std::string path_after;
  std::string selection;  // what the browser was asked to select ("-": never asked)
};

// Builds an answer that picks `folder`; the table's `{}` is a default answer, which the rows treat
// as a cancel, keeping the path.
win32test::FolderBrowserAnswer chosen(const std::string& folder) {
  return {win32test::FolderBrowserAnswer::kChosen, folder};
}

TEST(FolderChooser, Results) {
  // 3 bytes of "C:\" plus 300 letters make 303 bytes, past the 260-byte display buffer, so these
  // rows show that neither the proposed nor the chosen path is cut.
  const std::string long_path = "C:\\" + std::string(300, 'a');
  const std::vector<ChooserCase> cases = {
      {"chosen", "C:\\Plugins", nullptr, chosen("C:\\Other"), 0, "C:\\Other", "C:\\Plugins"},
      {"cancelled keeps the path", "C:\\Plugins", nullptr, {}, 1, "C:\\Plugins", "C:\\Plugins"},
      // Proposed whole (its display name is cut to the buffer's 260 bytes).
      {"a path over 260 bytes is proposed whole", long_path, nullptr, {}, 1, long_path, long_path},
      {"a chosen folder over 260 bytes", "C:\\Plugins", nullptr, chosen(long_path), 0, long_path, "C:\\Plugins"},
      {"no allocator", "C:\\Plugins", "SHGetMalloc", chosen("C:\\Other"), -128, "C:\\Plugins", "-"},
      {"an item with no file-system path", "C:\\Plugins", nullptr, chosen(""), -127, "C:\\Plugins", "C:\\Plugins"},
      {"the path of the item cannot be read", "C:\\Plugins", "SHGetPathFromIDListEx", chosen("C:\\Other"), -127,
       "C:\\Plugins", "C:\\Plugins"},
  };
  win32test::DialogRecording recording;
  for (const ChooserCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so that the size check below counts only this case's browser request.
    win32test::clear_dialog_requests();
    // Captures `c` by reference; the responder is reset after the loop so that no later test calls
    // it.
    win32test::set_folder_browser_responder([&c](const win32test::FolderBrowserRequest&) { return c.answer; });
    // Injected before the selector exists; the SHGetMalloc row expects -128 and no browser request
    // at all ("-").
    if (c.inject) win32test::inject_failure(c.inject, 8);
    DirectorySelector selector;
    selector.set_title("Choose the folder");
    selector.set_path(c.initial);
    EXPECT_EQ(selector.select(), c.result);
    // Failures and cancels leave the path as it was set; only a chosen folder replaces it.
    EXPECT_EQ(selector.get_path(), c.path_after);
    const auto requests = win32test::folder_browser_requests();
    if (c.selection == "-") {
      EXPECT_TRUE(requests.empty());
    } else {
      // ASSERT rather than EXPECT, because requests[0] is read below.
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].selection, c.selection);
      // The display name is the selection cut to 260 bytes: the 303-byte path gives its first 260
      // bytes, and shorter paths come back whole.
      EXPECT_EQ(requests[0].display_name, c.selection.substr(0, 260));
      EXPECT_EQ(requests[0].title, "Choose the folder");
      // Exactly this flag, with no other bit set.
      EXPECT_EQ(requests[0].flags, static_cast<uint32_t>(BIF_RETURNONLYFSDIRS));
    }
    // Cleared each round so an injection cannot reach the next case.
    win32test::clear_injected_failures();
  }
  win32test::set_folder_browser_responder({});
}

TEST(FolderChooser, CallbackLaysTheDialogOut) {
  win32test::DialogRecording recording;
  // The default answer cancels, so both select() calls return without choosing and only the
  // recorded layout matters.
  win32test::set_folder_browser_responder([](const win32test::FolderBrowserRequest&) {
    return win32test::FolderBrowserAnswer{};
  });
  DirectorySelector with_tree;
  with_tree.set_path("C:\\");
  with_tree.select();
  // The second browser is made without a tree; it serves as the untouched baseline. The tree is
  // turned back on right after so later tests get it.
  win32test::set_folder_browser_tree(false);
  DirectorySelector without_tree;
  without_tree.select();
  win32test::set_folder_browser_tree(true);
  win32test::set_folder_browser_responder({});

  const auto requests = win32test::folder_browser_requests();
  // requests[0] is the one with a tree, and requests[1] the one without.
  ASSERT_EQ(requests.size(), 2u);
  const win32test::FolderBrowserRequest& laid_out = requests[0];
  // The help box is gone either way.
  for (const auto& r : requests) {
    EXPECT_EQ(r.style & 0x2000u, 0u);
    EXPECT_EQ(r.ex_style & static_cast<uint32_t>(WS_EX_CONTEXTHELP), 0u);
  }
  const win32test::FolderBrowserRequest& untouched = requests[1];
  // 40 wider and 30 taller than the browser's own size.
  EXPECT_EQ(laid_out.client_width, untouched.client_width + 40);
  EXPECT_EQ(laid_out.client_height, untouched.client_height + 30);
  // Cancel in the bottom-right corner, OK 10 to its left, same size, the
  // tree above them.
  const int w = laid_out.client_width;
  const int h = laid_out.client_height;
  EXPECT_EQ(laid_out.cancel.width, untouched.cancel.width);
  EXPECT_EQ(laid_out.cancel.height, untouched.cancel.height);
  // With w = 340, Cancel's right edge is at 335, and OK's right edge sits 10 left of Cancel's x.
  EXPECT_EQ(laid_out.cancel.x + laid_out.cancel.width, w - 5);
  EXPECT_EQ(laid_out.cancel.y + laid_out.cancel.height, h - 5);
  EXPECT_EQ(laid_out.ok.x + laid_out.ok.width, laid_out.cancel.x - 10);
  EXPECT_EQ(laid_out.ok.y, laid_out.cancel.y);
  EXPECT_EQ(laid_out.ok.width, laid_out.cancel.width);
  EXPECT_EQ(laid_out.ok.height, laid_out.cancel.height);
  EXPECT_EQ(laid_out.tree.x, 5);
  EXPECT_EQ(laid_out.tree.y, 5);
  // From x = 5 to w - 5, a margin of 5 on each side; its bottom ends 5 above the buttons.
  EXPECT_EQ(laid_out.tree.width, w - 10);
  EXPECT_EQ(laid_out.tree.y + laid_out.tree.height, laid_out.ok.y - 5);
  // Without a tree, the buttons stay where the browser put them.
  EXPECT_EQ(untouched.tree.width, 0);
  // Shows that the callback did not move Cancel to the 5-pixel bottom margin when there is no
  // tree.
  EXPECT_NE(untouched.cancel.y + untouched.cancel.height, untouched.client_height - 5);
}

TEST(FolderChooser, FailuresReachTheScriptAndTheLog) {
  struct Failure {
    const char* inject;
    int error;
  };
  // The same failures and codes as in the Results table, now seen from the script's side.
  for (const Failure& f : {Failure{"SHGetMalloc", -128}, Failure{"SHGetPathFromIDListEx", -127}}) {
    SCOPED_TRACE(f.inject);
    win32test::set_folder_browser_responder([](const win32test::FolderBrowserRequest&) {
      return win32test::FolderBrowserAnswer{win32test::FolderBrowserAnswer::kChosen, "C:\\Other"};
    });
    pinst_test::FakeGui gui;
    pinst_test::GuiSession session(gui);
    pinst_test::LogCapture log;
    nuv::pinst::Engine engine;
    session.serve(&engine);
    // Injected only once the session is serving, just before the script runs.
    win32test::inject_failure(f.inject, 8);
    ASSERT_TRUE(session.run_script([] {
      // In the C++ source 'C:\\\\x' becomes JS source 'C:\\x', which is the string C:\x.
      nuv::pinst::V8Wrapper::use_instance().run(
          "nuv.console.log(JSON.stringify(nuv.sys.directory_selector({title: 't', path: 'C:\\\\x'})));");
    }));
    win32test::clear_injected_failures();
    // The script gets an object holding only the error code, e.g. {"error":-128}, and it is the
    // only "V8: " line in the log.
    EXPECT_EQ(log.starting_with("V8: "), std::vector<std::string>{"V8: {\"error\":" + std::to_string(f.error) + "}"});
    EXPECT_TRUE(log.has("DirectorySelector failed with error " + std::to_string(f.error)));
  }
  win32test::set_folder_browser_responder({});
}

}  // namespace
