// The real scripts with a DECLARE.JS that names a missing resource, or one
// that does not compile, built into harnesses of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "install_test_util.h"
#include "win32_testing_dialogs.h"

namespace {

namespace fs = std::filesystem;
using install_test::read_file;
using pinst_test::drive_c;

// Runs bootstrap.js; a non-null return is a failure text and goes to the console as an error.
const char* kRun = "var f = nuv.execute_js('rsrc://bootstrap.js'); if (f !== null) nuv.console.error(f);";

struct Outcome {
  std::vector<std::string> boxes;  // "title: message"
};

// Drives the installer through welcome, accept, next and quit, and returns the text of every
// message box raised.
Outcome run_installer(pinst_test::FakeGui& gui) {
  Outcome outcome;
  // The responder may be called from the GUI thread while a box is up, so pushes are serialized.
  std::mutex mutex;
  win32test::set_message_box_responder([&](const win32test::MessageBoxRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    outcome.boxes.push_back(request.title + ": " + request.text);
    // Answers as a user pressing the box's default button would.
    return win32test::message_box_default_answer(request.style);
  });
  {
    // The session ends inside this block, before the responder is cleared, so boxes raised while
    // it shuts down are still recorded.
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    session.click_when_waiting("click_zone", "0 0 500 350");
    session.click_when_waiting("button", "rsrc://nuv.accept");
    session.click_when_waiting("button", "rsrc://nuv.next");
    session.click_when_waiting("button", "rsrc://nuv.quit");
    EXPECT_TRUE(session.run_script([&] { nuv::pinst::V8Wrapper::use_instance().run(kRun); }));
  }
  win32test::set_message_box_responder({});
  return outcome;
}

#ifdef PINST_DECLARE_CASE_missing
// Built only into the harness whose DECLARE.JS names a missing resource.
TEST(DeclareVariants, AMissingResourceFailsItsFileOnly) {
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  const Outcome outcome = run_installer(gui);
  const fs::path docs = drive_c() / "Program Files" / "Tarvel" / "Velbrin VST2";
  EXPECT_FALSE(read_file(docs / "readme.txt").empty());
  EXPECT_FALSE(fs::exists(docs / "gone.pbk"));
  EXPECT_TRUE(fs::exists(drive_c() / "Program Files" / "Velbrin_vstwin_x64.so"));
  // The missing resource is logged, while the other files (readme, plug-in) are still installed.
  EXPECT_TRUE(log.has("resource common\\gone - Id_none not found"));
  EXPECT_EQ(outcome.boxes,
            (std::vector<std::string>{"Installation failed: Please contact the support (Installation failed)"}));
  // No quit button: the run ended at the failure box instead of the last page.
  EXPECT_FALSE(gui.find("button", "rsrc://nuv.quit"));
}
#endif

#ifdef PINST_DECLARE_CASE_bad
// Built only into the harness whose DECLARE.JS does not compile.
TEST(DeclareVariants, ADeclarationThatDoesNotCompileStopsBeforeAnyPage) {
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  const Outcome outcome = run_installer(gui);
  ASSERT_EQ(outcome.boxes.size(), 1u);
  // rfind with position 0 is a prefix test.
  EXPECT_EQ(outcome.boxes[0].rfind("An internal error occured: ", 0), 0u) << outcome.boxes[0];
  EXPECT_TRUE(log.has_part("failed executing rsrc://declare.js"));
  EXPECT_FALSE(gui.find("scroll_image", "rsrc://nuv.license"));
  EXPECT_FALSE(fs::exists(drive_c() / "Program Files" / "Tarvel"));
}
#endif

}  // namespace
