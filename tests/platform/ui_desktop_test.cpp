// The desktop around top-level windows as Windows gives it: message
// sequences of input, activation, resizing, accelerators and drops, frame
// sizes, the clipboard store with its global memory, cursors made from
// bitmaps, menu bars and the wide dialogs.
#include <commdlg.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "choose_through.h"
#include "ui_fixture.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"
#include "win32_testing_dialogs.h"
#include "win32_testing_keyboard.h"

namespace {

using win32::Button;

// Holds one logged window message. Equality compares all four fields, so each expected entry must
// match hwnd, message, wparam and the lparam as desk_proc stored it.
struct Msg {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Msg& o) const {
    return hwnd == o.hwnd && message == o.message && wparam == o.wparam && lparam == o.lparam;
  }
};

// Lets gtest print a Msg when a comparison fails. The message and parameters are printed in hex,
// and the stream is set back to decimal so later output is not left in hex.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << "{" << m.hwnd << " 0x" << std::hex << m.message << " w=0x" << m.wparam << " l=0x" << m.lparam
            << std::dec << "}";
}

// A function-local static log that desk_proc fills and the tests read. It outlives each test, so
// the fixture and every step clear it before acting.
std::vector<Msg>& seen() {
  static std::vector<Msg> log;
  return log;
}

// This depends on WM_KEYDOWN through WM_SYSKEYUP being a contiguous range. That range includes
// WM_CHAR, so characters are also logged with lparam 0.
bool is_key(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSKEYUP; }

// Messages not named here, such as painting or hit tests, are never logged. Expected lists
// therefore contain only these kinds. The WM_MOUSEFIRST..WM_MOUSELAST range covers moves, buttons,
// double clicks and the wheel.
bool recorded(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_CAPTURECHANGED || is_key(m) || m == WM_UNICHAR ||
         m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_ACTIVATE || m == WM_ACTIVATEAPP || m == WM_MOUSELEAVE ||
         m == WM_COMMAND || m == WM_SIZING || m == WM_SIZE || m == WM_CLOSE;
}

// Records what the table names (key messages without their lparam, which
// the keyboard tests cover); keeps windows open on WM_CLOSE and holds a
// minimum width of 200 outer pixels while sizing.
LRESULT CALLBACK desk_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Key messages (WM_KEYDOWN through WM_SYSKEYUP, which takes in WM_CHAR) and WM_SIZING are logged
  // with lparam 0. For WM_SIZING the lparam is a pointer to a RECT, so its value would differ on
  // every run. WM_UNICHAR, the mouse messages and WM_SIZE keep their lparam, so expected lists
  // must give those exactly.
  if (recorded(message)) seen().push_back(Msg{hwnd, message, wparam, is_key(message) || message == WM_SIZING ? 0 : lparam});
  // Returning 0 without calling DefWindowProcW means the default close handling never runs. The
  // close-box step depends on this to find the window still alive.
  if (message == WM_CLOSE) return 0;
  if (message == WM_SIZING) {
    auto* r = reinterpret_cast<RECT*>(lparam);
    // Only the right edge is moved, whichever edge is dragged. Example: a drag to {100, 50, 250,
    // 250} is 150 wide, so right becomes 300. The client width is then 300 - 100 - 10 = 190, which
    // the WM_SIZE in the resize step expects.
    if (r->right - r->left < 200) r->right = r->left + 200;
    // TRUE tells the sizing loop that this procedure handled WM_SIZING and may have changed the
    // rectangle.
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The value goes through short and then WORD so that a negative coordinate keeps its 16-bit form.
// For example, at(-55, -18) packs 0xFFC9 into the low word and 0xFFEE into the high word.
LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))); }

// pump reads these two globals. Only the accelerator step sets them, and TearDown nulls the table
// so no later test filters keys through it.
HACCEL g_accel = nullptr;
HWND g_accel_window = nullptr;

// A message loop with the accelerator pre-filter, as the GUI run loop has it.
void pump() {
  MSG msg;
  // The 10000 cap stops a queue that keeps refilling itself from hanging the test. Normally the
  // loop ends when PeekMessageW finds nothing left.
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    // When the table matches a key, TranslateAcceleratorA sends WM_COMMAND itself and the key
    // message is skipped. That is why the accelerator step sees no WM_KEYDOWN for 'S' and no
    // WM_CHAR.
    if (g_accel && TranslateAcceleratorA(g_accel_window, g_accel, &msg)) continue;
    // TranslateMessage posts WM_CHAR for a WM_KEYDOWN. This puts the Ctrl+C character 3 between
    // the 'C' key down and key up in the log.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A drop target that answers as a view of files does and reads the dropped
// names back.
class FileTarget final : public IDropTarget {
 public:
  // Only IUnknown and IDropTarget are handed out. Each success calls AddRef, so the refs count
  // shows whether every reference was released.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so Release only counts down and never deletes. The drop
  // step checks that refs is back to 0 after RevokeDragDrop.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // The effect is LINK only when the data offers CF_HDROP in global memory. The HRESULT from
  // QueryGetData is returned as it came, so a refusal such as DV_E_FORMATETC reaches the caller as
  // the DragEnter result.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    events.push_back("enter");
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    HRESULT hr = data->QueryGetData(&format);
    *effect = hr == S_OK ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    return hr;
  }
  // Every position over the window is accepted as a link. Refusing data happens only in DragEnter.
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    events.push_back("over");
    *effect = DROPEFFECT_LINK;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    events.push_back("leave");
    return S_OK;
  }
  // The drop point is stored as given, in screen coordinates. The effect stays NONE even when
  // names are read. When GetData fails, the drop still returns S_OK with no files recorded.
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
    events.push_back("drop");
    point = pt;
    *effect = DROPEFFECT_NONE;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return S_OK;
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // Passing the index 0xFFFFFFFF to DragQueryFileW asks for the number of names instead of a
    // name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // With a null buffer, the call gives the length of name i without its terminator. The next
      // call passes length + 1 so there is room for the terminator.
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      std::u16string name(length, u'\0');
      const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
      // The string is trimmed to the count actually copied, in case it is shorter than the length
      // asked for.
      name.resize(got);
      files.push_back(name);
    }
    // This frees the HGLOBAL that GetData handed over. The drop step checks that
    // global_memory_count returns to where it was.
    ReleaseStgMedium(&medium);
    return S_OK;
  }
  // Public so the tests can read the reference count, the order of callbacks, the names read and
  // the drop point directly.
  int refs = 0;
  std::vector<std::string> events;
  std::vector<std::u16string> files;
  POINTL point{};
};

// Each test gets one framed, visible, foreground window whose messages go to desk_proc. The clock
// is held so that time moves only through advance_clock_ms.
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the clock held, the 200 ms gap between clicks and the 1000 ms pause are exact. This
    // makes double-click detection repeat the same way every run.
    win32test::hold_clock(true);
    win32test::reset_keyboard();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = desk_proc;
    wc.lpszClassName = u"DeskFramed";
    // The return value is ignored, so a later test that registers this class name again carries on
    // either way.
    RegisterClassExW(&wc);
    // Outer rectangle (100, 50)-(400, 250); a caption, 3-pixel dialog frame
    // and client edge put the client area at (105, 78), 290 x 167.
    top = CreateWindowExW(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, u"DeskFramed", u"Desk",
                          WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // With the outer rectangle at 100, 50 and a 5/28/5/5 frame, the client origin comes to 105,
    // 78, as the comment above says.
    ASSERT_NE(top, nullptr);
    SetForegroundWindow(top);
    // Activation and focus messages from creation are pumped and then cleared, so each test starts
    // with an empty log.
    pump();
    seen().clear();
  }
  void TearDown() override {
    g_accel = nullptr;
    win32test::reset_keyboard();
    DestroyWindow(top);
    pump();
    // Every window a test makes must be destroyed by the time TearDown finishes, or this count
    // fails.
    EXPECT_EQ(win32test::window_count(), 0u);
    win32test::hold_clock(false);
  }
  HWND top = nullptr;
};

TEST_F(Desktop, FrameGeometry) {
  RECT outer{}, client{};
  ASSERT_TRUE(GetWindowRect(top, &outer));
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 50);
  EXPECT_EQ(outer.right, 400);
  EXPECT_EQ(outer.bottom, 250);
  GetClientRect(top, &client);
  // The client width is 300 - 5 - 5 = 290 and the height is 200 - 28 - 5 = 167. These are the same
  // growths as the "framed" case of the metrics table.
  EXPECT_EQ(client.right, 290);
  EXPECT_EQ(client.bottom, 167);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  EXPECT_EQ(origin.x, 105);
  EXPECT_EQ(origin.y, 78);
  POINT back{200, 100};
  ScreenToClient(top, &back);
  // Screen (200, 100) minus the client origin (105, 78) gives client (95, 22).
  EXPECT_EQ(back.x, 95);
  EXPECT_EQ(back.y, 22);

  // A sizing frame added to the live style shows after SWP_FRAMECHANGED only.
  SetWindowLongPtrW(top, GWL_STYLE, GetWindowLongPtrW(top, GWL_STYLE) | WS_THICKFRAME);
  GetClientRect(top, &client);
  // Changing the style alone leaves the cached frame in place, so the width is still 290 until
  // SWP_FRAMECHANGED.
  EXPECT_EQ(client.right, 290);
  SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetWindowRect(top, &outer);
  GetClientRect(top, &client);
  EXPECT_EQ(outer.right - outer.left, 300);
  // Width is 300 - 2 * 10 = 280 and height is 200 - 33 - 10 = 157, matching the "framed and
  // resizable" growths {10, 33, 10, 10}.
  EXPECT_EQ(client.right, 280);   // 10 a side
  EXPECT_EQ(client.bottom, 157);  // 33 above, 10 below
  pump();

  // A menu bar takes its 20 pixels off the client area.
  HMENU bar = CreateMenu();
  ASSERT_TRUE(SetMenu(top, bar));
  EXPECT_EQ(GetMenu(top), bar);
  GetClientRect(top, &client);
  // The height is 157 from the sizing frame minus 20 for the bar, giving 137.
  EXPECT_EQ(client.bottom, 137);
  // The bar is detached before DestroyMenu so the window never holds a menu handle that has been
  // destroyed.
  SetMenu(top, nullptr);
  DestroyMenu(bar);

  SetWindowTextW(top, u"Renamed");
  char16_t title[32];
  GetWindowTextW(top, title, 32);
  EXPECT_EQ(std::u16string(title), u"Renamed");
}

TEST(DesktopMetrics, AdjustWindowRectExAndScreen) {
  struct Case {
    const char* what;
    DWORD style;
    DWORD ex_style;
    BOOL menu;
    // Gives how many pixels AdjustWindowRectEx adds on each side of the client rectangle {100,
    // 100, 600, 400}.
    RECT grown;  // how far each side grows
  };
  const Case cases[] = {
      {"framed", WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0x300, FALSE, {5, 28, 5, 5}},
      {"framed and resizable", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 0x300,
       FALSE, {10, 33, 10, 10}},
      {"owned tool", WS_CAPTION | WS_SYSMENU, 0x180, FALSE, {3, 20, 3, 3}},
      {"floating tool", WS_CAPTION | WS_SYSMENU, 0x188, FALSE, {3, 20, 3, 3}},
      {"floating bare", WS_CLIPCHILDREN, 0x188, FALSE, {0, 0, 0, 0}},
      {"bare", WS_CLIPCHILDREN, 0, FALSE, {0, 0, 0, 0}},
      {"dialog", WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, FALSE, {3, 3, 3, 3}},
      {"overlapped window with a menu", WS_OVERLAPPEDWINDOW, 0, TRUE, {8, 51, 8, 8}},
      {"border only", WS_BORDER, 0, FALSE, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT r{100, 100, 600, 400};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex_style));
    // For example, the "framed" case grows the rectangle to {95, 72, 605, 405}, so the checks find
    // 5, 28, 5 and 5.
    EXPECT_EQ(100 - r.left, c.grown.left);
    EXPECT_EQ(100 - r.top, c.grown.top);
    EXPECT_EQ(r.right - 600, c.grown.right);
    EXPECT_EQ(r.bottom - 400, c.grown.bottom);
  }
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1920);
  // The full-screen height here is the screen height less 63. The same difference holds after
  // resizing: 1024 - 63 = 961.
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 1017);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  win32test::set_screen_size(1280, 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 961);
  // The screen size is process-wide, so it is set back for the tests that follow.
  win32test::set_screen_size(1920, 1080);
}

// For each step, the log is cleared, act runs, the queue is pumped, and the log must then equal
// expect exactly, in order.
struct Step {
  const char* what;
  std::function<void()> act;
  std::vector<Msg> expect;
};

TEST_F(Desktop, MessageSequences) {
  const HWND w = top;
  // Client (10, 10) lies at screen (115, 88).
  const WPARAM wheel_back = MAKEWPARAM(MK_SHIFT, static_cast<WORD>(static_cast<short>(-120)));
  // RegisterDragDrop keeps a pointer to target until RevokeDragDrop, so the target must outlive
  // the drop step.
  FileTarget target;
  // Ctrl plus the virtual key 'S' maps to command 7, which arrives as WM_COMMAND with
  // MAKEWPARAM(7, 1). A high word of 1 marks a command that came from an accelerator.
  ACCEL save{FVIRTKEY | FCONTROL, 'S', 7};
  const std::vector<Step> steps = {
      {"a double click",
       [&] {
         win32::click(w, 10, 10);
         win32test::advance_clock_ms(200);
         // The class has CS_DBLCLKS and the second press comes 200 ms after the first at the same
         // point, within the 500 ms double-click time. So the second press arrives as
         // WM_LBUTTONDBLCLK.
         win32::click(w, 10, 10);
       },
       {{w, WM_MOUSEMOVE, 0, at(10, 10)},
        {w, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)},
        {w, WM_LBUTTONUP, 0, at(10, 10)},
        {w, WM_MOUSEMOVE, 0, at(10, 10)},
        {w, WM_LBUTTONDBLCLK, MK_LBUTTON, at(10, 10)},
        {w, WM_LBUTTONUP, 0, at(10, 10)}}},
      {"a drag with the capture, then the capture released",
       [&] {
         // The 1000 ms pause is longer than the double-click time, so this press is a plain
         // WM_LBUTTONDOWN at the pointer's last spot, client (10, 10).
         win32test::advance_clock_ms(1000);
         win32::press(Button::kLeft);
         SetCapture(w);
         // Screen (50, 60) minus the client origin (105, 78) is (-55, -18). The messages still
         // reach w only because w holds the capture.
         win32::move_pointer(50, 60);  // outside the window
         win32::release(Button::kLeft);
         pump();
         // Releasing the capture sends WM_CAPTURECHANGED with lparam 0, since no window takes the
         // capture over.
         ReleaseCapture();
       },
       {{w, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)},
        {w, WM_MOUSEMOVE, MK_LBUTTON, at(-55, -18)},
        {w, WM_LBUTTONUP, 0, at(-55, -18)},
        {w, WM_CAPTURECHANGED, 0, 0}}},
      {"Ctrl+C through TranslateMessage",
       [&] {
         win32::inject_key(w, VK_CONTROL, true);
         win32::inject_key(w, 'C', true);
         win32::inject_key(w, 'C', false);
         // Ctrl+C gives the control character 3, which is 'C' - 'A' + 1.
         win32::inject_key(w, VK_CONTROL, false);
       },
       {{w, WM_KEYDOWN, VK_CONTROL, 0},
        {w, WM_KEYDOWN, 'C', 0},
        {w, WM_CHAR, 3, 0},
        {w, WM_KEYUP, 'C', 0},
        {w, WM_KEYUP, VK_CONTROL, 0}}},
      {"Shift with the wheel",
       [&] {
         // Client (20, 30) is screen (125, 108). WM_MOUSEWHEEL carries screen coordinates, while
         // the move before it carries client coordinates.
         win32::move_to(w, 20, 30);
         win32::inject_key(w, VK_SHIFT, true);
         pump();
         win32::turn_wheel(-120);
         pump();
         win32::inject_key(w, VK_SHIFT, false);
       },
       {{w, WM_MOUSEMOVE, 0, at(20, 30)},
        {w, WM_KEYDOWN, VK_SHIFT, 0},
        {w, WM_MOUSEWHEEL, wheel_back, at(125, 108)},
        {w, WM_KEYUP, VK_SHIFT, 0}}},
      {"an accelerator: the command, sent, instead of the key and its character",
       [&] {
         // The table lives only for this step and is destroyed and nulled after the pump, so later
         // steps' keys reach the window directly.
         g_accel = CreateAcceleratorTableA(&save, 1);
         g_accel_window = w;
         win32::inject_key(w, VK_CONTROL, true);
         win32::inject_key(w, 'S', true);
         win32::inject_key(w, 'S', false);
         // Only the key down is matched against the table, so the 'S' key up and the Ctrl messages
         // still arrive as usual.
         win32::inject_key(w, VK_CONTROL, false);
         pump();
         DestroyAcceleratorTable(g_accel);
         g_accel = nullptr;
       },
       {{w, WM_KEYDOWN, VK_CONTROL, 0},
        {w, WM_COMMAND, MAKEWPARAM(7, 1), 0},
        {w, WM_KEYUP, 'S', 0},
        {w, WM_KEYUP, VK_CONTROL, 0}}},
      {"a mouse leave, once",
       [&] {
         // Asks for one WM_MOUSELEAVE once the pointer leaves w.
         TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, w, HOVER_DEFAULT};
         ASSERT_TRUE(TrackMouseEvent(&track));
         pump();
         win32::move_pointer(20, 20);
         pump();
         // Screen (20, 20) is outside the window, which starts at 100, 50, so the first move
         // produces the leave. The second move is also outside and produces nothing more, since
         // the tracking ended with the first leave.
         win32::move_pointer(10, 20);
       },
       {{w, WM_MOUSELEAVE, 0, 0}}},
      {"an application switch and back",
       [&] {
         SetFocus(w);
         pump();
         // The focus messages from SetFocus are cleared, so the expected list starts with the
         // switch away.
         seen().clear();
         win32test::switch_application(false);
         EXPECT_EQ(GetForegroundWindow(), nullptr);
         EXPECT_EQ(GetActiveWindow(), nullptr);
         win32test::switch_application(true);
         EXPECT_EQ(GetForegroundWindow(), w);
       },
       {{w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_ACTIVATEAPP, FALSE, 0},
        {w, WM_KILLFOCUS, 0, 0},
        {w, WM_ACTIVATEAPP, TRUE, 0},
        {w, WM_ACTIVATE, WA_CLICKACTIVE, 0},
        {w, WM_SETFOCUS, 0, 0}}},
      {"text: a character beyond U+FFFF arrives as one WM_UNICHAR",
       [&] { win32::type_text(u"a\U0001F600"); },
       {{w, WM_KEYDOWN, VK_PACKET, 0},
        {w, WM_CHAR, 'a', 0},
        {w, WM_KEYUP, VK_PACKET, 0},
        {w, WM_UNICHAR, 0x1F600, 1}}},
      {"a resize by the right edge, kept at the procedure's minimum",
       [&] {
         auto r = win32test::drag_window_edge(w, WMSZ_RIGHT, {100, 50, 250, 250});
         EXPECT_EQ(r.right, 300);
       },
       {{w, WM_SIZING, WMSZ_RIGHT, 0}, {w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(190, 167)}}},
      {"the close box asks; the window stays",
       [&] {
         win32::close_window(w);
         EXPECT_TRUE(IsWindow(w));
       },
       {{w, WM_CLOSE, 0, 0}}},
      {"three files dropped on a registered target",
       [&] {
         // OLE must be initialised before RegisterDragDrop. The test without OLE shows it failing
         // with E_OUTOFMEMORY.
         ASSERT_EQ(OleInitialize(nullptr), S_OK);
         ASSERT_EQ(RegisterDragDrop(w, &target), S_OK);
         EXPECT_EQ(RegisterDragDrop(w, &target), DRAGDROP_E_ALREADYREGISTERED);
         // The number of global blocks is taken before the drop, to show afterwards that the
         // target's ReleaseStgMedium freed the medium.
         const size_t blocks = win32test::global_memory_count();
         IDataObject* files = win32test::make_file_drop({u"C:\\a.txt", u"C:\\b c\\d.wav", u"C:\\\u00e9t\u00e9.png"});
         // Screen (150, 100) is client (45, 22). Each of the two drops moves the pointer there,
         // which explains the two WM_MOUSEMOVE entries expected for this step.
         auto result = win32test::drop(files, 150, 100);
         files->Release();
         EXPECT_TRUE(result.reached);
         EXPECT_EQ(result.enter_effect, static_cast<uint32_t>(DROPEFFECT_LINK));
         EXPECT_TRUE(result.dropped);
         EXPECT_EQ(win32test::global_memory_count(), blocks);  // the medium was released
         EXPECT_EQ(target.events, (std::vector<std::string>{"enter", "over", "drop"}));
         EXPECT_EQ(target.files, (std::vector<std::u16string>{u"C:\\a.txt", u"C:\\b c\\d.wav", u"C:\\\u00e9t\u00e9.png"}));
         EXPECT_EQ(target.point.x, 150);
         // Data without CF_HDROP is refused at DragEnter.
         target.events.clear();
         IDataObject* text = win32test::make_data_without_files();
         result = win32test::drop(text, 150, 100);
         text->Release();
         // This is DragEnter passing back QueryGetData's refusal of data that has no CF_HDROP.
         EXPECT_EQ(result.enter, DV_E_FORMATETC);
         EXPECT_EQ(result.enter_effect, static_cast<uint32_t>(DROPEFFECT_NONE));
         EXPECT_FALSE(result.dropped);
         // A refused enter ends with DragLeave and never reaches Drop.
         EXPECT_EQ(target.events, (std::vector<std::string>{"enter", "leave"}));
         ASSERT_EQ(RevokeDragDrop(w), S_OK);
         EXPECT_EQ(RevokeDragDrop(w), DRAGDROP_E_NOTREGISTERED);
         // Zero means every AddRef made during registration and the drops was matched by a
         // Release.
         EXPECT_EQ(target.refs, 0);
         OleUninitialize();
       },
       {{w, WM_MOUSEMOVE, 0, at(45, 22)}, {w, WM_MOUSEMOVE, 0, at(45, 22)}}},
  };
  // Steps run in list order against one window, so the pointer position, the capture and the clock
  // carry from one step into the next.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    seen().clear();
    step.act();
    pump();
    EXPECT_EQ(seen(), step.expect);
  }
}

TEST(DesktopDrops, NothingRegisteredNoOleAndBadLists) {
  ui_test::register_class(u"DropPlain", 0);
  HWND w = CreateWindowExW(0, u"DropPlain", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  FileTarget target;
  // Without OleInitialize, registration fails and no drop can reach a target.
  EXPECT_EQ(RegisterDragDrop(w, &target), E_OUTOFMEMORY);  // OLE not initialised
  IDataObject* files = win32test::make_file_drop({u"C:\\x"});
  EXPECT_FALSE(win32test::drop(files, 10, 10).reached);
  // A list whose names cannot be given.
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  ASSERT_EQ(files->GetData(&format, &medium), S_OK);
  // The injected failure makes the length query for name 0 give 0, though the list holds one name.
  // The calls after it read the list normally.
  win32test::inject_failure("DragQueryFileW", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, nullptr, 0), 0u);
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 1, nullptr, 0), 0u);  // past the end
  char16_t small[3];
  // "C:\x" does not fit in 3 characters, so 2 are copied and the third slot holds the terminator.
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, small, 3), 2u);  // cut, terminated
  EXPECT_EQ(std::u16string(small), u"C:");
  ReleaseStgMedium(&medium);
  EXPECT_EQ(medium.hGlobal, nullptr);
  // A block too short for its header gives nothing.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 3);
  EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(junk), 0xFFFFFFFF, nullptr, 0), 0u);
  GlobalFree(junk);
  files->Release();
  DestroyWindow(w);
}

TEST(DesktopClipboard, StoreAndGlobalMemory) {
  win32test::clear_clipboard();
  const size_t blocks = win32test::global_memory_count();
  // EmptyClipboard needs the clipboard to be open, and fails with ERROR_CLIPBOARD_NOT_OPEN when it
  // is not.
  EXPECT_FALSE(EmptyClipboard());  // not open
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  const char16_t text[] = u"h\u00e9";
  // sizeof text is 6 bytes: three char16_t for 'h', the accented letter and the terminator.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), sizeof text);
  void* p = GlobalLock(block);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, text, sizeof text);
  // GlobalUnlock gives FALSE with NO_ERROR when the lock count drops to zero. Only a nonzero last
  // error would mean it failed.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // From here on the clipboard owns block, and the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_UNICODETEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // nothing made from another format
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(EnumClipboardFormats(0), 0u);  // closed
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  // IsClipboardFormatAvailable works while the clipboard is closed, unlike EnumClipboardFormats.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  std::u16string got;
  ASSERT_TRUE(win32test::clipboard_text(&got));
  EXPECT_EQ(got, u"h\u00e9");
  // Emptying frees what the clipboard held.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  // The count is back to its starting value, which shows that emptying freed block.
  EXPECT_EQ(win32test::global_memory_count(), blocks);
  // GlobalFree gives its handle back when it fails, and the block was already freed by the
  // clipboard.
  EXPECT_EQ(GlobalFree(block), block);  // already freed: the handle comes back
  win32test::inject_failure("OpenClipboard", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(OpenClipboard(nullptr));
  HGLOBAL fixed = GlobalAlloc(GPTR, 4);
  EXPECT_EQ(GlobalLock(fixed), fixed);  // a fixed block's handle is its address
  GlobalUnlock(fixed);
  // GlobalFree returns null when it succeeds.
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

TEST(DesktopCursor, MaskRowsIconsAndTheCurrentCursor) {
  // A 20 x 20 mask: rows padded to 16 bits, 4 bytes each.
  std::vector<BYTE> ones(20 * 4, 0xFF);
  HBITMAP mask = CreateBitmap(20, 20, 1, 1, ones.data());
  ASSERT_NE(mask, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(mask, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidthBytes, 4);
  EXPECT_EQ(info.bmHeight, 20);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(GetBitmapBits(mask, 0, nullptr), 80);
  std::vector<uint32_t> pixels(20 * 20, 0x80FF0000u);
  HBITMAP color = CreateBitmap(20, 20, 1, 32, pixels.data());
  // fIcon FALSE makes a cursor, with its hot spot at (3, 4).
  ICONINFO made{FALSE, 3, 4, mask, color};
  const size_t icons = win32test::icon_count();
  HCURSOR cursor = CreateIconIndirect(&made);
  ASSERT_NE(cursor, nullptr);
  DeleteObject(mask);  // the cursor keeps its own copies
  DeleteObject(color);
  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(cursor, &back));
  EXPECT_FALSE(back.fIcon);
  EXPECT_EQ(back.xHotspot, 3u);
  EXPECT_EQ(back.yHotspot, 4u);
  std::vector<BYTE> mask_bytes(80);
  EXPECT_EQ(GetBitmapBits(back.hbmMask, 80, mask_bytes.data()), 80);
  EXPECT_EQ(mask_bytes, ones);
  DeleteObject(back.hbmMask);
  DeleteObject(back.hbmColor);

  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  EXPECT_EQ(win32test::current_cursor(), arrow);
  // SetCursor returns the cursor that was current before the call.
  EXPECT_EQ(SetCursor(cursor), arrow);
  EXPECT_EQ(GetCursor(), cursor);
  EXPECT_TRUE(DestroyIcon(cursor));
  // A second DestroyIcon fails, and the icon count returns to its starting value.
  EXPECT_FALSE(DestroyIcon(cursor));
  EXPECT_EQ(win32test::icon_count(), icons);
  SetCursor(nullptr);
  const int count = win32test::cursor_count();
  // ShowCursor returns the new display counter: one lower after hiding, and back to count after
  // showing.
  EXPECT_EQ(ShowCursor(FALSE), count - 1);
  EXPECT_EQ(ShowCursor(TRUE), count);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);  // depths other than 1 and 32
}

TEST(DesktopMenus, MenuBarItemsAndDeletion) {
  ui_test::register_class(u"MenuHolder", 0);
  HWND w = CreateWindowExW(0, u"MenuHolder", u"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  // The tab and the shortcut text are stored as part of the item text. The item list read back
  // below checks this.
  char cut[] = "Cut\tCtrl+X";
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  // Only the fields named in fMask are read, so fType is left alone for this item.
  item.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_STATE;
  item.fState = MFS_GRAYED;
  item.wID = 1;
  item.dwItemData = 42;
  item.dwTypeData = cut;
  ASSERT_TRUE(InsertMenuItemA(edit, 0, TRUE, &item));
  char title[] = "Edit";
  MENUITEMINFOA sub{};
  sub.cbSize = sizeof sub;
  sub.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
  sub.wID = 0;
  sub.hSubMenu = edit;
  sub.dwTypeData = title;
  ASSERT_TRUE(InsertMenuItemA(bar, 0, TRUE, &sub));
  MENUITEMINFOA separator{};
  separator.cbSize = sizeof separator;
  separator.fMask = MIIM_FTYPE;
  separator.fType = MFT_SEPARATOR;
  ASSERT_TRUE(InsertMenuItemA(bar, 1, TRUE, &separator));
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_TRUE(DrawMenuBar(w));
  EXPECT_EQ(win32test::menu_bar_draw_count(w), 1);
  auto items = win32test::menu_items(bar);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Edit");
  ASSERT_EQ(items[0].children.size(), 1u);
  EXPECT_EQ(items[0].children[0].text, "Cut\tCtrl+X");
  EXPECT_TRUE(items[0].children[0].grayed);
  EXPECT_EQ(items[0].children[0].data, 42u);
  EXPECT_TRUE(items[1].separator);
  // Deleting by position until it fails empties the bar and destroys submenus.
  const size_t menus = win32test::menu_count();
  // Each deletion at position 0 shifts the rest down, so the loop empties the bar and ends on
  // ERROR_MENU_ITEM_NOT_FOUND.
  while (DeleteMenu(bar, 0, MF_BYPOSITION)) {
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  // Only edit was destroyed. The bar itself stays until DestroyMenu is called on it.
  EXPECT_EQ(win32test::menu_count(), menus - 1);
  EXPECT_FALSE(IsMenu(edit));
  SetMenu(w, nullptr);
  DestroyMenu(bar);
  DestroyWindow(w);
  // Accelerator tables round trip.
  ACCEL entries[2] = {{FVIRTKEY | FCONTROL, 'X', 4}, {FVIRTKEY | FSHIFT, VK_F10, 9}};
  HACCEL table = CreateAcceleratorTableA(entries, 2);
  ACCEL copy[2]{};
  // The return value is the number of entries copied, and the entries keep their order.
  EXPECT_EQ(CopyAcceleratorTableA(table, copy, 2), 2);
  EXPECT_EQ(copy[1].key, VK_F10);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // A second destroy of the same table fails.
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST(DesktopRecords, SizesOfTheX64Api) {
  EXPECT_EQ(sizeof(MENUITEMINFOA), 80u);
  EXPECT_EQ(sizeof(OPENFILENAMEW), 152u);
  EXPECT_EQ(sizeof(BROWSEINFOW), 64u);
  EXPECT_EQ(sizeof(TRACKMOUSEEVENT), 24u);
  EXPECT_EQ(sizeof(ICONINFO), 32u);
  EXPECT_EQ(sizeof(FORMATETC), 32u);
  EXPECT_EQ(sizeof(STGMEDIUM), 24u);
  // DROPFILES is a 4-byte offset, an 8-byte POINT and two 4-byte BOOLs, which add up to 20 bytes.
  EXPECT_EQ(sizeof(DROPFILES), 20u);
  EXPECT_EQ(sizeof(BITMAP), 32u);
  // ACCEL is one BYTE, one byte of padding and two WORDs, for 6 bytes.
  EXPECT_EQ(sizeof(ACCEL), 6u);
}

TEST(DesktopDialogs, WideFileDialogsAndFolderBrowser) {
  win32test::DialogRecording recording;
  // The responder works in UTF-8 on both the request and the answer. A title of "cancel" returns
  // the answer as default-built, which the GetSaveFileNameW call below treats as a cancel.
  win32test::set_file_dialog_responder([](const win32test::FileDialogRequest& r) {
    win32test::FileDialogAnswer a;
    if (r.title == "cancel") return a;
    a.kind = win32test::FileDialogAnswer::kChosen;
    a.file = "C:\\Banks\\\xc3\xa9t\xc3\xa9.fxb";
    return a;
  });
  std::vector<char16_t> buffer(32768, 0);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = u"All Files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  // nMaxFile counts characters. The buffer holds 32768, which leaves room for the terminator.
  ofn.nMaxFile = 32767;
  ofn.lpstrInitialDir = u"C:\\Banks";
  ofn.lpstrTitle = u"Open \u00e9";
  ofn.Flags = OFN_ENABLESIZING | OFN_LONGNAMES | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(buffer.data()), u"C:\\Banks\\\u00e9t\u00e9.fxb");
  // nFileOffset is 9, the length of "C:\Banks\", where the file name begins.
  EXPECT_EQ(ofn.nFileOffset, 9);
  auto requests = win32test::file_dialog_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].wide);
  // The wide title reaches the responder converted to UTF-8.
  EXPECT_EQ(requests[0].title, "Open \xc3\xa9");
  EXPECT_EQ(requests[0].filters.at(0).first, "All Files");
  EXPECT_EQ(requests[0].max_file, 32767u);
  ofn.lpstrTitle = u"cancel";
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  // FALSE together with an extended error of 0 means the user cancelled rather than the dialog
  // failing.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // The responder is global, so it is reset so that no later dialog is answered by this lambda.
  win32test::set_file_dialog_responder(nullptr);

  win32test::set_folder_browser_responder([](const win32test::FolderBrowserRequest& r) {
    // The answer is whatever selection the callback set while the dialog started.
    return win32test::FolderBrowserAnswer{win32test::FolderBrowserAnswer::kChosen, r.selection};
  });
  char16_t display[MAX_PATH + 1] = u"";
  BROWSEINFOW info{};
  info.pszDisplayName = display;
  info.lpszTitle = u"Folder";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  // On BFFM_INITIALIZED, the callback sends BFFM_SETSELECTIONW with wparam TRUE, which means the
  // lparam is a path string. That lparam is info.lParam.
  info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM data) -> int {
    if (message == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
  };
  info.lParam = reinterpret_cast<LPARAM>(u"C:\\Pr\u00f6gramme");
  LPITEMIDLIST item = SHBrowseForFolderW(&info);
  ASSERT_NE(item, nullptr);
  char16_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(item, path));
  EXPECT_EQ(std::u16string(path), u"C:\\Pr\u00f6gramme");
  IMalloc* allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  // The item list from SHBrowseForFolderW is freed with the shell's allocator.
  allocator->Free(item);
  EXPECT_TRUE(win32test::folder_browser_requests().back().wide);
  win32test::set_folder_browser_responder(nullptr);
}

// Choosers answered as a Linux user answers (zenity's chooser, the
// terminal): a path the Windows form carries back unchanged comes in that
// form; one it cannot (a name holding a backslash, which would separate
// there, or a name that is not UTF-8) is refused with a box titled as the
// chooser, and the user who presses its OK is asked again, as the system's
// dialog does.
TEST(DesktopDialogs, LinuxAnswersTheWindowsFormCannotCarryAreAskedAgain) {
  win32test::DialogRecording recording;
  const std::string backslash =
      "A name in this path holds a backslash (\\), which would be read as a folder separator and lead to another "
      "place. Please choose a name without a backslash.";
  const std::string not_utf8 = "A name in this path is not valid UTF-8 text, so it cannot be used. Please choose another name.";
  const struct {
    std::string refused;
    std::string shown;
    std::string why;
  } cases[] = {
      {"/home/me/back/a\\b.pbk", "/home/me/back/a\\b.pbk", backslash},
      {"/home/me/a\\b/c.pbk", "/home/me/a\\b/c.pbk", backslash},
      {"/home/me/\\", "/home/me/\\", backslash},
      {"/home/me/B\xE4nk.pbk", "/home/me/B\uFFFDnk.pbk", not_utf8},
  };
  std::vector<std::string> answers;
  // Every refusal box is answered OK, which leads the chooser to ask again.
  win32test::set_message_box_responder([](const win32test::MessageBoxRequest&) { return IDOK; });
  // Each time the dialog asks, it takes the front answer from the queue. An empty queue returns
  // the default answer, which counts as a cancel.
  win32test::set_file_dialog_responder([&answers](const win32test::FileDialogRequest&) {
    win32test::FileDialogAnswer a;
    if (answers.empty()) return a;
    a.kind = win32test::FileDialogAnswer::kChosenOnLinux;
    a.file = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  win32test::set_folder_browser_responder([&answers](const win32test::FolderBrowserRequest&) {
    win32test::FolderBrowserAnswer a;
    if (answers.empty()) return a;
    a.kind = win32test::FolderBrowserAnswer::kChosenOnLinux;
    a.folder = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  for (const auto& c : cases) {
    for (const testsupport::Chooser chooser : testsupport::kChoosers) {
      SCOPED_TRACE(c.refused + " in " + testsupport::chooser_name(chooser));
      win32test::clear_dialog_requests();
      // There are two answers, so the refused path is used up first and the good one is taken when
      // the chooser asks again.
      answers = {c.refused, "/home/me/\u00e9t\u00e9 x"};
      const testsupport::Chosen chosen = testsupport::choose_through(chooser, nullptr);
      ASSERT_TRUE(chosen.taken);
      EXPECT_TRUE(answers.empty()) << "asked again";
      // The Linux path comes back on drive Z:, with each slash turned into a backslash.
      EXPECT_EQ(chosen.path, "Z:\\home\\me\\\u00e9t\u00e9 x");
      const std::vector<win32test::MessageBoxRequest> boxes = win32test::message_box_requests();
      // Exactly one box appears per refusal, and its text is the path as shown, then a blank line,
      // then the reason.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, chosen.title);
      EXPECT_EQ(boxes[0].text, c.shown + "\n\n" + c.why);
    }
  }
  // Cancelled after a refusal: nothing chosen, no failure.
  win32test::clear_dialog_requests();
  // Only the refused answer is queued, so the second ask finds the queue empty and cancels.
  answers = {cases[0].refused};
  char buffer[1024] = "kept";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // A cancel leaves the caller's buffer as it was.
  EXPECT_STREQ(buffer, "kept");
  EXPECT_EQ(win32test::message_box_requests().size(), 1u);
  win32test::set_file_dialog_responder(nullptr);
  win32test::set_folder_browser_responder(nullptr);
  win32test::set_message_box_responder(nullptr);
}

TEST(DesktopUrls, FileUrlsOfPaths) {
  struct Case {
    const char16_t* path;
    const char16_t* url;
    HRESULT result;
  };
  const Case cases[] = {
      {u"C:\\a b\\c.txt", u"file:///C:/a%20b/c.txt", S_OK},
      {u"C:\\\u00e9t\u00e9\\#1%.wav", u"file:///C:/\u00e9t\u00e9/%231%25.wav", S_OK},
      {u"\\\\server\\share\\x", u"file://server/share/x", S_OK},
      {u"file:///C:/kept", u"file:///C:/kept", S_FALSE},
  };
  for (const Case& c : cases) {
    char16_t url[2084];
    DWORD size = 2084;
    EXPECT_EQ(UrlCreateFromPathW(c.path, url, &size, 0), c.result);
    EXPECT_EQ(std::u16string(url), std::u16string(c.url));
    // The size returned is the URL's length without its terminator.
    EXPECT_EQ(size, std::u16string(c.url).size());
    // And back to the path.
    if (c.result == S_OK) {
      char16_t back[MAX_PATH];
      DWORD back_size = MAX_PATH;
      ASSERT_EQ(PathCreateFromUrlW(url, back, &back_size, 0), S_OK);
      EXPECT_EQ(std::u16string(back), std::u16string(c.path));
    }
  }
  char16_t small[4];
  DWORD size = 4;
  EXPECT_EQ(UrlCreateFromPathW(u"C:\\x", small, &size, 0), E_POINTER);
  EXPECT_EQ(size, 13u);
}

TEST_F(Desktop, ActivationFailureAndFocus) {
  ui_test::register_class(u"DeskOther", 0);
  HWND other = CreateWindowExW(0, u"DeskOther", u"", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  win32test::inject_failure("SetActiveWindow", ERROR_ACCESS_DENIED);
  // The injected failure makes the first call return null and leaves top active. The second call
  // succeeds and returns top, the window that was active before.
  EXPECT_EQ(SetActiveWindow(other), nullptr);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(SetActiveWindow(other), top);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(GetFocus(), other);  // DefWindowProc's WM_ACTIVATE gave it the focus
  // The WM_ACTIVATE lparam and the WM_KILLFOCUS wparam both name other as the window taking over.
  EXPECT_EQ((std::vector<Msg>{{top, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other)},
                              {top, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0}}),
            seen());
  DestroyWindow(other);
  // Destroying other does not give the activation back to top.
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

// Showing a top-level window activates it with the commands that say so,
// as a program's first window is active without a click; the others, and
// any child window, leave the active window as it was.
TEST(DesktopShow, ShowCommandsThatActivate) {
  ui_test::register_class(u"DeskShown", 0);
  struct Case {
    int command;
    bool activates;
  };
  constexpr int kShowMinNoActive = 7;  // SW_SHOWMINNOACTIVE
  const Case cases[] = {{SW_SHOWNORMAL, true},       {SW_SHOW, true},          {SW_SHOWMAXIMIZED, true},
                        {SW_RESTORE, true},          {SW_SHOWDEFAULT, true},   {SW_SHOWNA, false},
                        {SW_SHOWNOACTIVATE, false},  {kShowMinNoActive, false}, {SW_HIDE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case relies on the previous case's DestroyWindow having left no window active.
    ASSERT_EQ(GetActiveWindow(), nullptr);
    HWND w = CreateWindowExW(0, u"DeskShown", u"", WS_OVERLAPPEDWINDOW, 10, 10, 100, 80, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    HWND child = CreateWindowExW(0, u"DeskShown", u"", WS_CHILD, 0, 0, 20, 20, w, nullptr, nullptr, nullptr);
    ShowWindow(child, c.command);
    // Showing a child window never changes the active window, whatever the command.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // ShowWindow returns FALSE because w was hidden before the call.
    EXPECT_FALSE(ShowWindow(w, c.command));
    EXPECT_EQ(GetActiveWindow(), c.activates ? w : nullptr);
    EXPECT_EQ(GetForegroundWindow(), c.activates ? w : nullptr);
    EXPECT_EQ(GetFocus(), c.activates ? w : nullptr);
    DestroyWindow(w);
  }
  // A second window shown takes the activation from the first; shown
  // without activation, it leaves the first active.
  HWND first = CreateWindowExW(0, u"DeskShown", u"", WS_OVERLAPPEDWINDOW, 10, 10, 100, 80, nullptr, nullptr,
                               nullptr, nullptr);
  HWND quiet = CreateWindowExW(0, u"DeskShown", u"", WS_POPUP, 10, 10, 100, 80, nullptr, nullptr, nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"DeskShown", u"", WS_POPUP, 10, 10, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(first, SW_SHOWNORMAL);
  ShowWindow(quiet, SW_SHOWNA);
  // Showing with SW_SHOWNA leaves first active.
  EXPECT_EQ(GetActiveWindow(), first);
  ShowWindow(second, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), second);
  DestroyWindow(second);
  DestroyWindow(quiet);
  DestroyWindow(first);
  EXPECT_EQ(win32test::window_count(), 0u);
}

}  // namespace
