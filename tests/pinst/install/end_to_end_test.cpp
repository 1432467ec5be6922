// The installer's own scripts install the payload through the fake GUI, in a
// fresh emulated world that holds an older plug-in.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <sys/wait.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "install_test_util.h"
#include "link_target.h"
#include "payload_list.h"
#include "trash_entries.h"
#include "WidgetTextField.h"
#include "win32_testing_dialogs.h"

namespace {

namespace fs = std::filesystem;
using install_test::mode_of;
using install_test::read_file;
using pinst_test::drive_c;
using pinst_test::write_file;

using install_test::PayloadFile;
using install_test::resolved;

std::vector<PayloadFile> payload() { return install_test::payload(PINST_PAYLOAD_LIST); }

// The host path of a Windows path on the world's drive C:.
fs::path host_of(const std::string& windows_path) { return drive_c() / install_test::below_drive_c(windows_path); }

#ifdef VSTHOST
// Runs our host program; its exit code.
int vsthost(const std::string& arguments) {
  // Single quotes keep spaces in the host path as one word; output is discarded, so only the exit
  // code is seen.
  const std::string command = "'" VSTHOST "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // -1 when the host did not exit normally, e.g. it was killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shell_arg(const fs::path& path) { return "'" + path.string() + "'"; }
#endif

// Records the title of each message box raised while it lives, and answers each with the box's
// default.
class MessageBoxes {
 public:
  // `on_box` runs on the GUI thread while the box is up, as a user would act.
  explicit MessageBoxes(std::function<void(const std::string&)> on_box = {}) {
    // Captures `this`; the destructor resets the responder, so the object must outlive every box
    // it may see.
    win32test::set_message_box_responder([this, on_box](const win32test::MessageBoxRequest& request) {
      {
        // Only the push is locked, so `on_box` runs unlocked while the box is up and may act on
        // the GUI.
        std::lock_guard<std::mutex> lock(_mutex);
        _titles.push_back(request.title);
      }
      if (on_box) on_box(request.title);
      return win32test::message_box_default_answer(request.style);
    });
  }
  ~MessageBoxes() { win32test::set_message_box_responder({}); }
  std::vector<std::string> titles() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _titles;
  }

 private:
  std::mutex _mutex;
  std::vector<std::string> _titles;
};

// Every case starts from an empty world: one process runs them all (in any
// order), and what an earlier case installed or registered must not show.
class InstallEndToEnd : public testing::Test {
 protected:
  void SetUp() override { install_test::empty_world(); }
  void TearDown() override { install_test::empty_world(); }
};

const char* kRun = "var f = nuv.execute_js('rsrc://bootstrap.js'); if (f !== null) nuv.console.error(f);";

TEST_F(InstallEndToEnd, WelcomeAcceptNextInstallsThePayload) {
  const std::string folder = "C:\\Program Files";
  const std::vector<PayloadFile> files = payload();
  ASSERT_FALSE(files.empty());
  // An older plug-in at the target makes the install move it aside (checked in the trash below).
  write_file(host_of(folder) / "Velbrin_vstwin_x64.so", "an older plug-in");

  MessageBoxes boxes;
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  {
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    session.click_when_waiting("click_zone", "0 0 500 350");
    session.click_when_waiting("button", "rsrc://nuv.accept");
    session.click_when_waiting("button", "rsrc://nuv.next");
    session.click_when_waiting("button", "rsrc://nuv.quit");
    ASSERT_TRUE(session.run_script([&] { nuv::pinst::V8Wrapper::use_instance().run(kRun); }));
  }
  EXPECT_TRUE(boxes.titles().empty());
  EXPECT_TRUE(log.has("V8: !plugin_path!: " + folder));
  // Prints the log's V8 lines if any of them says "failed".
  EXPECT_FALSE(log.has_part("failed")) << testing::PrintToString(log.starting_with("V8"));

  size_t expected_posts = 0;
  for (const PayloadFile& f : files) {
    SCOPED_TRACE(f.rc_id);
    const fs::path target = host_of(resolved(f.pattern, folder));
    EXPECT_EQ(read_file(target), read_file(f.built));
    // Read for all; execute for the plug-in alone; no write for others.
    EXPECT_EQ(mode_of(target) & 0557, f.rc_id == "Id_17" ? 0555u : 0444u);
    EXPECT_EQ(mode_of(target) & 0022, 0u);
    // One post per started 256 KiB chunk plus one per file. E.g. 600000 bytes gives (600000 +
    // 262143) / 262144 = 3, plus 1, so 4 posts.
    expected_posts += (fs::file_size(f.built) + 262143) / 262144 + 1;
  }
  // The old plug-in is in the trash with where it came from.
  const fs::path trash = install_test::trash_folder();
  EXPECT_EQ(read_file(trash / "files" / "Velbrin_vstwin_x64.so"), "an older plug-in");
  const std::string info = read_file(trash / "info" / "Velbrin_vstwin_x64.so.trashinfo");
  // The trash info records the host path percent-encoded, and the line must end with a newline.
  const std::string origin = testsupport::percent_encoded((host_of(folder) / "Velbrin_vstwin_x64.so").string());
  EXPECT_NE(info.find("Path=" + origin + "\n"), std::string::npos) << info;

  // Progress: never backwards, one post per chunk and per file, ending at 1.
  auto bar = gui.find("progress", "rsrc://nuv.progress");
  ASSERT_TRUE(bar);
  std::vector<float> values;
  for (const std::string& call : bar->calls)
    if (call.rfind("set_value ", 0) == 0) values.push_back(std::stof(call.substr(10)));
  EXPECT_EQ(values.size(), expected_posts);
  // Each post is at least the one before it.
  for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i - 1], values[i]);
  EXPECT_EQ(bar->value, 1.0f);

  // The shortcut to the release notes, in the common programs menu.
  const std::string link = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tarvel\\Velbrin VST2\\"
                           "Release notes.lnk";
  const std::string readme = folder + "\\Tarvel\\Velbrin VST2\\readme.txt";
  EXPECT_EQ(install_test::link_target(link), readme);
  std::string built_readme;
  for (const PayloadFile& f : files)
    if (f.rc_id == "Id_11") built_readme = f.built;
  EXPECT_EQ(read_file(host_of(readme)), read_file(built_readme));

#ifdef VSTHOST
  // Hosts load the installed plug-in and its bank file as the built ones,
  // and hear the same.
  const fs::path work = fs::path(win32test::world_folder()) / "audio";
  fs::create_directories(work);
  const fs::path installed_fxb = host_of(folder + "\\Tarvel\\Velbrin VST2\\Velbrin factory presets.fxb");
  std::string built_plugin, built_fxb;
  for (const PayloadFile& f : files) {
    if (f.rc_id == "Id_17") built_plugin = f.built;
    if (f.rc_id == "Id_12") built_fxb = f.built;
  }
  const fs::path installed_plugin = host_of(folder + "\\Velbrin_vstwin_x64.so");
  // The demo is rendered through the built and the installed plug-in, and the two WAV files must
  // match byte for byte.
  ASSERT_EQ(vsthost("demo --plugin " + shell_arg(built_plugin) + " --out " + shell_arg(work / "built_demo.wav")), 0);
  ASSERT_EQ(vsthost("demo --plugin " + shell_arg(installed_plugin) + " --out " + shell_arg(work / "installed_demo.wav")), 0);
  EXPECT_EQ(read_file(work / "installed_demo.wav"), read_file(work / "built_demo.wav"));
  // Over 100000 bytes, so two empty outputs cannot pass as equal.
  EXPECT_GT(fs::file_size(work / "built_demo.wav"), 100000u);
  ASSERT_EQ(vsthost("process " + shell_arg(built_plugin) + " " + shell_arg(work / "built_demo.wav") + " " +
                    shell_arg(work / "built_bank.wav") + " --fxb " + shell_arg(built_fxb) + " --program 6"),
            0);
  ASSERT_EQ(vsthost("process " + shell_arg(installed_plugin) + " " + shell_arg(work / "built_demo.wav") + " " +
                    shell_arg(work / "installed_bank.wav") + " --fxb " + shell_arg(installed_fxb) + " --program 6"),
            0);
  EXPECT_EQ(read_file(work / "installed_bank.wav"), read_file(work / "built_bank.wav"));
  // Processing with the bank's program 6 must change the audio, so the bank comparison above is
  // not trivially met.
  EXPECT_NE(read_file(work / "installed_bank.wav"), read_file(work / "installed_demo.wav"));
#endif

  // The registry keeps the folder for the next install.
  pinst_test::FakeGui again;
  log.clear();
  install_test::run_script(again,
                           "var r = nuv.sys.win.read_reg_key({user: true, manufacturer: 'Tarvel', product: 'Velbrin',"
                           " path: '', name: 'VST Install Location 64', value: 'none'});"
                           "nuv.console.log('reg ' + r.value);");
  EXPECT_TRUE(log.has("V8: reg " + folder));
}

TEST_F(InstallEndToEnd, DecliningTheLicenceWritesNothing) {
  MessageBoxes boxes;
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  {
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    session.click_when_waiting("click_zone", "0 0 500 350");
    session.click_when_waiting("button", "rsrc://nuv.not.accept");
    ASSERT_TRUE(session.run_script([&] { nuv::pinst::V8Wrapper::use_instance().run(kRun); }));
  }
  // Declining raises exactly this one box.
  EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"You have choosen not to accept the license"}));
  EXPECT_FALSE(fs::exists(host_of("C:\\Program Files\\Tarvel")));
  // No "next" button: the run stopped at the licence.
  EXPECT_FALSE(gui.find("button", "rsrc://nuv.next"));
}

// Proposes a folder through the registry, as an earlier install left it.
void propose(const std::string& folder) {
  pinst_test::FakeGui gui;
  install_test::run_script(gui,
                           "nuv.sys.win.write_reg_key({user: true, manufacturer: 'Tarvel', product: 'Velbrin',"
                           " path: '', name: 'VST Install Location 64', value: " +
                               std::string("'") + [&] {
                                 std::string js;
                                 for (char c : folder) js += c == '\\' ? std::string("\\\\") : std::string(1, c);
                                 return js;
                               }() + "'});");
}

TEST_F(InstallEndToEnd, FolderVariants) {
  struct Case {
    const char* name;
    // An empty `proposed` writes no registry value, so the program-files folder is proposed.
    std::string proposed;   // registry value ("" none: the program-files folder)
    std::string retyped;    // typed after the first "Invalid path" ("" none)
    std::string installed;  // where the files land
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"a registry value is proposed instead", "C:\\Audio\\VST", "", "C:\\Audio\\VST", {}},
      {"a missing folder, then an existing one", "C:\\Missing", "C:\\Audio\\Ok", "C:\\Audio\\Ok", {"Invalid path"}},
      {"a folder named like a pattern", "C:\\a!plugin_path!b", "", "C:\\a!plugin_path!b", {}},
      {"a folder named like a token", "C:\\x!WIN@[0x0017]!y", "", "C:\\x!WIN@[0x0017]!y", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture empties the world once per test, so each case clears drive C and the trash
    // itself.
    fs::remove_all(drive_c());
    fs::remove_all(install_test::trash_folder());
    // Every candidate folder exists except C:\Missing, which is the one that raises "Invalid
    // path".
    for (const std::string& folder : {std::string("C:\\Audio\\VST"), std::string("C:\\Audio\\Ok"),
                                      std::string("C:\\a!plugin_path!b"), std::string("C:\\x!WIN@[0x0017]!y")})
      fs::create_directories(host_of(folder));
    if (!c.proposed.empty()) propose(c.proposed);
    pinst_test::FakeGui gui;
    // While the "Invalid path" box is up, the retyped folder goes into the text field, so the
    // second "next" click can go on.
    MessageBoxes boxes([&](const std::string& title) {
      if (title != "Invalid path") return;
      auto input = gui.find("text_input", "rsrc://nuv.text");
      if (!input) return;
      if (auto* field = dynamic_cast<nuv::pinst::WidgetTextField*>(gui.widget_of(*input))) field->set_text(c.retyped);
    });
    pinst_test::LogCapture log;
    {
      pinst_test::GuiSession session(gui);
      nuv::pinst::Engine engine;
      session.serve(&engine);
      session.click_when_waiting("click_zone", "0 0 500 350");
      session.click_when_waiting("button", "rsrc://nuv.accept");
      session.click_when_waiting("button", "rsrc://nuv.next");
      // A second "next" only in the case that retypes after the first was refused.
      if (!c.retyped.empty()) session.click_when_waiting("button", "rsrc://nuv.next");
      session.click_when_waiting("button", "rsrc://nuv.quit");
      ASSERT_TRUE(session.run_script([&] { nuv::pinst::V8Wrapper::use_instance().run(kRun); }));
    }
    EXPECT_EQ(boxes.titles(), c.boxes);
    for (const PayloadFile& f : payload()) {
      SCOPED_TRACE(f.rc_id);
      EXPECT_TRUE(read_file(host_of(resolved(f.pattern, c.installed))) == read_file(f.built));
    }
    EXPECT_TRUE(gui.find("button", "rsrc://nuv.quit"));
  }
}

TEST_F(InstallEndToEnd, ThirtyTwoBitSystemGetsOneDialogAndNothingMore) {
  MessageBoxes boxes;
  pinst_test::FakeGui gui;
  pinst_test::LogCapture log;
  {
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    session.click_when_waiting("click_zone", "0 0 500 350");
    ASSERT_TRUE(session.run_script([&] {
      // The override is defined before bootstrap.js runs, so the script sees a 32-bit system.
      nuv::pinst::V8Wrapper::use_instance().run(std::string("nuv.sys.win.is_system_64_bit = function () { return false; };") +
                                                kRun);
    }));
  }
  EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"You are installing a 64 bit plug-in on a 32 bit windows"}));
  EXPECT_FALSE(gui.find("scroll_image", "rsrc://nuv.license"));
  // Either the console line or any log line with this text passes.
  EXPECT_TRUE(log.has("V8: Installing 64 bit plug-in on a 32 bit system") ||
              log.has_part("Installing 64 bit plug-in on a 32 bit system"));
  EXPECT_FALSE(fs::exists(host_of("C:\\Program Files\\Tarvel")));
}

}  // namespace
