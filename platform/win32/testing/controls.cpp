// The tests' controls that read what the stand-in already tells its own
// parts: the world and registry folders, message queues and windows, GDI
// objects, and the X error trap.
#include <windows.h>

#include <functional>
#include <string>

#include "gdi_internal.h"
#include "registry_store.h"
#include "stand_in.h"
#include "user_internal.h"
#include "win32/seams.h"
#include "x11_lib.h"

namespace win32::seams {

std::string world_folder() { return win32::world_folder(); }

std::string registry_folder() { return win32::registry::folder(); }

size_t posted_message_count(uint32_t thread_id) {
  auto queue = win32::user::queue_of_thread(thread_id);
  return queue ? queue->posted_count() : 0;
}

bool has_message_queue(uint32_t thread_id) { return win32::user::queue_of_thread(thread_id) != nullptr; }

size_t window_count() { return win32::user::window_count(); }

size_t gdi_object_count() { return win32::gdi::object_count(); }

size_t device_context_count() { return win32::gdi::dc_count(); }

bool x11_trapped(_XDisplay* display, const std::function<void()>& calls) {
  return win32::x11::lib() && win32::x11::trapped(display, calls);
}

}  // namespace win32::seams
