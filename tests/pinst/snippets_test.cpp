// The script interface: snippets run through V8Wrapper::run on a script
// thread, against the real Engine, GUI run loop and fake widgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Engine.h"
#include "V8Wrapper.h"
#include "fake_gui.h"
#include "pinst_test_util.h"
#include "win32_testing_dialogs.h"

namespace {

using nuv::pinst::Engine;
using Strings = std::vector<std::string>;

// One case of the table below: the name labels the failure trace, the script runs through
// V8Wrapper::run, and the "V8: " lines it logs must equal logged exactly, in order and in count,
// so an empty list means the script logs nothing at all; check, when set, runs after the script
// while the engine still exists.
struct Snippet {
  const char* name;
  std::string script;
  Strings logged;  // the script's "V8: " lines, in order
  // Further checks after the run (null: none).
  std::function<void(Engine&, pinst_test::FakeGui&, pinst_test::LogCapture&)> check = {};
};

// The calls recorded for one widget.
Strings calls_of(pinst_test::FakeGui& gui, int id) {
  // Returns the calls of the first record with that id, or an empty list when no widget with that
  // id was ever recorded.
  for (const auto& record : gui.records())
    if (record->id == id) return record->calls;
  return {};
}

// False both for a widget that was not deleted and for an id never recorded, so a false result
// alone does not prove the widget exists.
bool deleted(pinst_test::FakeGui& gui, int id) {
  for (const auto& record : gui.records())
    if (record->id == id) return record->deleted;
  return false;
}

// Makes one window and five images. The window takes id 1, as the first snippet's log shows, so
// the images are ids 2 to 6. The closing synchronize creates them before any release runs.
const char* kSixImages =
    "nuv.gui.create_window({width: 10, height: 10});"
    "for (var i = 0; i < 5; ++i) nuv.gui.create_image({path: 'rsrc://i' + i, x: 0, y: 0});"
    "nuv.gui.synchronize();";

// The program-files folder expected both from the expanded registry default and from the 32-bit
// path query.
std::string program_files() { return "C:\\Program Files"; }

// Each snippet gets a fresh FakeGui, GuiSession, LogCapture and Engine, so ids restart at 1 and no
// log or variable leaks into the next case; only the folder-browser responder spans the whole
// test.
TEST(ScriptInterface, Snippets) {
  // Makes C:\Chosen exist as a folder holding a file, so check_dir_path answers true for the
  // folder and false for x.txt.
  pinst_test::write_file(pinst_test::drive_c() / "Chosen" / "x.txt", "x");
  // Only the title "choose" gets a chosen folder; any other title gets the default answer, which
  // the "cancel" snippet expects to come back as {"error":1}.
  win32test::set_folder_browser_responder([](const win32test::FolderBrowserRequest& request) {
    win32test::FolderBrowserAnswer answer;
    if (request.title == "choose") {
      answer.kind = win32test::FolderBrowserAnswer::kChosen;
      answer.folder = "C:\\Chosen";
    }
    return answer;
  });

  const std::vector<Snippet> snippets = {
      {"create_window: the title defaults to empty",
       "nuv.console.log(String(nuv.gui.create_window({width: 500, height: 350})));",
       {"V8: 1"},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) {
         // No title was passed, so the window's record has an empty key and its only call is
         // set_size.
         ASSERT_EQ(gui.records().size(), 1u);
         EXPECT_EQ(gui.records()[0]->key, "");
         EXPECT_EQ(gui.records()[0]->calls, Strings{"set_size 500 350"});
       }},
      {"create_window: a width given as a string makes nothing",
       "nuv.console.log(String(nuv.gui.create_window({width: '500', height: 350})));"
       "nuv.console.log(String(nuv.gui.create_window({height: 350})));"
       "nuv.console.log(String(nuv.gui.create_window({width: 1, height: 2}, 3)));"
       "nuv.console.log(String(nuv.gui.create_window({width: 1, height: 2, title: 4})));",
       {"V8: undefined", "V8: undefined", "V8: undefined", "V8: undefined"},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) { EXPECT_TRUE(gui.records().empty()); }},
      {"numbers are truncated to 32 bits",
       "nuv.gui.create_window({title: 'T', width: 4294967297, height: -4294967295});",
       {},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) {
         // Both values wrap modulo 2^32: 4294967297 is 2^32 + 1, giving 1, and -4294967295 is
         // -(2^32 - 1), giving 1 as well.
         EXPECT_EQ(calls_of(gui, 1), Strings{"set_size 1 1"});
       }},
      {"release of a number", std::string(kSixImages) + "nuv.gui.release(5); nuv.gui.synchronize();",
       {},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) {
         // Id 5 is the fourth image. Image 4 must survive, so only the named widget is released.
         EXPECT_TRUE(deleted(gui, 5));
         EXPECT_FALSE(deleted(gui, 4));
       }},
      {"release of an array holding the number", std::string(kSixImages) + "nuv.gui.release([5]); nuv.gui.synchronize();",
       {},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) {
         EXPECT_TRUE(deleted(gui, 5));
         EXPECT_FALSE(deleted(gui, 4));
       }},
      {"release skips what is not a number",
       std::string(kSixImages) + "nuv.gui.release([5, 'x', 6]); nuv.gui.release('4'); nuv.gui.synchronize();",
       {},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) {
         // The string 'x' inside the array is skipped while 5 and 6 are still released. The bare
         // string '4' releases nothing, so image 4 stays.
         EXPECT_TRUE(deleted(gui, 5));
         EXPECT_TRUE(deleted(gui, 6));
         EXPECT_FALSE(deleted(gui, 4));
       }},
      {"set_focus_chain links the last to the first",
       "nuv.gui.create_window({width: 10, height: 10});"
       "var f = {path: 'rsrc://field', x: 0, y: 0, width: 9, height: 9};"
       "var font = {name: 'Cousine', size: 12};"
       "var a = nuv.gui.create_text_input({x: 1, y: 1, width: 5, height: 5, sprung: f, font: font});"
       "var b = nuv.gui.create_text_input({x: 1, y: 1, width: 5, height: 5, sprung: f, font: font});"
       "var c = nuv.gui.create_text_input({x: 1, y: 1, width: 5, height: 5, sprung: f, font: font});"
       "nuv.gui.set_focus_chain([a, 'skipped', b, c], 'ignored');"
       "nuv.gui.synchronize();",
       {},
       [](Engine&, pinst_test::FakeGui& gui, pinst_test::LogCapture&) {
         // The three inputs are ids 2, 3 and 4. 'skipped' is dropped from the chain and the second
         // argument is ignored. The last input links back to the first, making a ring: 2 to 3, 3
         // to 4, 4 to 2.
         EXPECT_EQ(calls_of(gui, 2).back(), "set_next_focus 3");
         EXPECT_EQ(calls_of(gui, 3).back(), "set_next_focus 4");
         EXPECT_EQ(calls_of(gui, 4).back(), "set_next_focus 2");
       }},
      {"get_platform takes no argument",
       "nuv.console.log(String(nuv.sys.get_platform()));"
       "nuv.console.log(String(nuv.sys.get_platform(1)));",
       {"V8: windows", "V8: undefined"}},
      {"execute_js of a number loads nothing",
       "nuv.console.log(String(nuv.execute_js(5)));"
       "nuv.console.log(String(nuv.execute_js()));",
       {"V8: null", "V8: undefined"}},
      {"rsrc://script.js runs the resource SCRIPT.JS in the same global object",
       "nuv.console.log(String(nuv.execute_js('rsrc://script.js')));"
       "nuv.console.log(String(from_script_resource));",
       {"V8: script resource ran", "V8: null", "V8: 7"}},
      {"a missing file:// script fails with its log lines",
       "nuv.console.log(String(nuv.execute_js('file://C:/missing.js')));",
       {"V8: failed executing file://C:/missing.js"},
       [](Engine&, pinst_test::FakeGui&, pinst_test::LogCapture& log) {
         EXPECT_TRUE(log.has("resource 'file://C:/missing.js' not found"));
         EXPECT_TRUE(log.has("api_execute_js : error executing file://C:/missing.js"));
       }},
      {"a missing rsrc:// script gives three log lines",
       "nuv.console.log(String(nuv.execute_js('rsrc://nothing.js')));",
       {"V8: failed executing rsrc://nothing.js"},
       [](Engine&, pinst_test::FakeGui&, pinst_test::LogCapture& log) {
         EXPECT_TRUE(log.has("api_execute_js : can't find rsrc://nothing.js"));
         EXPECT_TRUE(log.has("resource 'rsrc://nothing.js' not found"));
         EXPECT_TRUE(log.has("api_execute_js : error executing rsrc://nothing.js"));
       }},
      {"directory_selector cancelled",
       "nuv.console.log(JSON.stringify(nuv.sys.directory_selector({title: 'cancel', path: 'C:\\\\'})));",
       {"V8: {\"error\":1}"}},
      {"directory_selector chosen",
       "nuv.console.log(JSON.stringify(nuv.sys.directory_selector({title: 'choose', path: 'C:\\\\'})));",
       {"V8: {\"error\":0,\"path\":\"C:\\\\Chosen\"}"}},
      {"directory_selector with a bad argument",
       "nuv.console.log(JSON.stringify(nuv.sys.directory_selector({title: 'choose'})));",
       {"V8: {\"error\":-1}"}},
      {"read_reg_key of a missing value expands its default",
       "var r = nuv.sys.win.read_reg_key({user: true, manufacturer: 'Tarvel', product: 'Velbrin', path: '',"
       " name: 'VST Install Location 64', value: '!WIN@[0x0026]!'});"
       "nuv.console.log(r.value); nuv.console.log(String(r.error < 0)); nuv.console.log(r.name);"
       "nuv.console.log(JSON.stringify(nuv.sys.win.read_reg_key({user: true})));",
       {"V8: " + program_files(), "V8: true", "V8: VST Install Location 64", "V8: {\"error\":-1}"}},
      {"write_reg_key then read it back; the machine's hive is never written",
       "var key = {user: true, manufacturer: 'Tarvel', product: 'Velbrin', path: 'Sub/Dir', name: 'Folder',"
       " value: 'C:\\\\Plugins'};"
       "nuv.console.log(String(nuv.sys.win.write_reg_key(key)));"
       "var r = nuv.sys.win.read_reg_key({user: true, manufacturer: 'Tarvel', product: 'Velbrin',"
       " path: 'Sub/Dir', name: 'Folder', value: 'none'});"
       "nuv.console.log(r.value + ' ' + r.error);"
       "key.user = false; key.name = 'Other';"
       "nuv.console.log(String(nuv.sys.win.write_reg_key(key)));",
       {"V8: true", "V8: C:\\Plugins 0", "V8: false"}},
      {"create_shortcut makes its folders",
       "nuv.console.log(String(nuv.sys.win.create_shortcut({"
       "path: '!WIN@[0x0017]!\\\\Tarvel\\\\Velbrin VST2\\\\Release notes.lnk', target: 'C:\\\\readme.txt'})));",
       {"V8: 0"},
       [](Engine&, pinst_test::FakeGui&, pinst_test::LogCapture&) {
         // The shortcut's two folders under Programs did not exist beforehand, so finding the .lnk
         // shows create_shortcut made them on the emulated drive.
         EXPECT_TRUE(std::filesystem::exists(pinst_test::drive_c() / "ProgramData" / "Microsoft" / "Windows" /
                                             "Start Menu" / "Programs" / "Tarvel" / "Velbrin VST2" /
                                             "Release notes.lnk"));
       }},
      {"install takes only an array",
       "nuv.console.log(String(nuv.inst.install('x')));"
       "nuv.console.log(String(nuv.inst.wait_completion()));",
       {"V8: undefined", "V8: undefined"}},
      {"sleep asks for whole milliseconds",
       "nuv.sys.sleep(0.0001); nuv.sys.sleep('1'); nuv.sys.sleep(1, 2);",
       {},
       [](Engine& engine, pinst_test::FakeGui&, pinst_test::LogCapture&) {
         // The engine remembers only the last sleep it was asked for, and after these three calls
         // that is 1 ms.
         EXPECT_EQ(engine.get_last_sleep_ms(), 1u);
       }},
      {"platform facts",
       "nuv.console.log(String(nuv.sys.win.is_system_64_bit()));"
       "nuv.console.log(nuv.sys.win.get_32_bit_program_files_path());"
       "nuv.console.log(String(nuv.sys.check_dir_path({path: 'C:\\\\Chosen'})));"
       "nuv.console.log(String(nuv.sys.check_dir_path({path: 'C:\\\\Chosen\\\\x.txt'})));"
       "nuv.console.log(String(nuv.sys.check_dir_path({path: ''})));",
       {"V8: true", "V8: " + program_files(), "V8: true", "V8: false", "V8: false"}},
      {"console functions take exactly one string",
       "nuv.console.warning('w'); nuv.console.log(1); nuv.console.log('a', 'b'); nuv.console.error('e');",
       {"V8: w", "V8: e"},
       [](Engine& engine, pinst_test::FakeGui&, pinst_test::LogCapture&) { EXPECT_EQ(engine.get_exit_code(), 2); }},
      {"nuv.variables is shared by every script",
       "nuv.variables.folder = 'x'; nuv.console.log(JSON.stringify(nuv.variables));",
       {"V8: {\"folder\":\"x\"}"}},
  };

  // The Engine lives in an inner block, so it is destroyed after its check and before the next
  // snippet's GUI and log go away.
  for (const Snippet& s : snippets) {
    SCOPED_TRACE(s.name);
    pinst_test::FakeGui gui;
    pinst_test::GuiSession session(gui);
    pinst_test::LogCapture log;
    // Starts at -2 so that a script that never ran cannot pass as a 0 result.
    int result = -2;
    {
      Engine engine;
      session.serve(&engine);
      // The script runs on the session's script thread while the GUI loop serves the engine. The
      // logged lines and checks are read only after the thread returns.
      ASSERT_TRUE(session.run_script([&] { result = nuv::pinst::V8Wrapper::use_instance().run(s.script); }));
      EXPECT_EQ(result, 0);
      EXPECT_EQ(log.starting_with("V8: "), s.logged);
      if (s.check) s.check(engine, gui, log);
    }
  }
  // Clears the responder so later tests see the default folder-browser answer.
  win32test::set_folder_browser_responder({});
}

TEST(ScriptInterface, SixtyFourBitProgramFilesComesFromTheEnvironment) {
  pinst_test::FakeGui gui;
  pinst_test::GuiSession session(gui);
  pinst_test::LogCapture log;
  Engine engine;
  session.serve(&engine);
  std::string with_variable;
  std::string without_variable;
  ASSERT_TRUE(session.run_script([&] {
    // With ProgramW6432 set, the 64-bit path is taken straight from it.
    setenv("ProgramW6432", "D:\\Programs", 1);
    with_variable = engine.api_sys_win_get_64_bit_program_files_path();
    unsetenv("ProgramW6432");
    // With the variable gone, the query falls back to the program-files folder.
    without_variable = engine.api_sys_win_get_64_bit_program_files_path();
  }));
  EXPECT_EQ(with_variable, "D:\\Programs");
  // Without it, the program-files folder (here, inside the emulated world).
  EXPECT_EQ(without_variable, program_files());
  // The fallback does not log a missing-variable warning.
  EXPECT_FALSE(log.has("ProgramW6432 env var not found!"));
}

}  // namespace
