// An Engine destroyed while its script still runs ends the script without a
// kill and joins its thread: a wait for a click or a reply is woken,
// JavaScript that loops is terminated, a sleep is cut short, an install is
// cancelled or refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "fake_gui.h"
#include "pinst_test_util.h"

namespace {

struct StopCase {
  const char* name;
  const char* script;
  const char* running;  // logged once the script is where the Engine must stop it
  bool armed;           // wait until the script waits for a click
};

TEST(EngineStop, DestroyedWhileTheScriptRuns) {
  const std::vector<StopCase> cases = {
      {"waiting for a click",
       "nuv.gui.create_window({width: 1, height: 1}); nuv.console.log('waiting');"
       "while (true) nuv.gui.wait_signal();",
       "V8: waiting", true},
      // The synchronisation lets the GUI thread see the log line.
      {"looping for ever", "nuv.console.log('looping'); nuv.gui.synchronize(); var n = 0; while (true) { ++n; }",
       "V8: looping", false},
      {"looping around its calls",
       "nuv.console.log('calling'); nuv.gui.synchronize();"
       "while (true) { try { nuv.sys.get_platform(); } catch (e) {} }",
       "V8: calling", false},
      {"sleeping", "nuv.console.log('sleeping'); nuv.gui.synchronize(); nuv.sys.sleep(100000);", "V8: sleeping",
       false},
      // Installs (of nothing, so that no progress floods the GUI loop) are
      // refused once the Engine goes.
      {"installing for ever",
       "nuv.console.log('installing'); nuv.gui.synchronize(); while (true) { nuv.inst.install(['none']); }",
       "V8: installing", false},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    pinst_test::write_case(c.script);
    pinst_test::FakeGui gui;
    pinst_test::GuiSession session(gui);
    pinst_test::LogCapture log;
    auto engine = std::make_unique<nuv::pinst::Engine>();
    session.serve(engine.get());
    session.at_pass_end([&] {
      if (!log.has(c.running) || (c.armed && !engine->is_signal_armed())) return false;
      session.stop_loop();
      return true;
    });
    engine->launch();
    ASSERT_TRUE(session.run_loop());
    engine->detach_observer();
    engine.reset();
    // The thread ended by itself and was joined: nothing killed it. How long
    // that took is the machine's business ("still running" is only logged
    // when a loaded machine makes the join outlast the Engine's time limit).
    EXPECT_FALSE(log.has_part("murdered"));
    EXPECT_FALSE(log.has_part("kill required"));
  }
}

}  // namespace
