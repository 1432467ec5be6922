// Finding windows of a parent: the first child of a class (and title), a
// dialog's control by its identifier.
#include "user_internal.h"
#include "windows.h"

#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

using namespace win32::user;

extern "C" {

// Walks the windows of the parent's thread (the caller's when parent is null) that come after
// `after`. The class is compared case-folded and the title exactly; a null name matches any. Sets
// ERROR_FILE_NOT_FOUND when nothing matches.
HWND WINAPI FindWindowExA(HWND parent, HWND after, LPCSTR class_name, LPCSTR window_name) {
  const std::u16string wanted_class = class_name ? fold_case(from_ansi(class_name)) : std::u16string();
  const std::u16string wanted_title = window_name ? from_ansi(window_name) : std::u16string();
  DWORD thread = parent ? GetWindowThreadProcessId(parent, nullptr) : GetCurrentThreadId();
  // With `after` null every window is a candidate; otherwise `after` itself is skipped, and
  // nothing matches if it is never met.
  bool passed = after == nullptr;
  for (HWND candidate : windows_of_thread(thread)) {
    if (!passed) {
      passed = candidate == after;
      continue;
    }
    bool match = false;
    with_window(candidate, [&](Window& w) {
      match = w.parent == parent && !w.message_only && !w.destroying &&
              (!class_name || fold_case(w.window_class->name) == wanted_class) &&
              (!window_name || w.title == wanted_title);
    });
    if (match) return candidate;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

// Returns the first undestroyed window of the dialog's thread whose parent is the dialog and whose
// id matches. A null dialog yields null without setting the last error.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  if (!dialog) return nullptr;
  DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  for (HWND candidate : windows_of_thread(thread)) {
    bool match = false;
    with_window(candidate, [&](Window& w) { match = w.parent == dialog && w.id == id && !w.destroying; });
    if (match) return candidate;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

}  // extern "C"
