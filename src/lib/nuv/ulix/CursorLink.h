// A frame's handle on its cursor request in the application: the requests
// a frame makes go through it, each marking it engaged; releasing it (or
// destroying it while engaged) withdraws the request.
//
//   link.set_priority(5);
//   link.set_cursor(nuv::ulix::Application::CursorKind_IBEAM);
//   ...
//   link.release_cursor();
#pragma once

#include <string>

#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Cursor;

class CursorLink {
 public:
  // The priority of forced requests.
  static constexpr int FORCED_PRIORITY = 1000000;

  CursorLink() = default;
  CursorLink(const CursorLink&) = delete;
  CursorLink& operator=(const CursorLink&) = delete;
  virtual ~CursorLink();

  void set_priority(int priority) { _priority = priority; }
  int get_priority() const { return _priority; }
  bool is_engaged() const { return _engaged; }

  // Requests at the link's priority: the arrow, a standard kind, a custom
  // cursor, or the cached cursor of an image and hot spot.
  void set_cursor();
  void set_cursor(int kind);
  void set_cursor(Cursor* cursor);
  void set_cursor(const std::string& image_name, wexa::Point hotspot);
  // The same at FORCED_PRIORITY.
  void force_cursor();
  void force_cursor(int kind);
  void force_cursor(Cursor* cursor);
  void force_cursor(const std::string& image_name, wexa::Point hotspot);
  void show_cursor(bool visible);
  void hide_cursor() { show_cursor(false); }
  void obscure_cursor();
  // Withdraws the request when the link is engaged.
  void release_cursor();

 private:
  void request_kind(int priority, int kind);
  void request_custom(int priority, Cursor* cursor);

  bool _engaged = false;
  int _priority = 0;
};

}  // namespace nuv::ulix
