/*
 * Bridges the script thread and the GUI thread. Each script-side api_ call packs a request type
 * and its arguments into an event and posts it to an observer on the GUI run loop; calls that need
 * an answer then block on a reply port. On the GUI thread, process_event pops the type, creates or
 * changes widgets kept in an id map, and sends the replies. New widgets and releases wait in a
 * pending list until a synchronize request applies them. The destructor sets a stopping flag,
 * wakes every wait and joins the script thread before deleting any widgets left over.
 */
#include "Engine.h"

#include <windows.h>

#include <set>

#include "Application.h"
#include "DirectorySelector.h"
#include "EngineListener.h"
#include "V8Wrapper.h"
#include "WidgetButton.h"
#include "WidgetClickZone.h"
#include "WidgetFactory.h"
#include "WidgetFlipFlop.h"
#include "WidgetImage.h"
#include "WidgetLabel.h"
#include "WidgetProgress.h"
#include "WidgetScrollImage.h"
#include "WidgetTextField.h"
#include "WidgetWindow.h"
#include "nuv/sys/File.h"
#include "nuv/sys/ResourceLoader.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/task/Port.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/ulix/FrameBin.h"
#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

// A click reaches the Engine only from a widget bound to one, and Engine::signal drops it unless a
// wait is armed.
void WidgetBase::notify_click() {
  if (_engine_ptr) _engine_ptr->signal(*this);
}

Engine::Engine()
    : _observer_aptr(new task::Observer("nuv.pinst.Engine")), _reply_port_aptr(new task::Port),
      _install_sequence(*this) {
  // process_event runs for each event posted to this observer, on the GUI loop it is added to on
  // the next line.
  _observer_aptr->set_process_delegate(util::Delegate::bind<&Engine::process_event>(this));
  task::RunLoopGui::use_instance().add_observer(*_observer_aptr);
  // Makes this Engine the one the script wrapper calls into. The destructor clears the wrapper
  // only if it still points here.
  V8Wrapper::use_instance().set(this);
}

Engine::~Engine() {
  // The script may be anywhere: running JavaScript, waiting for a reply or
  // a click, sleeping. Each of those is ended; nothing kills the thread,
  // which may be inside V8.
  // The thread is joined whatever it takes: a thread left detached could
  // still reach this Engine after it is gone. Every wait of the script
  // thread is woken here and an install stops at its next chunk or file (or
  // is refused when it had not begun), so the join ends.
  _stopping.store(true);
  _install_sequence.close();
  V8Wrapper& wrapper = V8Wrapper::use_instance();
  // Three cases: launched with the script still running (stop it, then join), launched with the
  // script finished (join only), and never launched (nothing to join).
  if (_launched && !_script_done.load()) {
    wrapper.terminate(this);
    // This empty event ends a request_reply wait. request_reply then sees _stopping and returns
    // false, so nothing is popped from the event.
    _reply_port_aptr->send(task::take_event("nuv::pinst::Engine::~Engine"));
    _stop_sync.signal(1);
    // The first wait is bounded by kStopTimeLimit so that a slow stop gets logged; after that the
    // wait has no limit (-1.0).
    if (!wait_for_death(kStopTimeLimit)) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "dtor(): script thread still running, waiting for it.");
      wait_for_death(-1.0);
    }
  } else if (_launched) {
    wait_for_death(-1.0);
  }
  if (wrapper.get_engine() == this) wrapper.set(nullptr);
  // Removal happens only while the observer still reports a run loop.
  if (_observer_aptr->get_run_loop()) _observer_aptr->get_run_loop()->remove_observer(*_observer_aptr);
  // Widgets of a script that was stopped before it released them.
  for (auto& [id, widget] : _widget_map) delete widget;
  _widget_map.clear();
  // A widget released after its window (as at the end of a script) hands
  // its frames to the bin with no view left whose next event would delete
  // them. The Engine goes only after the GUI loop has ended, outside any
  // event, so nothing stands on them any more.
  ulix::FrameBin::use_instance().flush();
}

int Engine::launch() {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Running Engine");
  // Set before start, so a destructor running after launch always joins the thread.
  _launched = true;
  start();
  return 0;
}

void Engine::detach_observer() {
  if (task::RunLoopBase* loop = _observer_aptr->get_run_loop()) loop->remove_observer(*_observer_aptr);
}

void Engine::note_exit_code(int code) {
  // The first nonzero code wins, except that 1 replaces 2. For example: 0 then 2 gives 2, a later
  // 1 gives 1, and a later 2 leaves 1. On failure compare_exchange_weak reloads current, so the
  // condition is tested again after a concurrent change.
  int current = _exit_code.load();
  while ((current == 0 || (code == 1 && current == 2)) && !_exit_code.compare_exchange_weak(current, code)) {
  }
}

void Engine::run() {
  boot();
  // Set before the quit request, so the destructor takes the join-only path. While stopping, no
  // quit is asked for because teardown is already under way.
  _script_done.store(true);
  if (!_stopping.load()) Application::use_instance().request_quit();
}

void Engine::boot() {
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "Booting");
  std::vector<unsigned char> bytes;
  if (!sys::ResourceLoader::use_instance().load("bootstrap.js", bytes)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "Bootstrap not found");
    // A missing bootstrap makes the run a failed one.
    note_exit_code(1);
    return;
  }
  const std::string script(bytes.begin(), bytes.end());
  // A failure that comes while stopping is taken as the result of terminate, not as a script
  // error, so it is not recorded.
  if (V8Wrapper::use_instance().run(script) != 0 && !_stopping.load()) note_exit_code(1);
}

// Script side ----------------------------------------------------------------

void Engine::post_request(task::Event& event) {
  // Once a stop has begun, requests are handed back without being posted.
  if (_stopping.load()) {
    event.give_back();
    return;
  }
  _observer_aptr->post(event);
}

bool Engine::request_reply(task::Event& event, task::Event& reply) {
  if (_stopping.load()) {
    event.give_back();
    return false;
  }
  _observer_aptr->post(event);
  // The script thread blocks here until the GUI thread sends the reply, or until the destructor
  // sends its empty event.
  _reply_port_aptr->wait(reply);
  // The destructor's wake-up carries nothing to read.
  return !_stopping.load();
}

namespace {

// Writes the request type and the arguments in order.
template <class... Args>
task::Event& make_request(const char* name, Engine::EventType type, const Args&... args) {
  task::Event& event = task::take_event(name);
  // The type goes first: process_event pops it before the handler pops the arguments in the order
  // they were pushed.
  event.push(type);
  (event.push(args), ...);
  return event;
}

}  // namespace

// ##__VA_ARGS__ drops the trailing comma for requests without arguments, such as
// EventType_SYNCHRONIZE.
#define NUV_PINST_REQUEST(type, ...) make_request(NUV_TASK_EVENT_NAME, type, ##__VA_ARGS__)

int Engine::request_id(task::Event& event) {
  task::Event reply;
  // Answers 0 when the wait was ended by a stop.
  return request_reply(event, reply) ? reply.pop<int>() : 0;
}

int Engine::api_gui_create_window(const std::string& title, int width, int height) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_WINDOW, title, width, height));
}

int Engine::api_gui_create_image(const std::string& path, int x, int y) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_IMAGE, path, x, y));
}

int Engine::api_gui_create_click_zone(int x, int y, int width, int height) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_CLICK_ZONE, x, y, width, height));
}

int Engine::api_gui_create_scroll_image(const std::string& path, const std::string& scroll_path, int x, int y,
                                        int width, int height, int sb_width, int sb_sprung_x, int sb_sprung_y,
                                        int sb_sprung_w, int sb_sprung_h) {
  // The arguments must be pushed in the order handle_create pops them: path, scroll_path, bounds,
  // sb_width, then the four sprung values.
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_SCROLL_IMAGE, path, scroll_path, x, y, width, height,
                                      sb_width, sb_sprung_x, sb_sprung_y, sb_sprung_w, sb_sprung_h));
}

int Engine::api_gui_create_button(const std::string& path, int x, int y) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_BUTTON, path, x, y));
}

int Engine::api_gui_create_flip_flop(const std::string& path, int x, int y) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_FLIP_FLOP, path, x, y));
}

int Engine::api_gui_create_text_input(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                                      int sprung_height, int x, int y, int width, int height,
                                      const std::string& font_name, int font_size) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_TEXT_INPUT, sprung_path, sprung_x, sprung_y, sprung_width,
                                      sprung_height, x, y, width, height, font_name, font_size));
}

int Engine::api_gui_create_text_label(int x, int y, int width, int height, const std::string& text,
                                      const std::string& font_name, int font_size) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_TEXT_LABEL, x, y, width, height, text, font_name, font_size));
}

int Engine::api_gui_create_progress(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                                    int sprung_height, int x, int y, int width, int height) {
  return request_id(NUV_PINST_REQUEST(EventType_CREATE_PROGRESS, sprung_path, sprung_x, sprung_y, sprung_width,
                                      sprung_height, x, y, width, height));
}

void Engine::api_gui_set_next_focus(int id, int next_id) {
  // Posted, not waited for; the GUI thread applies it in order with the other requests, which it
  // receives in posting order.
  post_request(NUV_PINST_REQUEST(EventType_SET_NEXT_FOCUS, id, next_id));
}

void Engine::api_gui_set_image(int id, const std::string& path) {
  post_request(NUV_PINST_REQUEST(EventType_SET_IMAGE, id, path));
}

void Engine::api_gui_set_flip_flop(int id, bool on) {
  post_request(NUV_PINST_REQUEST(EventType_SET_FLIP_FLOP, id, on));
}

void Engine::api_gui_set_text(int id, const std::string& text) {
  post_request(NUV_PINST_REQUEST(EventType_SET_TEXT, id, text));
}

std::string Engine::api_gui_get_text(int id) {
  task::Event reply;
  // Answers an empty string when the wait was ended by a stop.
  if (!request_reply(NUV_PINST_REQUEST(EventType_GET_TEXT, id), reply)) return std::string();
  return reply.pop<std::string>();
}

void Engine::api_gui_progress_stop_glowing(int id) {
  post_request(NUV_PINST_REQUEST(EventType_PROGRESS_STOP_GLOWING, id));
}

void Engine::api_gui_synchronize() {
  task::Event reply;
  // Returns once handle_synchronize has shown and deleted the pending widgets, or once a stop has
  // begun.
  request_reply(NUV_PINST_REQUEST(EventType_SYNCHRONIZE), reply);
}

int Engine::api_gui_wait_signal() {
  // handle_wait_signal sends no reply itself; the wait ends when an armed click makes signal send
  // the widget's id.
  return request_id(NUV_PINST_REQUEST(EventType_WAIT_SIGNAL));
}

// Release only queues the widget; it is deleted at the next synchronize.
void Engine::api_gui_release(int id) { post_request(NUV_PINST_REQUEST(EventType_RELEASE, id)); }

void Engine::api_sys_dialog_ok(const std::string& title, const std::string& message, const std::string& ok) {
  task::Event reply;
  // Returns after the message box has been closed on the GUI thread.
  request_reply(NUV_PINST_REQUEST(EventType_DIALOG_OK, title, message, ok), reply);
}

int Engine::req_authorize() {
  // The reply carries the result of _privileged_op.authorize().
  return request_id(NUV_PINST_REQUEST(EventType_AUTHORIZE));
}

void Engine::notify_progress(float fraction) {
  // The request is posted first and the listener is then called on the script thread, under the
  // mutex that set_listener also takes.
  post_request(NUV_PINST_REQUEST(EventType_NOTIFY_PROGRESS, fraction));
  // A driver may hold the install here until the page shows this progress.
  std::lock_guard<std::mutex> lock(_listener_mutex);
  if (_listener) _listener->on_progress_posted(*this, fraction);
}

void Engine::set_listener(EngineListener* listener) {
  std::lock_guard<std::mutex> lock(_listener_mutex);
  _listener = listener;
}

// GUI side -------------------------------------------------------------------

WidgetBase* Engine::find_widget(int id) const {
  auto found = _widget_map.find(id);
  // An unknown id gives null, so handlers ignore requests for widgets that were released or never
  // made.
  return found == _widget_map.end() ? nullptr : found->second;
}

namespace {

template <class T>
T* find_as(const Engine& engine, int id) {
  // dynamic_cast gives null for a widget of another kind, so a request that names the wrong kind
  // of widget is ignored.
  return dynamic_cast<T*>(engine.find_widget(id));
}

// Arguments that several requests carry, popped in the order they were pushed
// (a braced list is evaluated from left to right).
struct Bounds {
  int x, y, width, height;
  static Bounds pop(task::Event& event) {
    // Braced initialisation fixes the pop order as x, y, width, height, matching the order of the
    // api_ arguments.
    return Bounds{event.pop<int>(), event.pop<int>(), event.pop<int>(), event.pop<int>()};
  }
};

// A sprung picture: its path and the rectangle that stretches.
struct Sprung {
  std::string path;
  Bounds r;
  static Sprung pop(task::Event& event) { return Sprung{event.pop<std::string>(), Bounds::pop(event)}; }
};

}  // namespace

int Engine::process_event(task::Event& event) {
  // A type not listed below is dropped; every event returns 0.
  const EventType type = event.pop<EventType>();
  switch (type) {
    case EventType_CREATE_WINDOW:
    case EventType_CREATE_IMAGE:
    case EventType_CREATE_CLICK_ZONE:
    case EventType_CREATE_SCROLL_IMAGE:
    case EventType_CREATE_BUTTON:
    case EventType_CREATE_FLIP_FLOP:
    case EventType_CREATE_TEXT_INPUT:
    case EventType_CREATE_TEXT_LABEL:
    case EventType_CREATE_PROGRESS: handle_create(type, event); break;
    case EventType_SET_NEXT_FOCUS: handle_set_next_focus(event); break;
    case EventType_SET_IMAGE: handle_set_image(event); break;
    case EventType_SET_FLIP_FLOP: handle_set_flip_flop(event); break;
    case EventType_SET_TEXT: handle_set_text(event); break;
    case EventType_GET_TEXT: handle_get_text(event); break;
    case EventType_PROGRESS_STOP_GLOWING: handle_stop_glowing(event); break;
    case EventType_SYNCHRONIZE: handle_synchronize(event); break;
    case EventType_WAIT_SIGNAL: handle_wait_signal(event); break;
    case EventType_RELEASE: handle_release(event); break;
    case EventType_DIALOG_OK: handle_dialog_ok(event); break;
    case EventType_DIRECTORY_SELECTOR: handle_directory_selector(event); break;
    case EventType_AUTHORIZE: handle_authorize(event); break;
    case EventType_NOTIFY_PROGRESS: handle_notify_progress(event); break;
    default: break;
  }
  return 0;
}

void Engine::register_widget(int id, WidgetBase* widget) {
  _widget_map[id] = widget;
  // A new widget is queued as kind 0 (show), so it appears only at the next synchronize.
  _pending_list.emplace_back(0, id);
}

void Engine::reply_id(int id) {
  task::Event& reply = task::take_event(NUV_TASK_EVENT_NAME);
  reply.push(id);
  _reply_port_aptr->send(reply);
}

void Engine::reply_empty(const char* name) { _reply_port_aptr->send(task::take_event(name)); }

void Engine::handle_create(EventType type, task::Event& event) {
  // Each create request takes a fresh id, one more than the last.
  const int id = ++_id_counter;
  WidgetFactory* factory = WidgetFactory::get();
  WidgetBase* made = nullptr;
  if (type == EventType_CREATE_WINDOW) {
    const std::string title = event.pop<std::string>();
    const int width = event.pop<int>();
    const int height = event.pop<int>();
    WidgetWindow* window = factory->create_window(title);
    window->bind(*this, id);
    window->set_size(width, height);
    // The most recently created window becomes the current one; synchronize clears it when that
    // window is deleted.
    _cur_window = window;
    made = window;
  } else if (type == EventType_CREATE_IMAGE) {
    const std::string path = event.pop<std::string>();
    const int x = event.pop<int>();
    const int y = event.pop<int>();
    WidgetImage* image = factory->create_image();
    image->bind(*this, id);
    image->set_image(path);
    image->set_position(x, y);
    made = image;
  } else if (type == EventType_CREATE_CLICK_ZONE) {
    const Bounds b = Bounds::pop(event);
    WidgetClickZone* zone = factory->create_click_zone();
    zone->bind(*this, id);
    zone->set_bounds(b.x, b.y, b.width, b.height);
    made = zone;
  } else if (type == EventType_CREATE_SCROLL_IMAGE) {
    const std::string path = event.pop<std::string>();
    const std::string scroll_path = event.pop<std::string>();
    const Bounds b = Bounds::pop(event);
    const int sb_width = event.pop<int>();
    const Bounds sb = Bounds::pop(event);
    WidgetScrollImage* scroll = factory->create_scroll_image();
    scroll->bind(*this, id);
    // The sprung values popped into sb are the scroll bar skin's centre cell; sb_width is passed
    // separately with the view bounds.
    scroll->set_content(path, scroll_path, sb.x, sb.y, sb.width, sb.height);
    scroll->set_bounds(b.x, b.y, b.width, b.height, sb_width);
    made = scroll;
  } else if (type == EventType_CREATE_BUTTON || type == EventType_CREATE_FLIP_FLOP) {
    const std::string path = event.pop<std::string>();
    const int x = event.pop<int>();
    const int y = event.pop<int>();
    if (type == EventType_CREATE_BUTTON) {
      WidgetButton* button = factory->create_button();
      button->bind(*this, id);
      button->load_skins(path);
      button->set_position(x, y);
      made = button;
    } else {
      WidgetFlipFlop* flip_flop = factory->create_flip_flop();
      flip_flop->bind(*this, id);
      flip_flop->load_skins(path);
      flip_flop->set_position(x, y);
      made = flip_flop;
    }
  } else if (type == EventType_CREATE_TEXT_INPUT) {
    const Sprung sprung = Sprung::pop(event);
    const Bounds b = Bounds::pop(event);
    const std::string font_name = event.pop<std::string>();
    const int font_size = event.pop<int>();
    WidgetTextField* field = factory->create_text_input();
    field->bind(*this, id);
    field->set_appearance(sprung.path, sprung.r.x, sprung.r.y, sprung.r.width, sprung.r.height, font_name, font_size);
    field->set_bounds(b.x, b.y, b.width, b.height);
    made = field;
  } else if (type == EventType_CREATE_TEXT_LABEL) {
    const Bounds b = Bounds::pop(event);
    const std::string text = event.pop<std::string>();
    const std::string font_name = event.pop<std::string>();
    const int font_size = event.pop<int>();
    WidgetLabel* label = factory->create_text_label();
    label->bind(*this, id);
    label->set_font(font_name, font_size);
    label->set_bounds(b.x, b.y, b.width, b.height);
    label->set_text(text);
    made = label;
  } else if (type == EventType_CREATE_PROGRESS) {
    const Sprung sprung = Sprung::pop(event);
    const Bounds b = Bounds::pop(event);
    WidgetProgress* progress = factory->create_progress();
    progress->bind(*this, id);
    progress->set_skin(sprung.path, sprung.r.x, sprung.r.y, sprung.r.width, sprung.r.height);
    progress->set_bounds(b.x, b.y, b.width, b.height);
    // Only the most recently created progress widget receives NOTIFY_PROGRESS.
    _progress_widget = id;
    made = progress;
  }
  if (made) register_widget(id, made);
  // The id is replied even if made stayed null, so the script's wait always ends.
  reply_id(id);
}

void Engine::handle_set_next_focus(task::Event& event) {
  const int id = event.pop<int>();
  const int next_id = event.pop<int>();
  auto* widget = find_as<wexa::WidgetKeyboardFocusBase>(*this, id);
  auto* next = find_as<wexa::WidgetKeyboardFocusBase>(*this, next_id);
  if (widget && next) widget->set_next_focus(*next);
}

void Engine::handle_set_image(task::Event& event) {
  const int id = event.pop<int>();
  const std::string path = event.pop<std::string>();
  if (auto* image = find_as<WidgetImage>(*this, id)) image->set_image(path);
}

void Engine::handle_set_flip_flop(task::Event& event) {
  const int id = event.pop<int>();
  const bool on = event.pop<bool>();
  if (auto* flip_flop = find_as<WidgetFlipFlop>(*this, id)) flip_flop->set_state(on);
}

void Engine::handle_set_text(task::Event& event) {
  const int id = event.pop<int>();
  const std::string text = event.pop<std::string>();
  if (auto* field = find_as<WidgetTextField>(*this, id))
    field->set_text(_user_paths.for_user ? _user_paths.for_user(text) : text);
}

void Engine::handle_get_text(task::Event& event) {
  const int id = event.pop<int>();
  std::string text;
  if (auto* field = find_as<WidgetTextField>(*this, id)) {
    text = field->get_text();
    // Text read back goes through the from_user conversion; an unknown id replies an empty string.
    if (_user_paths.from_user) text = _user_paths.from_user(text);
  }
  task::Event& reply = task::take_event(NUV_TASK_EVENT_NAME);
  reply.push(text);
  _reply_port_aptr->send(reply);
}

void Engine::handle_stop_glowing(task::Event& event) {
  const int id = event.pop<int>();
  if (auto* progress = find_as<WidgetProgress>(*this, id)) progress->stop_glowing();
}

void Engine::handle_synchronize(task::Event&) {
  // A widget released before it was ever shown is deleted without showing.
  std::set<int> released;
  // Example: a pending list of [(0, 5), (1, 5)] puts 5 into released, so widget 5 is deleted in
  // the second pass without being shown.
  for (const auto& [kind, id] : _pending_list)
    if (kind == 1) released.insert(id);
  for (const auto& [kind, id] : _pending_list) {
    auto found = _widget_map.find(id);
    if (found == _widget_map.end()) continue;
    if (kind == 0) {
      if (!released.count(id)) found->second->show();
    } else {
      WidgetBase* widget = found->second;
      // The entry is erased before the delete, so the map never holds the freed pointer.
      _widget_map.erase(found);
      if (widget == _cur_window) _cur_window = nullptr;
      delete widget;
    }
  }
  _pending_list.clear();
  // The listener is told before the reply, so it sees the new widgets while the script is still
  // waiting.
  if (_listener) _listener->on_synchronized(*this);
  reply_empty(NUV_TASK_EVENT_NAME);
}

void Engine::handle_wait_signal(task::Event&) {
  // Armed once: signal disarms on the first click, so one click answers one wait.
  _signal_armed = 1;
  if (_listener) _listener->on_signal_armed(*this);
}

void Engine::handle_release(task::Event& event) { _pending_list.emplace_back(1, event.pop<int>()); }

void Engine::handle_dialog_ok(task::Event& event) {
  const std::string title = event.pop<std::string>();
  const std::string message = event.pop<std::string>();
  const std::string ok = event.pop<std::string>();  // read, not shown: the box has its own OK
  (void)ok;
  // The message box is modal and blocks this handler until it is closed; only then is the reply
  // sent.
  MessageBoxA(GetForegroundWindow(), message.c_str(), title.c_str(), MB_OK);
  reply_empty(NUV_TASK_EVENT_NAME);
}

void Engine::handle_directory_selector(task::Event& event) {
  const std::string title = event.pop<std::string>();
  const std::string path = event.pop<std::string>();
  DirectorySelector selector;
  selector.set_title(title);
  selector.set_path(path);
  const int result = selector.select();
  // Only negative results are logged; 1, a cancel, is not.
  if (result < 0) util::log_fmt(2, NUV_LOG_SRC, __LINE__, "DirectorySelector failed with error %1%", result);
  task::Event& reply = task::take_event(NUV_TASK_EVENT_NAME);
  reply.push(result);
  // The reply carries the result, then the path, which is empty unless a folder was chosen.
  reply.push(result == 0 ? selector.get_path() : std::string());
  _reply_port_aptr->send(reply);
}

void Engine::handle_authorize(task::Event&) { reply_id(_privileged_op.authorize()); }

void Engine::handle_notify_progress(task::Event& event) {
  const float fraction = event.pop<float>();
  // No progress widget for _progress_widget means only the listener hears the fraction.
  if (auto* progress = find_as<WidgetProgress>(*this, _progress_widget)) progress->set_value(fraction);
  if (_listener) _listener->on_progress(*this, fraction);
}

void Engine::signal(WidgetBase& widget) {
  // Clicks while no wait is armed are ignored.
  if (_signal_armed != 1) return;
  _signal_armed = 0;
  reply_id(widget.get_id());
}

// URLs -------------------------------------------------------------------------

std::pair<int, std::string> Engine::split_url(const std::string& url) {
  if (url.compare(0, 7, "rsrc://") == 0) return {2, url.substr(7)};
  if (url.compare(0, 7, "file://") == 0) return {1, url.substr(7)};
  return {0, std::string()};
}

int Engine::load_url(std::vector<char>& data, const std::string& url) {
  const auto [kind, rest] = split_url(url);
  if (kind == 2) {
    std::vector<unsigned char> bytes;
    // An empty resource counts as a failure, just like a missing one.
    if (!sys::ResourceLoader::use_instance().load(rest, bytes) || bytes.empty()) return -1;
    data.assign(bytes.begin(), bytes.end());
    return 0;
  }
  if (kind == 1) {
    sys::File file;
    if (file.open(rest.c_str(), sys::File::make_flags(true, false, false, false)) != 0) return -1;
    int64_t length = 0;
    int result = file.get_length(length);
    // Lengths outside 1 to 0x3FFFFFFF are refused, which keeps the byte count within the int that
    // read takes.
    if (result == 0 && (length < 1 || length > 0x3FFFFFFF)) result = -1;
    if (result == 0) {
      data.resize(static_cast<size_t>(length));
      result = file.read(data.data(), static_cast<int>(length));
    }
    // Reached on every path after a successful open, so the file is always closed before
    // returning.
    file.close();
    return result == 0 ? 0 : -1;
  }
  return -1;
}

}  // namespace nuv::pinst
