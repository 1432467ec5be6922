// The numeric keypad through the X server: each keypad key is the digit or
// the caret key that the server's keymap makes of it in the state the key
// came with (Num Lock, Shift), and its virtual key follows, as Windows gives
// them: VK_NUMPAD7 with its character, or VK_HOME alone; its key messages
// carry the extended bit as Windows's do (the keypad's Enter and /, not its
// caret keys). Keys are pressed
// with XTest into a window embedded in an X window of the test's own, Num
// Lock locked on and off on the server. Keys are named by their keysym
// without Num Lock: a layout may put the keysym of a digit on another key
// as well (a second decimal key), never these.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.h"
#include "win32/user_input.h"
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11_host.h"
#include "x11_waits.h"

namespace {

using namespace ui_test;

// Pumps until `done` holds, with a limit only a stuck test reaches.
const auto pump_until = x11_waits::pumping(pump);

// What a window heard of a key: presses with Shift held or not as
// GetKeyState said then, characters, releases. Modifiers' own messages are
// left out.
struct Heard {
  UINT message;
  WPARAM wparam;
  bool shift = false;  // a press: Shift held as the window read it
  bool operator==(const Heard& o) const {
    return message == o.message && wparam == o.wparam && (message != WM_KEYDOWN || shift == o.shift);
  }
};
std::ostream& operator<<(std::ostream& os, const Heard& h) {
  const char* name = h.message == WM_KEYDOWN ? "down" : h.message == WM_KEYUP ? "up" : "char";
  os << "{" << name << " 0x" << std::hex << h.wparam << std::dec;
  if (h.message == WM_KEYDOWN) os << (h.shift ? " with Shift" : " without Shift");
  return os << "}";
}

std::vector<Heard> g_heard;

bool is_modifier(WPARAM vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_NUMLOCK; }

void note(UINT message, WPARAM wparam) {
  if (message == WM_CHAR) g_heard.push_back(Heard{message, wparam});
  if ((message == WM_KEYDOWN || message == WM_KEYUP) && !is_modifier(wparam))
    g_heard.push_back(Heard{message, wparam, GetKeyState(VK_SHIFT) < 0});
}

// Where a key message says its key lies: the scan code and the extended
// bit of its lParam. Modifiers' messages too.
struct Struck {
  UINT message;
  WPARAM vk;
  unsigned scan;
  bool extended;
  bool operator==(const Struck&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Struck& s) {
  return os << "{" << (s.message == WM_KEYDOWN ? "down" : "up") << " 0x" << std::hex << s.vk << " at 0x" << s.scan
            << std::dec << (s.extended ? ", extended" : "") << "}";
}

std::vector<Struck> g_struck;

bool g_focus_lost = false;

LRESULT CALLBACK hearing_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  note(message, wparam);
  if (message == WM_KEYDOWN || message == WM_KEYUP)
    g_struck.push_back(Struck{message, wparam, unsigned(lparam >> 16) & 0xFF, ((lparam >> 24) & 1) != 0});
  if (message == WM_KILLFOCUS) g_focus_lost = true;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

WNDPROC g_edit_proc = nullptr;
LRESULT CALLBACK edit_spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  note(message, wparam);
  return CallWindowProcW(g_edit_proc, hwnd, message, wparam, lparam);
}

class Keypad : public x11_host::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    num_lock = XkbKeysymToModifiers(display, XK_Num_Lock);
    ASSERT_NE(num_lock, 0u) << "the server's keymap has no Num Lock modifier";
    register_class(u"X11Keypad", 0, hearing_proc);
    hwnd = CreateWindowExW(0, u"X11Keypad", u"", WS_CHILD | WS_VISIBLE, 10, 10, 120, 40, x11_host::as_parent(parent),
                           nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    g_heard.clear();
    g_struck.clear();
  }
  void TearDown() override {
    if (display) lock_num_lock(false);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    pump();
    EXPECT_EQ(win32test::x11_resource_count(), 0u);
    Fixture::TearDown();
  }

  // The keyboard to a window of ours, once the server says it is there.
  bool keys_to(HWND window) {
    SetFocus(window);
    const auto x_window = static_cast<::Window>(win32::x11_window_of(hwnd));
    return pump_until([&] { return x11_waits::has_focus(display, x_window); });
  }
  // The host gives the keyboard back to our window, which takes keys once
  // it has heard that: typed before, they reach no window.
  bool keyboard_back(::Window ours) {
    XSetInputFocus(display, ours, RevertToParent, CurrentTime);
    XSync(display, False);
    return pump_until([&] { return GetFocus() == hwnd; });
  }
  void lock_num_lock(bool on) {
    XkbLockModifiers(display, XkbUseCoreKbd, num_lock, on ? num_lock : 0);
    XSync(display, False);
  }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XSync(display, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }
  // Everything typed before has been heard once the window hears a key
  // of no meaning to it typed after.
  bool all_heard() {
    tap(XK_F9);
    return pump_until([] {
      return std::any_of(g_heard.begin(), g_heard.end(),
                         [](const Heard& h) { return h.message == WM_KEYUP && h.wparam == VK_F9; });
    });
  }
  std::vector<Heard> heard_before_the_end() {
    std::vector<Heard> out;
    for (const Heard& h : g_heard)
      if (h.wparam != VK_F9 || h.message == WM_CHAR) out.push_back(h);
    return out;
  }

  unsigned num_lock = 0;
  HWND hwnd = nullptr;
};

// Each keypad key in each state of Num Lock and Shift. With Num Lock it is
// a digit, without it the caret key; Shift turns it as the server's keymap
// says (X's usual keymaps turn a digit into its caret key, some turn either
// way), and where Shift only made the digit a caret key, Windows gives that
// key without Shift (Home, not Shift+Home). The keys that are the same
// either way, too.
TEST_F(Keypad, EachKeyIsTheDigitOrTheCaretKeyTheServerMakesOfIt) {
  ASSERT_TRUE(keys_to(hwnd));
  const struct {
    KeySym key;  // the key, by its keysym without Num Lock
    UINT digit, caret;
    char typed;
  } keys[] = {
      {XK_KP_Insert, VK_NUMPAD0, VK_INSERT, '0'}, {XK_KP_End, VK_NUMPAD1, VK_END, '1'},
      {XK_KP_Down, VK_NUMPAD2, VK_DOWN, '2'},     {XK_KP_Next, VK_NUMPAD3, VK_NEXT, '3'},
      {XK_KP_Left, VK_NUMPAD4, VK_LEFT, '4'},     {XK_KP_Begin, VK_NUMPAD5, VK_CLEAR, '5'},
      {XK_KP_Right, VK_NUMPAD6, VK_RIGHT, '6'},   {XK_KP_Home, VK_NUMPAD7, VK_HOME, '7'},
      {XK_KP_Up, VK_NUMPAD8, VK_UP, '8'},         {XK_KP_Prior, VK_NUMPAD9, VK_PRIOR, '9'},
      {XK_KP_Delete, VK_DECIMAL, VK_DELETE, '.'},
      // The same key whatever Num Lock says: `caret` repeats `digit`.
      {XK_KP_Enter, VK_RETURN, VK_RETURN, '\r'},       {XK_KP_Add, VK_ADD, VK_ADD, '+'},
      {XK_KP_Subtract, VK_SUBTRACT, VK_SUBTRACT, '-'}, {XK_KP_Multiply, VK_MULTIPLY, VK_MULTIPLY, '*'},
      {XK_KP_Divide, VK_DIVIDE, VK_DIVIDE, '/'},
  };
  // Whether the server makes a digit of the key in that state.
  const auto server_digit = [&](KeySym key, unsigned state) {
    unsigned consumed = 0;
    KeySym sym = NoSymbol;
    XkbLookupKeySym(display, XKeysymToKeycode(display, key), state, &consumed, &sym);
    return (sym >= XK_KP_0 && sym <= XK_KP_9) || sym == XK_KP_Decimal;
  };
  for (const auto& k : keys) {
    const bool doubled = k.digit != k.caret;
    for (const bool locked : {true, false}) {
      for (const bool shifted : {false, true}) {
        if (shifted && !doubled) continue;
        SCOPED_TRACE(std::string(XKeysymToString(k.key)) + (locked ? ", Num Lock on" : ", Num Lock off") +
                     (shifted ? ", Shift held" : ""));
        const unsigned plain = locked ? num_lock : 0;
        const bool digit = doubled && server_digit(k.key, plain | (shifted ? ShiftMask : 0));
        if (doubled && !shifted) {
          ASSERT_EQ(digit, locked) << "the server's keymap has no usual keypad";
        }
        const bool shift_taken = shifted && !digit && server_digit(k.key, plain);
        lock_num_lock(locked);
        g_heard.clear();
        if (shifted) key(XK_Shift_L, true);
        tap(k.key);
        if (shifted) key(XK_Shift_L, false);
        ASSERT_TRUE(all_heard());
        const UINT vk = digit ? k.digit : k.caret;
        std::vector<Heard> expected{{WM_KEYDOWN, vk, shifted && !shift_taken}};
        if (digit || !doubled) expected.push_back({WM_CHAR, static_cast<WPARAM>(k.typed)});
        expected.push_back({WM_KEYUP, vk});
        EXPECT_EQ(heard_before_the_end(), expected);
      }
    }
  }
}

// Each key's messages tell where it lies as Windows tells it: the keypad's
// caret keys and digits without the extended bit, the same caret keys in
// the block beside the keypad with it; Enter and / with it on the keypad
// and without it in the main block; Num Lock with it.
TEST_F(Keypad, EachKeysMessagesTellWhetherItLiesOnTheKeypad) {
  ASSERT_TRUE(keys_to(hwnd));
  const struct {
    KeySym key;
    bool num_lock;
    UINT vk;
    unsigned scan;
    bool extended;
  } keys[] = {
      // The keypad without Num Lock: its caret keys.
      {XK_KP_Home, false, VK_HOME, 0x47, false}, {XK_KP_Up, false, VK_UP, 0x48, false},
      {XK_KP_Prior, false, VK_PRIOR, 0x49, false}, {XK_KP_Left, false, VK_LEFT, 0x4B, false},
      {XK_KP_Begin, false, VK_CLEAR, 0x4C, false}, {XK_KP_Right, false, VK_RIGHT, 0x4D, false},
      {XK_KP_End, false, VK_END, 0x4F, false}, {XK_KP_Down, false, VK_DOWN, 0x50, false},
      {XK_KP_Next, false, VK_NEXT, 0x51, false}, {XK_KP_Insert, false, VK_INSERT, 0x52, false},
      {XK_KP_Delete, false, VK_DELETE, 0x53, false},
      // With Num Lock: its digits, at the same places.
      {XK_KP_Home, true, VK_NUMPAD7, 0x47, false}, {XK_KP_Insert, true, VK_NUMPAD0, 0x52, false},
      {XK_KP_Delete, true, VK_DECIMAL, 0x53, false},
      // The caret keys' own block.
      {XK_Home, false, VK_HOME, 0x47, true}, {XK_Up, false, VK_UP, 0x48, true},
      {XK_Prior, false, VK_PRIOR, 0x49, true}, {XK_Left, false, VK_LEFT, 0x4B, true},
      {XK_Right, false, VK_RIGHT, 0x4D, true}, {XK_End, false, VK_END, 0x4F, true},
      {XK_Down, false, VK_DOWN, 0x50, true}, {XK_Next, false, VK_NEXT, 0x51, true},
      {XK_Insert, false, VK_INSERT, 0x52, true}, {XK_Delete, false, VK_DELETE, 0x53, true},
      // Enter and / on the keypad and in the main block, and the keypad's
      // other keys.
      {XK_KP_Enter, false, VK_RETURN, 0x1C, true}, {XK_Return, false, VK_RETURN, 0x1C, false},
      {XK_KP_Divide, false, VK_DIVIDE, 0x35, true}, {XK_slash, false, VK_OEM_2, 0x35, false},
      {XK_KP_Multiply, false, VK_MULTIPLY, 0x37, false}, {XK_KP_Subtract, false, VK_SUBTRACT, 0x4A, false},
      {XK_KP_Add, false, VK_ADD, 0x4E, false},
      {XK_Num_Lock, false, VK_NUMLOCK, 0x45, true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(std::string(XKeysymToString(k.key)) + (k.num_lock ? ", Num Lock on" : ", Num Lock off"));
    lock_num_lock(k.num_lock);
    g_struck.clear();
    tap(k.key);
    ASSERT_TRUE(all_heard());
    std::vector<Struck> struck;
    for (const Struck& s : g_struck)
      if (s.vk != VK_F9) struck.push_back(s);
    EXPECT_EQ(struck, (std::vector<Struck>{{WM_KEYDOWN, k.vk, k.scan, k.extended}, {WM_KEYUP, k.vk, k.scan, k.extended}}));
  }
}

// A key's release is the key its press was, though Num Lock went off
// between them: nothing stays held.
TEST_F(Keypad, AReleaseIsTheKeyThePressWas) {
  ASSERT_TRUE(keys_to(hwnd));
  lock_num_lock(true);
  key(XK_KP_Home, true);  // the keypad's 7
  lock_num_lock(false);
  key(XK_KP_Home, false);
  ASSERT_TRUE(all_heard());
  EXPECT_EQ(heard_before_the_end(),
            (std::vector<Heard>{{WM_KEYDOWN, VK_NUMPAD7}, {WM_CHAR, '7'}, {WM_KEYUP, VK_NUMPAD7}}));
  EXPECT_GE(GetKeyState(VK_NUMPAD7), 0);
  EXPECT_GE(GetKeyState(VK_HOME), 0);
}

// A keypad key let go while the host's window had the keyboard is up once
// the keyboard is back, whichever of its two keys its press was.
TEST_F(Keypad, AKeyLetGoElsewhereIsUpWhenTheKeyboardComesBack) {
  ASSERT_TRUE(keys_to(hwnd));
  const auto ours = static_cast<::Window>(win32::x11_window_of(hwnd));
  lock_num_lock(true);
  key(XK_KP_Home, true);  // the keypad's 7
  ASSERT_TRUE(pump_until([] { return !g_heard.empty(); }));
  EXPECT_LT(GetKeyState(VK_NUMPAD7), 0);
  g_focus_lost = false;
  XSetInputFocus(display, parent, RevertToParent, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(pump_until([] { return g_focus_lost; }));
  key(XK_KP_Home, false);
  ASSERT_TRUE(keyboard_back(ours));
  // The key typed after is read after the keyboard came back.
  ASSERT_TRUE(all_heard());
  EXPECT_GE(GetKeyState(VK_NUMPAD7), 0);
  EXPECT_GE(GetKeyState(VK_HOME), 0);
}

// Keypad keys held while the host's window has the keyboard, when it comes
// back: the one pressed here is still the key its press was, and the other
// of its two is up; the one pressed elsewhere is neither of its two.
TEST_F(Keypad, AKeyHeldAcrossTheKeyboardsReturnIsTheKeyItsPressWas) {
  ASSERT_TRUE(keys_to(hwnd));
  const auto ours = static_cast<::Window>(win32::x11_window_of(hwnd));
  lock_num_lock(true);
  key(XK_KP_Home, true);  // the keypad's 7, pressed here
  ASSERT_TRUE(pump_until([] { return !g_heard.empty(); }));
  g_focus_lost = false;
  XSetInputFocus(display, parent, RevertToParent, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(pump_until([] { return g_focus_lost; }));
  key(XK_KP_Up, true);  // the keypad's 8, pressed elsewhere
  ASSERT_TRUE(keyboard_back(ours));
  // The key typed after is read after the keyboard came back.
  ASSERT_TRUE(all_heard());
  EXPECT_LT(GetKeyState(VK_NUMPAD7), 0) << "held here";
  EXPECT_GE(GetKeyState(VK_HOME), 0) << "the other of the held key's two";
  EXPECT_GE(GetKeyState(VK_NUMPAD8), 0) << "pressed elsewhere";
  EXPECT_GE(GetKeyState(VK_UP), 0) << "pressed elsewhere";
  key(XK_KP_Home, false);
  key(XK_KP_Up, false);
  ASSERT_TRUE(all_heard());
  EXPECT_GE(GetKeyState(VK_NUMPAD7), 0);
}

// A value typed on the keypad into a field whose text is selected replaces
// it; without Num Lock the keypad moves the caret and deletes; Shift with
// Num Lock moves the caret without selecting.
TEST_F(Keypad, AFieldTakesDigitsWithNumLockAndCaretKeysWithout) {
  HWND edit = CreateWindowExA(0, "EDIT", "1000", WS_CHILD | WS_VISIBLE, 2, 2, 100, 16, hwnd, nullptr, nullptr, nullptr);
  g_edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_spy)));
  ASSERT_TRUE(keys_to(edit));
  const auto text = [&] {
    char buffer[32] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    return std::string(buffer);
  };
  const auto type = [&](std::initializer_list<KeySym> keys) {
    g_heard.clear();
    for (KeySym k : keys) tap(k);
    return all_heard();
  };

  lock_num_lock(true);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  ASSERT_TRUE(type({XK_KP_Home, XK_KP_Up, XK_KP_Enter}));  // the keypad's 7, 8 and Enter
  EXPECT_EQ(text(), "78");

  // Without Num Lock the keypad's 7, 1, 4, 6 and . are its caret keys; the
  // digits typed between come from the main block.
  lock_num_lock(false);
  ASSERT_TRUE(type({XK_KP_Home, XK_5, XK_KP_End, XK_9, XK_KP_Left, XK_0}));
  EXPECT_EQ(text(), "57809");
  ASSERT_TRUE(type({XK_KP_Home, XK_KP_Delete, XK_KP_Right, XK_KP_Delete}));
  EXPECT_EQ(text(), "709");
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);

  // Shift with Num Lock on: the caret moves right past the 0, no selection,
  // and the 5 goes in beside it instead of replacing it.
  lock_num_lock(true);
  g_heard.clear();
  key(XK_Shift_L, true);
  tap(XK_KP_Right);  // the keypad's 6, which Shift turns into its caret key
  key(XK_Shift_L, false);
  tap(XK_KP_Begin);  // the keypad's 5
  ASSERT_TRUE(all_heard());
  EXPECT_EQ(text(), "7059");
  DestroyWindow(edit);
}

}  // namespace
