// The host window on Windows: a top-level window of the program's own whose
// client area the plug-in's editor fills.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "EditorHost.h"

namespace vsthost {

namespace {

const wchar_t kClassName[] = L"VelbrinHostWindow";
// Counts only windows that were created; editor_host_count reads it.
std::atomic<size_t> g_nbr_hosts{0};

LRESULT CALLBACK host_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Answering nonzero marks the background as erased, so the class's black brush is not painted
  // there.
  if (message == WM_ERASEBKGND) return 1;  // the editor covers the client area
  return DefWindowProcW(window, message, wparam, lparam);
}

ATOM register_class() {
  // Runs once; every later call returns the same atom, including 0 if registration failed.
  static const ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = host_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  return atom;
}

HWND hwnd_of(uintptr_t id) { return reinterpret_cast<HWND>(id); }

void send_mouse(DWORD flags, DWORD data = 0) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.mouseData = data;
  SendInput(1, &input, sizeof input);
}

}  // namespace

EditorHost::EditorHost(int width, int height) : _width(std::max(width, 1)), _height(std::max(height, 1)) {
  register_class();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_TOPMOST;
  RECT frame = {0, 0, _width, _height};
  // Grows the rectangle by the frame and caption, so the client area is exactly width x height.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  HWND window = CreateWindowExW(ex_style, kClassName, L"vsthost", style, 32, 32, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Stays 0 when creation fails; the destructor, has_child, alive and picture then skip the
  // window.
  _id = reinterpret_cast<uintptr_t>(window);
  if (window) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    ++g_nbr_hosts;
  }
  // Delivers the messages that showing the window queued.
  pump();
}

EditorHost::~EditorHost() {
  if (_id) {
    DestroyWindow(hwnd_of(_id));
    --g_nbr_hosts;
  }
  pump();
}

bool EditorHost::has_child() const { return _id && GetWindow(hwnd_of(_id), GW_CHILD) != nullptr; }

bool EditorHost::alive() const { return _id && IsWindow(hwnd_of(_id)); }

Picture EditorHost::picture() const {
  Picture shown;
  shown.width = _width;
  shown.height = _height;
  // Black pixels, which is also the whole answer when there is no window.
  shown.pixels.assign(static_cast<size_t>(_width) * _height, 0);
  if (!_id) return shown;
  // Whatever waits to be painted is painted first.
  RedrawWindow(hwnd_of(_id), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  POINT origin = {0, 0};
  ClientToScreen(hwnd_of(_id), &origin);
  // What the screen shows there, read into a top-down 32-bit DIB.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = _width;
  // A negative height makes the DIB's rows run top to bottom.
  info.bmiHeader.biHeight = -_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    // Reads the screen at the client area's position, so anything covering the window would appear
    // in the picture.
    BitBlt(memory, 0, 0, _width, _height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* src = static_cast<const uint32_t*>(bits);
    // The mask keeps blue, green and red and clears the top byte.
    for (size_t i = 0; i < shown.pixels.size(); ++i) shown.pixels[i] = src[i] & 0x00FFFFFFu;
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shown;
}

void EditorHost::move(int x, int y) {
  POINT at = {x, y};
  // Client coordinates are turned into screen coordinates for SetCursorPos.
  ClientToScreen(hwnd_of(_id), &at);
  SetCursorPos(at.x, at.y);
  // A move of nothing, so the window under the pointer hears of it.
  send_mouse(MOUSEEVENTF_MOVE);
}

void EditorHost::move_by(int dx, int dy) {
  // The pointer is where the plug-in last put it, if it did.
  POINT at = {0, 0};
  // Reads the pointer's current screen position, wherever the plug-in left it.
  GetCursorPos(&at);
  SetCursorPos(at.x + dx, at.y + dy);
  send_mouse(MOUSEEVENTF_MOVE);
}

void EditorHost::press(int button) {
  // Button 1 is right, 2 is middle, and any other number is left.
  send_mouse(button == 1 ? MOUSEEVENTF_RIGHTDOWN : button == 2 ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_LEFTDOWN);
}

void EditorHost::release(int button) {
  send_mouse(button == 1 ? MOUSEEVENTF_RIGHTUP : button == 2 ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_LEFTUP);
}

void EditorHost::click(int x, int y, int button) {
  move(x, y);
  press(button);
  release(button);
}

// A negative delta keeps its bit pattern through the cast to DWORD.
void EditorHost::wheel(int delta) { send_mouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta)); }

void EditorHost::type(uint32_t utf16_unit) {
  INPUT input[2] = {};
  for (int i = 0; i < 2; ++i) {
    input[i].type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the UTF-16 unit travels as the scan code, sent as a key down and then
    // a key up.
    input[i].ki.wScan = static_cast<WORD>(utf16_unit);
    input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, input, sizeof input[0]);
}

void EditorHost::pump() {
  MSG msg;
  // Drains every queued message of the calling thread, for all of its windows.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

size_t editor_host_count() { return g_nbr_hosts.load(); }

}  // namespace vsthost
