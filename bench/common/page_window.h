// The installer's page as the drawing benchmarks measure it: its size, and a
// plain visible window of that size to draw into.
#pragma once

#include <windows.h>

namespace benchsupport {

inline constexpr int kPageWidth = 500;
inline constexpr int kPageHeight = 350;

inline LRESULT CALLBACK plain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A popup of the page's size, of a window class registered under class_name
// (a second registration of one name changes nothing).
inline HWND create_page_window(const char16_t* class_name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = class_name;
  RegisterClassExW(&wc);
  return CreateWindowExW(0, class_name, u"", WS_POPUP | WS_VISIBLE, 0, 0, kPageWidth, kPageHeight, nullptr, nullptr,
                         nullptr, nullptr);
}

}  // namespace benchsupport
