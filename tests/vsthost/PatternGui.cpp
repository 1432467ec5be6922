/*
 * Implements the test editor's Win32 child window. open registers the window class, clears the
 * marks, creates the child inside the host's parent window and starts a thread timer; close kills
 * the timer and destroys the window. window_proc paints the pattern from pattern.h into a top-down
 * 32-bit DIB section with the marks drawn over it, and records each left click as a mark. The
 * marks live in one function-local vector shared by every instance, so each open wipes the clicks
 * of the previous one.
 */
#include "PatternGui.h"

#include <windows.h>

#include <vector>

#include "pattern.h"

namespace pattern_editor {

namespace {

constexpr char kClassName[] = "PatternEditorWindow";

struct Mark {
  int x;
  int y;
};
std::vector<Mark>& marks() {
  static std::vector<Mark> m;
  return m;
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  // A negative height makes the DIB top-down, so row y of pixels is screen row y.
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = pixel(x, y);
    // Marks are drawn over the pattern and clipped to the bitmap: with 4-pixel marks in a 120 by
    // 80 window, a click at 118,78 fills only 2 by 2 pixels.
    for (const Mark& m : marks())
      for (int y = m.y; y < m.y + kMarkSize && y < kHeight; ++y)
        for (int x = m.x; x < m.x + kMarkSize && x < kWidth; ++x)
          if (x >= 0 && y >= 0) pixels[y * kWidth + x] = kMark;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
    // The previous bitmap is selected back before the DC and the DIB are deleted, so the DIB is no
    // longer selected into any DC when it is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: paint(hwnd); return 0;
    case WM_LBUTTONDOWN: {
      // The coordinates are cast through short so that points left of or above the window stay
      // negative instead of becoming large numbers.
      Mark m{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      marks().push_back(m);
      RECT r{m.x, m.y, m.x + kMarkSize, m.y + kMarkSize};
      InvalidateRect(hwnd, &r, FALSE);
      return 0;
    }
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

VOID CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

void PatternGui::get_size(int& width, int& height) {
  width = kWidth;
  height = kHeight;
}

int PatternGui::open(void* parent_ptr) {
  // Opening while a window exists keeps that one window and reports success.
  if (_window) return 0;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = window_proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  // A later open finds the class still registered from an earlier one, and that is accepted rather
  // than treated as a failure.
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return -1;
  marks().clear();
  HWND hwnd = CreateWindowExA(0, kClassName, "Pattern", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              static_cast<HWND>(parent_ptr), nullptr, nullptr, nullptr);
  if (!hwnd) return -1;
  _window = hwnd;
  // With no window given, this is a thread timer, and its returned id is the only handle close can
  // use to kill it.
  _timer = SetTimer(nullptr, 0, 10, on_timer);
  return 0;
}

void PatternGui::close() {
  if (_timer) KillTimer(nullptr, _timer);
  _timer = 0;
  if (_window) DestroyWindow(static_cast<HWND>(_window));
  _window = nullptr;
}

}  // namespace pattern_editor
