// The request protocol between a script thread and the GUI thread, through
// the real Engine and GUI run loop, with the fake widgets recording what the
// GUI side does.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Engine.h"
#include "fake_gui.h"
#include "nuv/task/RunLoopGui.h"
#include "pinst_test_util.h"

namespace {

using nuv::pinst::Engine;
using Strings = std::vector<std::string>;

// One scenario of the protocol: the script's returned strings must equal answers, and the events
// the fake widgets record must equal journal once the deletes that come from destroying the Engine
// are trimmed off its end.
struct ProtocolCase {
  const char* name;
  // Runs on the script thread; answers what the requests returned.
  std::function<Strings(Engine&, pinst_test::GuiSession&)> script;
  Strings answers;
  // Each entry is the widget identifier, then the action and its arguments, in the order the GUI
  // side applied them.
  Strings journal;
};

// Turns identifiers and integer results into strings so they can be compared with the answers of a
// case.
std::string str(int value) { return std::to_string(value); }

TEST(EngineProtocol, RequestsAgainstTheFakeGui) {
  // Each case gets a fresh FakeGui, session and Engine, so in every case identifiers restart at 1.
  const std::vector<ProtocolCase> cases = {
      {"identifiers start at 1, setters in request order",
       [](Engine& e, pinst_test::GuiSession&) {
         // The window takes identifier 1 and the button 2; each create is journaled before its
         // setters, for example set_size 500 350 for the window.
         return Strings{str(e.api_gui_create_window("Setup", 500, 350)),
                        str(e.api_gui_create_button("rsrc://nuv.ok", 10, 20))};
       },
       {"1", "2"},
       {"1 create window", "1 set_size 500 350", "2 create button in 1", "2 load_skins rsrc://nuv.ok",
        "2 set_position 10 20"}},
      {"a second window becomes the current one",
       [](Engine& e, pinst_test::GuiSession&) {
         e.api_gui_create_window("first", 10, 10);
         e.api_gui_create_image("rsrc://a", 1, 2);
         // From here on, widgets are created in window 3, so the click zone is journaled as
         // created in 3, not in 1.
         e.api_gui_create_window("second", 20, 20);
         e.api_gui_create_click_zone(1, 2, 3, 4);
         return Strings{};
       },
       {},
       {"1 create window", "1 set_size 10 10", "2 create image in 1", "2 set_image rsrc://a", "2 set_position 1 2",
        "3 create window", "3 set_size 20 20", "4 create click_zone in 3", "4 set_bounds 1 2 3 4"}},
      {"show and delete are applied in order at synchronize",
       [](Engine& e, pinst_test::GuiSession&) {
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_create_text_label(1, 2, 3, 4, "Hello", "Cousine", 12);
         // Show events are journaled only at a synchronize, after all creation setters; the
         // releases that follow are journaled as deletes at the next synchronize, in release
         // order: 2, then 1.
         e.api_gui_synchronize();
         e.api_gui_release(2);
         e.api_gui_release(1);
         e.api_gui_synchronize();
         return Strings{};
       },
       {},
       {"1 create window", "1 set_size 10 10", "2 create text_label in 1", "2 set_font Cousine 12",
        "2 set_bounds 1 2 3 4", "2 set_text Hello", "1 show", "2 show", "2 delete", "1 delete"}},
      {"a release before any synchronisation deletes without showing",
       [](Engine& e, pinst_test::GuiSession&) {
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_release(1);
         e.api_gui_synchronize();
         return Strings{};
       },
       {},
       {"1 create window", "1 set_size 10 10", "1 delete"}},
      {"a double release deletes once",
       [](Engine& e, pinst_test::GuiSession&) {
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_synchronize();
         e.api_gui_release(1);
         // The repeated release and the later one after the delete add nothing, so the journal
         // holds a single delete.
         e.api_gui_release(1);
         e.api_gui_synchronize();
         e.api_gui_release(1);
         e.api_gui_synchronize();
         return Strings{};
       },
       {},
       {"1 create window", "1 set_size 10 10", "1 show", "1 delete"}},
      {"get_text answers only for a text input",
       [](Engine& e, pinst_test::GuiSession&) {
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_create_text_label(0, 0, 5, 5, "label text", "Cousine", 12);
         e.api_gui_create_button("rsrc://b", 0, 0);
         e.api_gui_create_text_input("rsrc://field", 1, 2, 3, 4, 5, 6, 7, 8, "Cousine", 11);
         // The text reaches input 4, but the set_text on label 2 is not journaled; get_text then
         // answers empty for the label, the button and the unknown identifier 77.
         e.api_gui_set_text(4, "C:\\Plugins");
         e.api_gui_set_text(2, "not for a label");
         return Strings{e.api_gui_get_text(2), e.api_gui_get_text(3), e.api_gui_get_text(77),
                        e.api_gui_get_text(4)};
       },
       {"", "", "", "C:\\Plugins"},
       {"1 create window", "1 set_size 10 10", "2 create text_label in 1", "2 set_font Cousine 12",
        "2 set_bounds 0 0 5 5", "2 set_text label text", "3 create button in 1", "3 load_skins rsrc://b",
        "3 set_position 0 0", "4 create text_input in 1", "4 set_appearance rsrc://field 1 2 3 4 Cousine 11",
        "4 set_bounds 5 6 7 8", "4 set_text C:\\Plugins"}},
      {"set requests reach only their widget class",
       [](Engine& e, pinst_test::GuiSession&) {
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_create_button("rsrc://b", 0, 0);
         e.api_gui_create_flip_flop("rsrc://f", 0, 0);
         e.api_gui_create_image("rsrc://i", 0, 0);
         // Only the calls on the matching class are journaled: the flip flop on 3 and the image on
         // 4. The calls on button 2, stop_glowing on an image and set_next_focus add nothing.
         e.api_gui_set_flip_flop(2, true);
         e.api_gui_set_flip_flop(3, true);
         e.api_gui_set_image(2, "rsrc://x");
         e.api_gui_set_image(4, "rsrc://y");
         e.api_gui_progress_stop_glowing(4);
         e.api_gui_set_next_focus(2, 3);
         return Strings{str(e.req_authorize())};
       },
       {"0"},
       {"1 create window", "1 set_size 10 10", "2 create button in 1", "2 load_skins rsrc://b",
        "2 set_position 0 0", "3 create flip_flop in 1", "3 load_skins rsrc://f", "3 set_position 0 0",
        "4 create image in 1", "4 set_image rsrc://i", "4 set_position 0 0", "3 set_state 1",
        "4 set_image rsrc://y"}},
      {"a click while nobody waits is lost",
       [](Engine& e, pinst_test::GuiSession& session) {
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_create_button("rsrc://early", 0, 0);
         e.api_gui_create_button("rsrc://late", 0, 0);
         // Lets the script thread wait until the GUI side has sent the early click, so that click
         // arrives while nobody waits on a signal.
         std::promise<void> lost;
         session.at_pass_end([&e, &lost] {
           // Nothing waits yet: this click goes nowhere.
           e.signal(*e.find_widget(2));
           lost.set_value();
           return true;
         });
         lost.get_future().wait();
         // The click on the late button comes once the script waits, so wait_signal answers 3 and
         // the lost click on 2 never shows up.
         session.click_when_waiting("button", "rsrc://late");
         return Strings{str(e.api_gui_wait_signal())};
       },
       {"3"},
       {"1 create window", "1 set_size 10 10", "2 create button in 1", "2 load_skins rsrc://early",
        "2 set_position 0 0", "3 create button in 1", "3 load_skins rsrc://late", "3 set_position 0 0"}},
      {"progress before any bar is ignored, then reaches the last bar",
       [](Engine& e, pinst_test::GuiSession&) {
         // No progress bar exists yet, so nothing is journaled. The later value reaches bar 2 as
         // set_value 0.250.
         e.notify_progress(0.5f);
         e.api_gui_create_window("w", 10, 10);
         e.api_gui_create_progress("rsrc://bar", 1, 2, 3, 4, 5, 6, 7, 8);
         e.notify_progress(0.25f);
         e.api_gui_progress_stop_glowing(2);
         e.api_gui_synchronize();
         return Strings{};
       },
       {},
       {"1 create window", "1 set_size 10 10", "2 create progress in 1", "2 set_skin rsrc://bar 1 2 3 4",
        "2 set_bounds 5 6 7 8", "2 set_value 0.250", "2 stop_glowing", "1 show", "2 show"}},
  };

  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    pinst_test::FakeGui gui;
    pinst_test::GuiSession session(gui);
    Strings answers;
    {
      // Scoped so the Engine is destroyed, deleting the widgets still alive, before answers and
      // the journal are read.
      Engine engine;
      session.serve(&engine);
      // The script runs on the script thread while the session serves the Engine's requests; the
      // case stops if run_script does not succeed.
      ASSERT_TRUE(session.run_script([&] { answers = c.script(engine, session); }));
    }
    EXPECT_EQ(answers, c.answers);
    // Widgets never released are deleted with the Engine; the protocol's own
    // events come before that.
    Strings journal = gui.journal();
    // Drops trailing deletes the case does not list. In the first case, window 1 and button 2 are
    // never released, so both deletes from the Engine's destruction are removed.
    while (!journal.empty() && journal.back().ends_with(" delete") &&
           std::find(c.journal.begin(), c.journal.end(), journal.back()) == c.journal.end()) {
      journal.pop_back();
    }
    EXPECT_EQ(journal, c.journal);
  }
}

TEST(EngineProtocol, LoadUrl) {
  // An empty file and a file with content on the test drive; load_url answers -1 for the empty
  // one.
  pinst_test::write_file(pinst_test::drive_c() / "empty.bin", "");
  pinst_test::write_file(pinst_test::drive_c() / "data.bin", "file bytes");
  const std::string resource = "bytes of a resource\n";
  struct UrlCase {
    const char* url;
    int result;
    std::string bytes;
  };
  const std::vector<UrlCase> cases = {
      {"rsrc://loadme.bin", 0, resource},
      {"rsrc://LOADME.BIN", 0, resource},
      {"rsrc://LoadMe.Bin", 0, resource},
      {"rsrc://missing.bin", -1, ""},
      {"file://C:/data.bin", 0, "file bytes"},
      {"file://C:/empty.bin", -1, ""},
      {"file://C:/nothing-here.bin", -1, ""},
      {"C:/data.bin", -1, ""},
      {"loadme.bin", -1, ""},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    std::vector<char> data;
    EXPECT_EQ(Engine::load_url(data, c.url), c.result);
    // The bytes are checked only when loading succeeds; after a failure the buffer's content is
    // not checked.
    if (c.result == 0) {
      EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes);
    }
  }
}

}  // namespace
