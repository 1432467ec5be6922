// A request-level stand-in for the installer's GUI: the widget factory makes
// fake widgets that record every setter the Engine calls and answer the
// Engine's type tests as the real widgets do, and a driver clicks a widget
// (chosen by its creation request) through Engine::signal while the script
// waits in nuv.gui.wait_signal. Everything runs on the GUI thread of a real
// GUI run loop, so the request protocol is the program's own.
//
//   pinst_test::FakeGui gui;                           // installs the factory
//   pinst_test::GuiSession session;                    // GUI loop on this thread
//   gui.click_when_waiting("button", "rsrc://nuv.accept");
//   session.run_script([&](nuv::pinst::Engine& engine) { ... }, engine);
//   EXPECT_EQ(gui.journal(), (std::vector<std::string>{"1 create window Title", ...}));
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine.h"
#include "WidgetFactory.h"
#include "hang_limit.h"
#include "nuv/task/Observer.h"

namespace nuv::task {
class Event;
}

namespace pinst_test {

// What one fake widget went through; kept after the widget is deleted.
struct FakeRecord {
  int id = 0;
  std::string kind;   // "window", "image", "click_zone", "scroll_image", "button", "flip_flop",
                      // "text_input", "text_label", "progress"
  std::string key;    // what the script named it by: the title or the (sprung) path
  std::vector<std::string> calls;  // setter calls, "set_position 10 20"
  bool shown = false;
  bool deleted = false;
  std::string text;   // a text input's current text
  float value = -1.0f;  // a progress bar's last value
  int get_text_calls = 0;
};

class FakeGui : public nuv::pinst::WidgetFactory {
 public:
  // Installs itself as the process's widget factory (the previous one comes
  // back when it goes).
  FakeGui();
  ~FakeGui() override;
  FakeGui(const FakeGui&) = delete;
  FakeGui& operator=(const FakeGui&) = delete;

  nuv::pinst::WidgetWindow* create_window(const std::string& title) override;
  nuv::pinst::WidgetImage* create_image() override;
  nuv::pinst::WidgetClickZone* create_click_zone() override;
  nuv::pinst::WidgetScrollImage* create_scroll_image() override;
  nuv::pinst::WidgetButton* create_button() override;
  nuv::pinst::WidgetFlipFlop* create_flip_flop() override;
  nuv::pinst::WidgetTextField* create_text_input() override;
  nuv::pinst::WidgetLabel* create_text_label() override;
  nuv::pinst::WidgetProgress* create_progress() override;

  // GUI thread (or after the run): every widget event in order, as
  // "<id> <call> <arguments>" ("3 show", "3 delete", "2 set_state 1").
  const std::vector<std::string>& journal() const { return _journal; }
  // The records in creation order.
  const std::vector<std::shared_ptr<FakeRecord>>& records() const { return _records; }
  std::shared_ptr<FakeRecord> find(const std::string& kind, const std::string& key) const;
  // The live widget of that record, or null once deleted.
  nuv::pinst::WidgetBase* widget_of(const FakeRecord& record) const;

  // Called by each fake widget.
  void note(FakeRecord& record, const std::string& call);
  void adopt(nuv::pinst::WidgetBase* widget, const std::shared_ptr<FakeRecord>& record);
  void forget(nuv::pinst::WidgetBase* widget);
  // Called on each fake text input's get_text.
  std::function<void()> on_get_text;

 private:
  nuv::pinst::WidgetFactory* _previous;
  std::vector<std::shared_ptr<FakeRecord>> _records;
  std::vector<std::pair<nuv::pinst::WidgetBase*, FakeRecord*>> _live;
  std::vector<std::string> _journal;
};

// The GUI side of a test: the GUI run loop registered for the calling
// (main) thread, a driver that acts for the user at the end of each pass,
// and a watchdog that ends a loop left running.
class GuiSession {
 public:
  // The watchdog only detects a hang (hang_limit.h).
  static constexpr double kHangSeconds = testsupport::kHangSeconds;

  explicit GuiSession(FakeGui& gui, double watchdog_seconds = kHangSeconds);
  // Without fakes (the real widgets): no clicks by kind and key, no texts.
  explicit GuiSession(double watchdog_seconds);
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

  // Queues a click on the widget made by the creation request of that kind
  // and key (title or path); it is delivered through Engine::signal the
  // first time the script waits in wait_signal after the widget exists.
  void click_when_waiting(const std::string& kind, const std::string& key);
  // Types into a text input, applied at the end of the next pass.
  void set_text_when_made(const std::string& key, const std::string& text);
  // Runs `f` once, on the GUI thread, at the end of every pass until it
  // answers true.
  void at_pass_end(std::function<bool()> f);

  // The Engine the driver serves (none: the Application's current one).
  void serve(nuv::pinst::Engine* engine) { _engine = engine; }

  // Runs the GUI loop on this thread while `script` runs on a thread of its
  // own, and stops the loop when it returns. False when the watchdog had to
  // end the loop.
  bool run_script(const std::function<void()>& script);
  // Runs the whole application (Application::run) on this thread; its
  // exit code. The watchdog's end makes it -1.
  int run_application();
  // Runs the loop until stop_loop (or the watchdog).
  bool run_loop();
  // From any thread: ends the loop at its next pass.
  void stop_loop();
  bool watchdog_fired() const;
  // The limit of the next runs.
  void set_watchdog_seconds(double seconds) { _watchdog_seconds = seconds; }

 private:
  struct Watchdog;
  int on_end();
  int on_stop(nuv::task::Event& event);
  nuv::pinst::Engine* engine() const;

  FakeGui* _gui;
  double _watchdog_seconds;
  nuv::pinst::Engine* _engine = nullptr;
  nuv::task::Observer _driver{"pinst_test.Driver"};
  struct Click {
    std::string kind;
    std::string key;
  };
  // The queues are filled from any thread and served on the GUI thread.
  std::recursive_mutex _mutex;
  std::deque<Click> _clicks;
  std::vector<std::pair<std::string, std::string>> _texts;
  std::vector<std::function<bool()>> _pass_end;
  std::unique_ptr<Watchdog> _watchdog;
  bool _watchdog_fired = false;
};

}  // namespace pinst_test
