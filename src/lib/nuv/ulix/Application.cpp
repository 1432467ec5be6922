/*
 * Implements the application singleton on top of the platform's ApplicationImpl singleton. Cursor
 * requests live in a vector holding at most one entry per link. The mutators only edit that vector
 * and set a dirty flag. update_cursor later sorts the vector by priority, takes the last entry as
 * the winner and calls the platform only for the state that differs from what it last applied. A
 * copy of the clipboard data is kept beside the platform's, and file dialogs run between
 * begin_modal and end_modal.
 */
#include "nuv/ulix/Application.h"

#include <algorithm>

#include "nuv/task/RunLoopGui.h"
#include "nuv/ulix/Cursor.h"
#include "nuv/ulix/win32/ApplicationImpl.h"

namespace nuv::ulix {

Application& Application::use_instance() {
  static Application application;
  return application;
}

// _impl is bound once to the platform singleton and stays bound for the application's life.
Application::Application() : _impl(ApplicationImpl::use_instance()) {}

Application::~Application() = default;

bool Application::has_service(int) const { return false; }

bool Application::run() { return task::RunLoopGui::use_instance().run(); }

bool Application::stop() {
  task::RunLoopGui::use_instance().stop();
  return true;
}

// Walks from the back. replace_request erases a link's entries before pushing its new one, so
// there is at most one match.
Application::CursorRequest* Application::find_last_request(CursorLink* link) {
  for (auto it = _cursor_requests.rbegin(); it != _cursor_requests.rend(); ++it)
    if (it->link == link) return &*it;
  return nullptr;
}

void Application::replace_request(CursorLink* link, int priority, int kind, Cursor* cursor) {
  CursorRequest request;
  // The old visible and obscured flags are copied before the link's entries are erased. A new kind
  // or priority therefore does not reshow a hidden cursor.
  if (const CursorRequest* last = find_last_request(link)) {
    request.visible = last->visible;
    request.obscured = last->obscured;
  }
  std::erase_if(_cursor_requests, [link](const CursorRequest& r) { return r.link == link; });
  request.link = link;
  request.priority = priority;
  request.kind = kind;
  request.cursor = cursor;
  // Pushed at the back, so after the stable sort in update_cursor it wins among requests of equal
  // priority.
  _cursor_requests.push_back(request);
  _cursor_dirty = true;
}

void Application::request_cursor(CursorLink* link, int priority, int kind) {
  replace_request(link, priority, kind, nullptr);
}

void Application::request_custom_cursor(CursorLink* link, int priority, Cursor* cursor) {
  replace_request(link, priority, CursorKind_CUSTOM, cursor);
}

void Application::remove_cursor_request(CursorLink* link) {
  // Marks dirty even when the link had no request. If the vector becomes empty, update_cursor
  // restores the arrow anyway.
  std::erase_if(_cursor_requests, [link](const CursorRequest& r) { return r.link == link; });
  _cursor_dirty = true;
}

// Has no effect when the link has no request, so the flags can be set only after request_cursor or
// request_custom_cursor.
void Application::show_cursor(CursorLink* link, bool visible) {
  if (CursorRequest* request = find_last_request(link)) {
    request->visible = visible;
    _cursor_dirty = true;
  }
}

// replace_request carries this flag into the link's next request, so it stays set until
// remove_cursor_request drops the entry.
void Application::obscure_cursor(CursorLink* link) {
  if (CursorRequest* request = find_last_request(link)) {
    request->obscured = true;
    _cursor_dirty = true;
  }
}

void Application::update_cursor() {
  if (_cursor_requests.empty()) {
    // Nobody asks: the arrow shows, at every call.
    _impl.show_system_cursor();
    _impl.set_arrow_cursor();
    // -1 matches no kind, so the next standard request always reaches set_standard_cursor.
    _current_kind = -1;
    _current_cursor = nullptr;
    _cursor_shown = true;
    return;
  }
  // Skips every platform call when nothing changed since the last applied pass.
  if (!_cursor_dirty) return;
  // stable_sort keeps insertion order among equal priorities, so back() holds the highest priority
  // and, among equals, the latest request. For example, A(5), B(9), C(5) sorts to A, C, B, and B
  // wins.
  std::stable_sort(_cursor_requests.begin(), _cursor_requests.end(),
                   [](const CursorRequest& a, const CursorRequest& b) { return a.priority < b.priority; });
  const CursorRequest& winner = _cursor_requests.back();
  // _cursor_shown and _cursor_obscured mirror what the platform was last told, so show, hide,
  // obscure and unobscure are called only on a change.
  if (winner.visible && !_cursor_shown) {
    _impl.show_system_cursor();
    _cursor_shown = true;
  } else if (!winner.visible && _cursor_shown) {
    _impl.hide_system_cursor();
    _cursor_shown = false;
  }
  if (winner.obscured && !_cursor_obscured) {
    _impl.obscure_system_cursor();
    _cursor_obscured = true;
  } else if (!winner.obscured && _cursor_obscured) {
    _impl.unobscure_system_cursor();
    _cursor_obscured = false;
  }
  if (winner.kind == CursorKind_CUSTOM) {
    _current_kind = CursorKind_CUSTOM;
    // Compared by pointer, so apply runs only when a different Cursor object wins. A null custom
    // cursor leaves the system cursor as it was.
    if (winner.cursor != _current_cursor) {
      _current_cursor = winner.cursor;
      if (_current_cursor) _current_cursor->apply();
    }
  } else {
    // Clearing this lets a later custom request with the same Cursor apply it again.
    _current_cursor = nullptr;
    if (winner.kind != _current_kind) {
      _current_kind = winner.kind;
      _impl.set_standard_cursor(winner.kind);
    }
  }
  _cursor_dirty = false;
}

void Application::get_clipboard_data(Data& data) {
  // When the platform does not use the system clipboard, reads are served from the copy kept by
  // set_clipboard_data.
  if (_impl.uses_system_clipboard()) {
    _impl.get_clipboard_data(data);
  } else {
    data = _clipboard_copy;
  }
}

void Application::set_clipboard_data(const Data& data) {
  _impl.set_clipboard_data(data);
  // The address check avoids copying the items onto themselves when the argument is
  // get_clipboard_copy().
  if (&data != &_clipboard_copy) _clipboard_copy.use_items() = data.get_items();
}

template <class Dialog>
void Application::run_modal(Dialog dialog) {
  // A zero from begin_modal means there is nothing to end. The dialog runs to completion inside
  // dialog() before the run loop is signalled.
  const int modal = _impl.begin_modal();
  dialog();
  // What arrived while the dialog ran is handled at the next pass.
  task::RunLoopGui::use_instance().signal();
  if (modal != 0) _impl.end_modal(modal);
}

void Application::open_file(std::string& result, const std::string& initial_folder, int, const std::string& title,
                            int) {
  run_modal([&] { _impl.open_file(result, initial_folder, title); });
}

void Application::open_file_typed(std::string& result, const std::string& initial_folder,
                                  const std::vector<FileType>&, const std::string& title, int) {
  // The list of file types is not passed on, so this dialog behaves like open_file.
  run_modal([&] { _impl.open_file(result, initial_folder, title); });
}

void Application::select_folder(std::string& result, const std::string& initial_folder, const std::string& title,
                                int) {
  run_modal([&] { _impl.select_folder(result, initial_folder, title); });
}

void Application::save_file(std::string& result, const std::string& file_name, const std::string& initial_folder,
                            const std::string& title, int) {
  run_modal([&] { _impl.save_file(result, file_name, initial_folder, title); });
}

}  // namespace nuv::ulix
