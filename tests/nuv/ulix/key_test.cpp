// Keys: one table from key to character, accelerator entry, menu label,
// equality and order; keys built from key messages with the key-state
// table; the characters TranslateMessage makes on the US layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "nuv/ulix/Key.h"
#include "win32/user_input.h"
#include "win32_testing_keyboard.h"

using nuv::ulix::Key;

namespace {

// Builds a key from a letter's index counted from 'A', so letter('C') holds letter 2, the same
// letter that from_virtual_key('C') is expected to give.
Key letter(char c) { return Key(c - 'A'); }
Key code(int c) { return Key::from_code(c); }
Key with(const Key& modifiers, const Key& k) { return Key(modifiers, k); }
// The three flags are shift, alt and ctrl in that order: Key(true, false, true) is expected to
// equal what Shift and Ctrl held down give, and SHIFT and ALT set only the first and second flag.
const Key SHIFT(true, false, false);
const Key ALT(false, true, false);

// Every test starts and ends with win32test::reset_keyboard, because the tests change key-down
// state and key names through win32test and later tests read them.
class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override { win32test::reset_keyboard(); }
  void TearDown() override { win32test::reset_keyboard(); }
};

}  // namespace

TEST_F(KeyTest, CharacterAcceleratorAndLabel) {
  const struct {
    const char* what;
    Key key;
    const char* character;  // null: no character
    BYTE flags;             // 0: no accelerator
    WORD accel_key;
    const char* label;
  } cases[] = {
      {"Ctrl+C", with(Key::_ctrl, letter('C')), nullptr, FVIRTKEY | FCONTROL, 'C', "Ctrl+C"},
      {"a", letter('A'), "a", FVIRTKEY, 'A', "A"},
      {"Shift+A", with(SHIFT, letter('A')), "A", FVIRTKEY | FSHIFT, 'A', "Shift+A"},
      {"Alt+x", with(ALT, letter('X')), nullptr, FVIRTKEY | FALT, 'X', "Alt+X"},
      {"Shift+F1", with(SHIFT, code(Key::Code_F1)), nullptr, FVIRTKEY | FSHIFT, VK_F1, "Shift+F1"},
      {"Ctrl+Alt+Shift+Enter", with(Key(true, true, true), code(Key::Code_RETURN)), "\r",
       FVIRTKEY | FCONTROL | FALT | FSHIFT, VK_RETURN, "Ctrl+Alt+Shift+Enter"},
      {"Escape", code(Key::Code_ESCAPE), "\x1B", FVIRTKEY, VK_ESCAPE, "Esc"},
      {"Delete", code(Key::Code_DELETE), nullptr, FVIRTKEY, VK_DELETE, "Num Del"},
      // A scan code without the extended bit names the keypad key.
      {"Page Up", code(Key::Code_PAGE_UP), nullptr, FVIRTKEY, VK_PRIOR, "Num 9"},
      {"keypad 9", code(Key::Code_NUM_0 + 9), "9", FVIRTKEY, VK_PRIOR, "Num 9"},
      {"keypad divide", code(Key::Code_NUM_DIVIDE), "/", FVIRTKEY, VK_OEM_2, "/"},
      {"Up", code(Key::Code_UP), nullptr, FVIRTKEY, VK_UP, "Num 8"},
      {"F20", code(Key::Code_F1 + 19), nullptr, FVIRTKEY, VK_F20, "F20"},
      {"comma", code(80), ",", FVIRTKEY, VK_OEM_COMMA, ","},
      {"digit 0", code(93), "0", FVIRTKEY, '0', "0"},
      {"Ctrl+plus", with(Key::_ctrl, code(95)), "=", FVIRTKEY | FCONTROL, VK_OEM_PLUS, "Ctrl+="},
      {"Space", code(Key::Code_SPACE), " ", FVIRTKEY, VK_SPACE, "Space"},
      {"empty", Key(), nullptr, 0, 0, nullptr},
      {"Ctrl alone", Key::_ctrl, nullptr, 0, 0, nullptr},
  };
  // Each case checks the character, then the accelerator and its label, from one key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The output starts non-empty so the test sees get_character write it even when it returns
    // false: a key without a character must leave "" here, not the old text.
    std::string character = "stale";
    EXPECT_EQ(c.key.get_character(character), c.character != nullptr);
    EXPECT_EQ(character, c.character ? c.character : "");
    ACCEL accel{};
    std::string label = "stale";
    // The label comes out of the same call as the accelerator, so it is compared only when an
    // accelerator exists; otherwise it must have been cleared to "".
    const bool has_accel = c.key.get_accelerator(accel, label);
    EXPECT_EQ(has_accel, c.flags != 0);
    if (has_accel) {
      EXPECT_EQ(accel.fVirt, c.flags);
      EXPECT_EQ(accel.key, c.accel_key);
      EXPECT_EQ(label, c.label);
    } else {
      EXPECT_EQ(label, "");
    }
  }
}

TEST_F(KeyTest, KeyNameStartingWithAmpersandIsDoubled) {
  // The French layout names its 1 key "&": a menu would take it for a mnemonic.
  win32test::set_key_name(0x02, false, "&");
  ACCEL accel{};
  std::string label;
  // The label is built from the name set for scan code 0x02, so its single & comes out as && after
  // "Ctrl+", while the accelerator key stays '1'.
  EXPECT_TRUE(with(Key::_ctrl, code(84)).get_accelerator(accel, label));
  EXPECT_EQ(label, "Ctrl+&&");
  EXPECT_EQ(accel.key, '1');
  // A null name drops the name set above, and the label goes back to "1".
  win32test::set_key_name(0x02, false, nullptr);
  EXPECT_TRUE(code(84).get_accelerator(accel, label));
  EXPECT_EQ(label, "1");
}

TEST_F(KeyTest, EqualityAndOrder) {
  const struct {
    Key a, b;
    bool equal;
  } cases[] = {
      {letter('A'), letter('A'), true},
      {letter('A'), with(SHIFT, letter('A')), false},
      {with(Key::_ctrl, letter('C')), with(Key::_ctrl, letter('C')), true},
      {code(Key::Code_F1), code(Key::Code_F1), true},
      {code(Key::Code_F1), with(SHIFT, code(Key::Code_F1)), false},
      {Key(), Key(), true},
      {Key::_ctrl, Key::_ctrl, true},
      {Key(), Key::_ctrl, false},
      {letter('A'), Key(), false},  // only an empty key equals an empty key
      {Key(), letter('A'), false},
      {code(3), letter('A'), false},
  };
  // Both operators are checked on each pair, so != cannot drift from ==.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  // Combining an empty key with another takes the other's key and both modifiers.
  const Key combined(Key::_ctrl, with(SHIFT, code(Key::Code_TAB)));
  EXPECT_EQ(combined.get_code(), Key::Code_TAB);
  EXPECT_TRUE(combined.is_ctrl() && combined.is_shift() && !combined.is_alt());
  // When the first key already holds a letter, the second key's code is not taken: the result has
  // letter 'Q' - 'A' and code -1.
  const Key first_wins(letter('Q'), code(Key::Code_TAB));
  EXPECT_EQ(first_wins.get_letter(), 'Q' - 'A');
  EXPECT_EQ(first_wins.get_code(), -1);

  // The set orders by letter first and by modifiers second, and its size of 4 shows that none of
  // the four keys compares equivalent to another.
  const std::set<Key> keys = {with(Key::_ctrl, letter('B')), letter('B'), with(SHIFT, letter('B')), letter('A')};
  ASSERT_EQ(keys.size(), 4u);
  auto it = keys.begin();
  EXPECT_EQ(*it++, letter('A'));
  EXPECT_EQ(*it++, letter('B'));
  // Modifiers in the order shift, alt, ctrl: (0, 0, 1) comes before (1, 0, 0).
  EXPECT_EQ(*it++, with(Key::_ctrl, letter('B')));
  EXPECT_EQ(*it++, with(SHIFT, letter('B')));
}

TEST_F(KeyTest, FromVirtualKeyReadsTheKeyStateTable) {
  // Only the left Shift and right Ctrl are set down, yet GetKeyState on the generic VK_SHIFT and
  // VK_CONTROL is expected to report them down (negative), which is what from_virtual_key reads.
  win32test::set_key_down(VK_LSHIFT, true);
  win32test::set_key_down(VK_RCONTROL, true);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  const Key k = Key::from_virtual_key('C');
  EXPECT_TRUE(k.is_shift());
  EXPECT_TRUE(k.is_ctrl());
  EXPECT_FALSE(k.is_alt());
  // The one virtual key 'C' gives both a code (75) and a letter (2).
  EXPECT_EQ(k.get_code(), 75);
  EXPECT_EQ(k.get_letter(), 2);
  EXPECT_EQ(k, Key(Key(true, false, true), letter('C')));

  // Releasing the left Shift is enough for the generic VK_SHIFT to read as up.
  win32test::set_key_down(VK_LSHIFT, false);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // A key outside the table: no code; Shift itself gives no letter.
  const Key shift = Key::from_virtual_key(VK_SHIFT);
  EXPECT_EQ(shift.get_code(), -1);
  EXPECT_EQ(shift.get_letter(), -1);
  // F5 maps four codes past F1; keypad 3 has a code but no letter.
  EXPECT_EQ(Key::from_virtual_key(VK_F5).get_code(), Key::Code_F1 + 4);
  EXPECT_EQ(Key::from_virtual_key(VK_NUMPAD3).get_letter(), -1);
}

TEST_F(KeyTest, TranslateMessageUsesTheUsLayout) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"KeyTestWindow";
  RegisterClassW(&wc);
  // HWND_MESSAGE makes a window that only receives messages, enough for keys to be injected into
  // it and read back.
  HWND hwnd = CreateWindowExW(0, u"KeyTestWindow", u"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  const struct {
    const char* what;
    unsigned modifier;  // held during the key, 0 for none
    unsigned vk;
    UINT message;       // WM_CHAR, WM_SYSCHAR, or 0 for no character
    WPARAM character;
  } cases[] = {
      {"a", 0, 'A', WM_CHAR, 'a'},
      {"Shift+a", VK_LSHIFT, 'A', WM_CHAR, 'A'},
      {"Ctrl+C", VK_LCONTROL, 'C', WM_CHAR, 0x03},
      {"Ctrl+[", VK_RCONTROL, VK_OEM_4, WM_CHAR, 0x1B},
      {"Shift+2", VK_RSHIFT, '2', WM_CHAR, '@'},
      {"quote", 0, VK_OEM_7, WM_CHAR, '\''},
      {"Alt+f", VK_LMENU, 'F', WM_SYSCHAR, 'f'},
      {"keypad 5", 0, VK_NUMPAD5, WM_CHAR, '5'},
      {"Enter", 0, VK_RETURN, WM_CHAR, '\r'},
      {"F1", 0, VK_F1, 0, 0},
      {"Ctrl+1", VK_LCONTROL, '1', 0, 0},
  };
  // Each case presses the modifier, presses and releases the key, releases the modifier, then
  // drains the queue; TranslateMessage posts WM_CHAR or WM_SYSCHAR to the same queue, so the same
  // loop collects them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.modifier) {
      ASSERT_TRUE(win32::inject_key(hwnd, c.modifier, true));
    }
    ASSERT_TRUE(win32::inject_key(hwnd, c.vk, true));
    ASSERT_TRUE(win32::inject_key(hwnd, c.vk, false));
    if (c.modifier) {
      ASSERT_TRUE(win32::inject_key(hwnd, c.modifier, false));
    }
    std::vector<MSG> seen;
    MSG msg;
    while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) {
      seen.push_back(msg);
      TranslateMessage(&msg);
    }
    // The last character message wins; left zero, message 0 stands for "no character", as for F1
    // and Ctrl+1.
    MSG character{};
    for (const MSG& m : seen)
      if (m.message == WM_CHAR || m.message == WM_SYSCHAR) character = m;
    EXPECT_EQ(character.message, c.message);
    EXPECT_EQ(character.wParam, c.character);
    // The key press carries its scan code and, released, the transition bit.
    bool found_down = false;
    for (const MSG& m : seen) {
      if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == c.vk) {
        found_down = true;
        // Bits 16 to 23 of lParam hold the scan code and bits 0 to 15 the repeat count, here 1 per
        // injected press.
        EXPECT_EQ((m.lParam >> 16) & 0xFF, LPARAM(MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC)));
        EXPECT_EQ(m.lParam & 0xFFFF, 1);
      }
      if ((m.message == WM_KEYUP || m.message == WM_SYSKEYUP) && m.wParam == c.vk) {
        // On release, bit 31 (transition) and bit 30 (previous state down) are both set.
        EXPECT_NE(m.lParam & (LPARAM{1} << 31), 0);
        EXPECT_NE(m.lParam & (LPARAM{1} << 30), 0);
      }
    }
    EXPECT_TRUE(found_down);
  }
  DestroyWindow(hwnd);

  char name[32];
  const struct {
    LONG lparam;
    const char* name;
  } names[] = {
      {0x49 << 16, "Num 9"}, {(0x49 << 16) | (1 << 24), "Page Up"}, {0x36 << 16, "Right Shift"},
      {(0x36 << 16) | (1 << 25), "Shift"}, {(0x1D << 16) | (1 << 24), "Right Ctrl"}, {0x7F << 16, ""},
  };
  for (const auto& n : names) {
    EXPECT_EQ(GetKeyNameTextA(n.lparam, name, sizeof name), int(strlen(n.name)));
    EXPECT_STREQ(name, n.name);
  }
  // A 3-byte buffer holds two characters plus the terminator, so "Space" comes back as "Sp" with
  // length 2.
  EXPECT_EQ(GetKeyNameTextA(0x39 << 16, name, 3), 2);
  EXPECT_STREQ(name, "Sp");
  // Only the US layout loads; asking for the French one returns null.
  EXPECT_NE(LoadKeyboardLayoutA("00000409", 0), nullptr);
  EXPECT_EQ(LoadKeyboardLayoutA("0000040C", 0), nullptr);
  EXPECT_EQ(MapVirtualKeyA(0x49, MAPVK_VSC_TO_VK), UINT(VK_PRIOR));
  EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK_EX), UINT(VK_RSHIFT));
  EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_CHAR), UINT('Q'));
}
