/*
 * Forwards a frame's cursor requests to the application singleton, passing the link itself with
 * each one. Every request, show or obscure sets _engaged first. release_cursor calls the
 * application only when _engaged is set and clears it afterwards, so a second release, or
 * destroying a link that never requested anything, does nothing.
 */
#include "nuv/ulix/CursorLink.h"

#include "nuv/ulix/Application.h"
#include "nuv/ulix/CursorManager.h"

namespace nuv::ulix {

CursorLink::~CursorLink() {
  try {
    release_cursor();
  } catch (...) {
    // A destructor of a frame going away must not throw.
  }
}

void CursorLink::request_kind(int priority, int kind) {
  // Set before the call, so a throw from the application still leaves the link engaged, and the
  // destructor then tries the withdrawal.
  _engaged = true;
  Application::use_instance().request_cursor(this, priority, kind);
}

void CursorLink::request_custom(int priority, Cursor* cursor) {
  _engaged = true;
  Application::use_instance().request_custom_cursor(this, priority, cursor);
}

// With no kind given, the arrow is requested.
void CursorLink::set_cursor() { request_kind(_priority, Application::CursorKind_ARROW); }
void CursorLink::set_cursor(int kind) { request_kind(_priority, kind); }
void CursorLink::set_cursor(Cursor* cursor) { request_custom(_priority, cursor); }
void CursorLink::set_cursor(const std::string& image_name, wexa::Point hotspot) {
  // The manager answers null when the image cannot be loaded, and that null is passed on as the
  // custom cursor.
  request_custom(_priority, CursorManager::use_instance().get_cursor(image_name, hotspot));
}

void CursorLink::force_cursor() { request_kind(FORCED_PRIORITY, Application::CursorKind_ARROW); }
void CursorLink::force_cursor(int kind) { request_kind(FORCED_PRIORITY, kind); }
void CursorLink::force_cursor(Cursor* cursor) { request_custom(FORCED_PRIORITY, cursor); }
void CursorLink::force_cursor(const std::string& image_name, wexa::Point hotspot) {
  request_custom(FORCED_PRIORITY, CursorManager::use_instance().get_cursor(image_name, hotspot));
}

void CursorLink::show_cursor(bool visible) {
  _engaged = true;
  Application::use_instance().show_cursor(this, visible);
}

void CursorLink::obscure_cursor() {
  _engaged = true;
  Application::use_instance().obscure_cursor(this);
}

void CursorLink::release_cursor() {
  if (!_engaged) return;
  // Cleared only after the call returns, so a throw keeps the link engaged for a later release.
  Application::use_instance().remove_cursor_request(this);
  _engaged = false;
}

}  // namespace nuv::ulix
