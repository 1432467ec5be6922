// The install as a program of its own, for kill tests: the real scripts run
// by the Engine with the fake GUI (welcome, accept, Next on the proposed
// folder, quit) in the world VELBRIN_WORLD names. Exit code 0 when the end
// page was reached.
#include <mutex>
#include <string>

#include "Engine.h"
#include "V8Wrapper.h"
#include "fake_gui.h"
#include "win32_testing_dialogs.h"

int main() {
  bool dialog = false;
  std::mutex mutex;
  win32test::set_message_box_responder([&](const win32test::MessageBoxRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    dialog = true;
    return win32test::message_box_default_answer(request.style);
  });
  pinst_test::FakeGui gui;
  bool finished = false;
  {
    pinst_test::GuiSession session(gui);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    session.click_when_waiting("click_zone", "0 0 500 350");
    session.click_when_waiting("button", "rsrc://nuv.accept");
    session.click_when_waiting("button", "rsrc://nuv.next");
    session.click_when_waiting("button", "rsrc://nuv.quit");
    finished = session.run_script([&] {
      nuv::pinst::V8Wrapper::use_instance().run(
          "var f = nuv.execute_js('rsrc://bootstrap.js'); if (f !== null) nuv.console.error(f);");
    });
  }
  const bool ended = gui.find("button", "rsrc://nuv.quit") != nullptr;
  return finished && ended && !dialog ? 0 : 1;
}
