/*
 * Fake widgets that record what the Engine asks of them, and a session that runs the GUI run loop
 * on the calling thread and acts for the user. Each fake keeps a shared FakeRecord, registers it
 * with FakeGui through adopt, writes every setter into the journal through note, and on deletion
 * is dropped from the live list while its record stays findable. GuiSession hangs an Observer on
 * the GUI loop: at the end of each pass on_end applies queued texts, hands at most one queued
 * click to Engine::signal and runs the pass-end functions, while an event posted to that observer
 * makes on_stop stop the loop. The queues are filled from any thread under a recursive mutex, and
 * a Watchdog thread posts WM_QUIT when a run outlasts its limit.
 */
#include "fake_gui.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Application.h"
#include "WidgetButton.h"
#include "WidgetClickZone.h"
#include "WidgetFlipFlop.h"
#include "WidgetImage.h"
#include "WidgetLabel.h"
#include "WidgetProgress.h"
#include "WidgetScrollImage.h"
#include "WidgetTextField.h"
#include "WidgetWindow.h"
#include <cstdio>
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/ulix/Frame.h"
#include "nuv/task/RunLoopManager.h"

namespace pinst_test {

namespace {

// Joins the parts with one space between them, so join({"set_size", "10", "20"}) gives "set_size
// 10 20"; an empty leading part adds no separator.
std::string join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

std::string num(int value) { return std::to_string(value); }

// What every fake shares: its record and the journal it writes to.
template <class Base>
class Fake : public Base {
 public:
  // The record is made and adopted while the widget is being built, and is shared so that it
  // outlives the widget for later checks.
  template <class... Args>
  Fake(FakeGui& gui, const char* kind, Args&&... args) : Base(std::forward<Args>(args)...), _gui(gui) {
    _record = std::make_shared<FakeRecord>();
    _record->kind = kind;
    gui.adopt(this, _record);
  }
  // The deleted flag and the journal line come before forget, so from here on widget_of returns
  // null for this record.
  ~Fake() override {
    _record->deleted = true;
    _gui.note(*_record, "delete");
    _gui.forget(this);
  }
  void show() override {
    _record->shown = true;
    _gui.note(*_record, "show");
  }

 protected:
  // The id is read here rather than in the constructor, so a record's id stays 0 until build runs.
  // Widgets other than windows name the current window, as in "2 create button in 1", or "in 0"
  // when there is none.
  void build() override {
    _record->id = this->get_id();
    std::string text = std::string("create ") + _record->kind;
    // The window the widget attaches to.
    nuv::pinst::WidgetWindow* window = this->use_engine()->get_cur_window();
    if (_record->kind != "window") text += " in " + std::to_string(window ? window->get_id() : 0);
    _gui.note(*_record, text);
  }
  void call(const std::string& text) {
    _record->calls.push_back(text);
    _gui.note(*_record, text);
  }
  // Only the first key is kept, so a later setter does not change how find locates the widget.
  void set_key(const std::string& key) {
    if (_record->key.empty()) _record->key = key;
  }

  FakeGui& _gui;
  std::shared_ptr<FakeRecord> _record;
};

class FakeWindow : public Fake<nuv::pinst::WidgetWindow> {
 public:
  // A window is keyed by its title.
  FakeWindow(FakeGui& gui, const std::string& title) : Fake(gui, "window", title) { set_key(title); }
  void set_size(int width, int height) override { call(join({"set_size", num(width), num(height)})); }
};

class FakeImage : public Fake<nuv::pinst::WidgetImage> {
 public:
  explicit FakeImage(FakeGui& gui) : Fake(gui, "image") {}
  void set_image(const std::string& path) override {
    set_key(path);
    call(join({"set_image", path}));
  }
  void set_position(int x, int y) override { call(join({"set_position", num(x), num(y)})); }
};

class FakeClickZone : public Fake<nuv::pinst::WidgetClickZone> {
 public:
  explicit FakeClickZone(FakeGui& gui) : Fake(gui, "click_zone") {}
  void set_bounds(int x, int y, int width, int height) override {
    // A click zone is keyed by its bounds, for example "0 0 10 10".
    set_key(join({num(x), num(y), num(width), num(height)}));
    call(join({"set_bounds", num(x), num(y), num(width), num(height)}));
  }
};

class FakeScrollImage : public Fake<nuv::pinst::WidgetScrollImage> {
 public:
  explicit FakeScrollImage(FakeGui& gui) : Fake(gui, "scroll_image") {}
  void set_content(const std::string& path, const std::string& scroll_path, int sx, int sy, int sw,
                   int sh) override {
    set_key(path);
    call(join({"set_content", path, scroll_path, num(sx), num(sy), num(sw), num(sh)}));
  }
  void set_bounds(int x, int y, int width, int height, int sb_width) override {
    call(join({"set_bounds", num(x), num(y), num(width), num(height), num(sb_width)}));
  }
};

class FakeButton : public Fake<nuv::pinst::WidgetButton> {
 public:
  explicit FakeButton(FakeGui& gui) : Fake(gui, "button") {}
  void load_skins(const std::string& path) override {
    set_key(path);
    call(join({"load_skins", path}));
  }
  void set_position(int x, int y) override { call(join({"set_position", num(x), num(y)})); }
};

class FakeFlipFlop : public Fake<nuv::pinst::WidgetFlipFlop> {
 public:
  explicit FakeFlipFlop(FakeGui& gui) : Fake(gui, "flip_flop") {}
  void load_skins(const std::string& path) override {
    set_key(path);
    call(join({"load_skins", path}));
  }
  void set_position(int x, int y) override { call(join({"set_position", num(x), num(y)})); }
  void set_state(bool on) override { call(join({"set_state", num(on ? 1 : 0)})); }
};

class FakeTextField : public Fake<nuv::pinst::WidgetTextField> {
 public:
  explicit FakeTextField(FakeGui& gui) : Fake(gui, "text_input") {}
  void set_appearance(const std::string& path, int sx, int sy, int sw, int sh, const std::string& font,
                      int size) override {
    set_key(path);
    call(join({"set_appearance", path, num(sx), num(sy), num(sw), num(sh), font, num(size)}));
  }
  void set_bounds(int x, int y, int width, int height) override {
    call(join({"set_bounds", num(x), num(y), num(width), num(height)}));
  }
  void set_text(const std::string& text) override {
    _record->text = text;
    call(join({"set_text", text}));
  }
  // The method is const, but the counter lives in the shared record. The on_get_text hook runs
  // before the text is read, so whatever the hook changes is what gets returned.
  std::string get_text() const override {
    ++_record->get_text_calls;
    if (_gui.on_get_text) _gui.on_get_text();
    return _record->text;
  }
  nuv::ulix::Frame& get_focus_frame() override { return _focus_frame; }
  void set_next_focus(nuv::wexa::WidgetKeyboardFocusBase& next) override {
    // A focus target that is not a WidgetBase is journalled as 0.
    auto* other = dynamic_cast<nuv::pinst::WidgetBase*>(&next);
    call(join({"set_next_focus", num(other ? other->get_id() : 0)}));
  }

 private:
  nuv::ulix::Frame _focus_frame{"focus"};
};

class FakeLabel : public Fake<nuv::pinst::WidgetLabel> {
 public:
  explicit FakeLabel(FakeGui& gui) : Fake(gui, "text_label") {}
  void set_font(const std::string& font, int size) override { call(join({"set_font", font, num(size)})); }
  void set_bounds(int x, int y, int width, int height) override {
    call(join({"set_bounds", num(x), num(y), num(width), num(height)}));
  }
  void set_text(const std::string& text) override {
    // A label is keyed by the first text it is given.
    set_key(text);
    _record->text = text;
    call(join({"set_text", text}));
  }
};

class FakeProgress : public Fake<nuv::pinst::WidgetProgress> {
 public:
  explicit FakeProgress(FakeGui& gui) : Fake(gui, "progress") {}
  void set_skin(const std::string& path, int sx, int sy, int sw, int sh) override {
    set_key(path);
    call(join({"set_skin", path, num(sx), num(sy), num(sw), num(sh)}));
  }
  void set_bounds(int x, int y, int width, int height) override {
    call(join({"set_bounds", num(x), num(y), num(width), num(height)}));
  }
  void set_value(float fraction) override {
    _record->value = fraction;
    char text[32];
    // Three decimals keep the journal stable: 0.5 is journalled as "set_value 0.500".
    std::snprintf(text, sizeof text, "%.3f", fraction);
    call(join({"set_value", text}));
  }
  void stop_glowing() override { call("stop_glowing"); }
};

}  // namespace

// The factory that was installed before is restored by the destructor, so nested FakeGui objects
// have to end in reverse order.
FakeGui::FakeGui() : _previous(nuv::pinst::WidgetFactory::get()) { nuv::pinst::WidgetFactory::install(this); }

FakeGui::~FakeGui() { nuv::pinst::WidgetFactory::install(_previous); }

nuv::pinst::WidgetWindow* FakeGui::create_window(const std::string& title) { return new FakeWindow(*this, title); }
nuv::pinst::WidgetImage* FakeGui::create_image() { return new FakeImage(*this); }
nuv::pinst::WidgetClickZone* FakeGui::create_click_zone() { return new FakeClickZone(*this); }
nuv::pinst::WidgetScrollImage* FakeGui::create_scroll_image() { return new FakeScrollImage(*this); }
nuv::pinst::WidgetButton* FakeGui::create_button() { return new FakeButton(*this); }
nuv::pinst::WidgetFlipFlop* FakeGui::create_flip_flop() { return new FakeFlipFlop(*this); }
nuv::pinst::WidgetTextField* FakeGui::create_text_input() { return new FakeTextField(*this); }
nuv::pinst::WidgetLabel* FakeGui::create_text_label() { return new FakeLabel(*this); }
nuv::pinst::WidgetProgress* FakeGui::create_progress() { return new FakeProgress(*this); }

// Returns the first match in creation order, and a deleted widget's record still matches;
// widget_of then tells whether it is live.
std::shared_ptr<FakeRecord> FakeGui::find(const std::string& kind, const std::string& key) const {
  for (const auto& record : _records)
    if (record->kind == kind && record->key == key) return record;
  return nullptr;
}

nuv::pinst::WidgetBase* FakeGui::widget_of(const FakeRecord& record) const {
  // A linear scan by record identity. forget removes the pair, so a deleted widget is never
  // returned.
  for (const auto& [widget, r] : _live)
    if (r == &record) return widget;
  return nullptr;
}

void FakeGui::note(FakeRecord& record, const std::string& call) {
  _journal.push_back(std::to_string(record.id) + " " + call);
}

// The record stays in _records for good, while the live pair lasts only until forget.
void FakeGui::adopt(nuv::pinst::WidgetBase* widget, const std::shared_ptr<FakeRecord>& record) {
  _records.push_back(record);
  _live.emplace_back(widget, record.get());
}

void FakeGui::forget(nuv::pinst::WidgetBase* widget) {
  _live.erase(std::remove_if(_live.begin(), _live.end(), [widget](const auto& entry) { return entry.first == widget; }),
              _live.end());
}

// Posts WM_QUIT to the GUI thread when a run takes longer than its limit,
// which never goes past the test's waits (hang_limit.h).
struct GuiSession::Watchdog {
  // The target is the constructing thread, so the watchdog must be built on the thread that runs
  // the loop. The limit is rounded up to clock ticks and capped by the global hang deadline. On
  // timeout the thread sets the caller's flag and posts WM_QUIT, which ends the loop.
  Watchdog(double seconds, bool& fired) : _target(GetCurrentThreadId()) {
    const auto limit = std::chrono::ceil<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    const auto end = std::min(std::chrono::steady_clock::now() + limit, testsupport::hang_deadline());
    _thread = std::thread([this, end, &fired] {
      std::unique_lock<std::mutex> lock(_mutex);
      if (!_cv.wait_until(lock, end, [this] { return _done; })) {
        fired = true;
        PostThreadMessageW(_target, WM_QUIT, 0, 0);
      }
    });
  }
  // _done is set under the lock before the notify so that the wait's predicate sees it. The join
  // makes the flag final before the caller reads it.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _done = true;
    }
    _cv.notify_all();
    _thread.join();
  }
  DWORD _target;
  std::mutex _mutex;
  std::condition_variable _cv;
  bool _done = false;
  std::thread _thread;
};

GuiSession::GuiSession(FakeGui& gui, double watchdog_seconds) : GuiSession(watchdog_seconds) { _gui = &gui; }

// The end delegate makes on_end run at the end of each loop pass. The process delegate makes
// on_stop handle events posted to _driver.
GuiSession::GuiSession(double watchdog_seconds) : _gui(nullptr), _watchdog_seconds(watchdog_seconds) {
  nuv::task::RunLoopGui& loop = nuv::task::RunLoopGui::use_instance();
  nuv::task::RunLoopManager::use_instance().register_run_loop(&loop);
  _driver.set_end_delegate(nuv::util::Delegate::bind<&GuiSession::on_end>(this));
  _driver.set_process_delegate(nuv::util::Delegate::bind<&GuiSession::on_stop>(this));
  loop.add_observer(_driver);
}

// Undoes the constructor in reverse order, then shuts the GUI loop down.
GuiSession::~GuiSession() {
  nuv::task::RunLoopGui& loop = nuv::task::RunLoopGui::use_instance();
  loop.remove_observer(_driver);
  nuv::task::RunLoopManager::use_instance().unregister_run_loop(&loop);
  loop.shutdown();
}

// The signal forces a pass so that on_end sees the click even when the loop is idle.
void GuiSession::click_when_waiting(const std::string& kind, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  _clicks.push_back(Click{kind, key});
  // A pass, even when nothing else comes.
  nuv::task::RunLoopGui::use_instance().signal();
}

void GuiSession::set_text_when_made(const std::string& key, const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  _texts.emplace_back(key, text);
  // A pass, even when nothing else comes.
  nuv::task::RunLoopGui::use_instance().signal();
}

void GuiSession::at_pass_end(std::function<bool()> f) {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  _pass_end.push_back(std::move(f));
  // A pass, even when nothing else comes.
  nuv::task::RunLoopGui::use_instance().signal();
}

// Without an engine set through serve, the Application's current engine is used.
nuv::pinst::Engine* GuiSession::engine() const {
  return _engine ? _engine : nuv::pinst::Application::use_instance().get_engine();
}

// A text whose input does not exist yet stays queued for later passes.
int GuiSession::on_end() {
  std::lock_guard<std::recursive_mutex> lock(_mutex);
  for (auto it = _texts.begin(); _gui && it != _texts.end();) {
    auto record = _gui->find("text_input", it->first);
    if (record) {
      record->text = it->second;
      it = _texts.erase(it);
    } else {
      ++it;
    }
  }
  nuv::pinst::Engine* served = engine();
  // Only the front click is tried, and only while the engine's signal is armed and that widget is
  // live; otherwise it waits, so clicks keep their order at one per pass.
  if (_gui && served && !_clicks.empty() && served->is_signal_armed()) {
    auto record = _gui->find(_clicks.front().kind, _clicks.front().key);
    nuv::pinst::WidgetBase* widget = record ? _gui->widget_of(*record) : nullptr;
    if (widget) {
      _clicks.pop_front();
      served->signal(*widget);
    }
  }
  // A function may queue more; those run from the next pass on.
  std::vector<std::function<bool()>> functions;
  functions.swap(_pass_end);
  // The recursive mutex lets a function call at_pass_end or stop_loop from here. Functions that
  // answer false go back after any that were queued during this pass.
  for (auto& f : functions)
    if (!f()) _pass_end.push_back(std::move(f));
  return 0;
}

// Runs on the GUI thread for the event posted by stop_loop.
int GuiSession::on_stop(nuv::task::Event&) {
  nuv::task::RunLoopGui::use_instance().stop();
  return 0;
}

// Posting to the driver works from any thread; the loop stops when it processes the event.
void GuiSession::stop_loop() { _driver.post(nuv::task::take_event("pinst_test::GuiSession::stop_loop")); }

// The watchdog lives only for this run, and its destructor joins its thread before the flag is
// read.
bool GuiSession::run_loop() {
  {
    Watchdog watchdog(_watchdog_seconds, _watchdog_fired);
    nuv::task::RunLoopGui::use_instance().run();
  }
  return !_watchdog_fired;
}

// The script runs on a thread of its own and stops the loop when it returns. The join comes after
// the loop ends, so the script has finished when this returns.
bool GuiSession::run_script(const std::function<void()>& script) {
  std::thread thread([this, &script] {
    script();
    stop_loop();
  });
  bool ok = run_loop();
  thread.join();
  return ok;
}

// A run ended by the watchdog reports -1 whatever the application returned.
int GuiSession::run_application() {
  int code = 0;
  {
    Watchdog watchdog(_watchdog_seconds, _watchdog_fired);
    code = nuv::pinst::Application::use_instance().run();
  }
  return _watchdog_fired ? -1 : code;
}

bool GuiSession::watchdog_fired() const { return _watchdog_fired; }

}  // namespace pinst_test
