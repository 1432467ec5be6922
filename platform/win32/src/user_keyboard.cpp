// The keyboard: the key-state table, the US English layout as tables (scan
// codes, characters, key names) and what TranslateMessage makes of a key.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <strings.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "keyboard_internal.h"
#include "stand_in.h"
#include "user_internal.h"
#include "win32/user_input.h"
#include "win32/seams.h"
#include "windows.h"

namespace win32::user {

namespace {

// One key of the US layout: its virtual key, its scan code (with the
// extended bit where Windows marks it: the keys that send E0, and Num Lock),
// and its characters without and with Shift (0: none). A virtual key at two
// places is listed at the one outside the keypad.
struct KeyEntry {
  BYTE vk;
  BYTE scan;
  bool extended;
  char plain;
  char shifted;
};

constexpr KeyEntry US_KEYS[] = {
    {VK_ESCAPE, 0x01, false, 0x1B, 0x1B},
    {'1', 0x02, false, '1', '!'}, {'2', 0x03, false, '2', '@'}, {'3', 0x04, false, '3', '#'},
    {'4', 0x05, false, '4', '$'}, {'5', 0x06, false, '5', '%'}, {'6', 0x07, false, '6', '^'},
    {'7', 0x08, false, '7', '&'}, {'8', 0x09, false, '8', '*'}, {'9', 0x0A, false, '9', '('},
    {'0', 0x0B, false, '0', ')'},
    {VK_OEM_MINUS, 0x0C, false, '-', '_'}, {VK_OEM_PLUS, 0x0D, false, '=', '+'},
    {VK_BACK, 0x0E, false, 0x08, 0x08}, {VK_TAB, 0x0F, false, 0x09, 0x09},
    {'Q', 0x10, false, 'q', 'Q'}, {'W', 0x11, false, 'w', 'W'}, {'E', 0x12, false, 'e', 'E'},
    {'R', 0x13, false, 'r', 'R'}, {'T', 0x14, false, 't', 'T'}, {'Y', 0x15, false, 'y', 'Y'},
    {'U', 0x16, false, 'u', 'U'}, {'I', 0x17, false, 'i', 'I'}, {'O', 0x18, false, 'o', 'O'},
    {'P', 0x19, false, 'p', 'P'},
    {VK_OEM_4, 0x1A, false, '[', '{'}, {VK_OEM_6, 0x1B, false, ']', '}'},
    {VK_RETURN, 0x1C, false, '\r', '\r'}, {VK_CONTROL, 0x1D, false, 0, 0}, {VK_LCONTROL, 0x1D, false, 0, 0},
    {'A', 0x1E, false, 'a', 'A'}, {'S', 0x1F, false, 's', 'S'}, {'D', 0x20, false, 'd', 'D'},
    {'F', 0x21, false, 'f', 'F'}, {'G', 0x22, false, 'g', 'G'}, {'H', 0x23, false, 'h', 'H'},
    {'J', 0x24, false, 'j', 'J'}, {'K', 0x25, false, 'k', 'K'}, {'L', 0x26, false, 'l', 'L'},
    {VK_OEM_1, 0x27, false, ';', ':'}, {VK_OEM_7, 0x28, false, '\'', '"'}, {VK_OEM_3, 0x29, false, '`', '~'},
    {VK_SHIFT, 0x2A, false, 0, 0}, {VK_LSHIFT, 0x2A, false, 0, 0},
    {VK_OEM_5, 0x2B, false, '\\', '|'},
    {'Z', 0x2C, false, 'z', 'Z'}, {'X', 0x2D, false, 'x', 'X'}, {'C', 0x2E, false, 'c', 'C'},
    {'V', 0x2F, false, 'v', 'V'}, {'B', 0x30, false, 'b', 'B'}, {'N', 0x31, false, 'n', 'N'},
    {'M', 0x32, false, 'm', 'M'},
    {VK_OEM_COMMA, 0x33, false, ',', '<'}, {VK_OEM_PERIOD, 0x34, false, '.', '>'}, {VK_OEM_2, 0x35, false, '/', '?'},
    {VK_RSHIFT, 0x36, false, 0, 0}, {VK_MULTIPLY, 0x37, false, '*', '*'},
    {VK_MENU, 0x38, false, 0, 0}, {VK_LMENU, 0x38, false, 0, 0},
    {VK_SPACE, 0x39, false, ' ', ' '}, {VK_CAPITAL, 0x3A, false, 0, 0},
    {VK_F1, 0x3B, false, 0, 0}, {VK_F2, 0x3C, false, 0, 0}, {VK_F3, 0x3D, false, 0, 0}, {VK_F4, 0x3E, false, 0, 0},
    {VK_F5, 0x3F, false, 0, 0}, {VK_F6, 0x40, false, 0, 0}, {VK_F7, 0x41, false, 0, 0}, {VK_F8, 0x42, false, 0, 0},
    {VK_F9, 0x43, false, 0, 0}, {VK_F10, 0x44, false, 0, 0},
    {VK_NUMLOCK, 0x45, true, 0, 0}, {VK_SCROLL, 0x46, false, 0, 0},
    // The keypad's digits share scan codes with the navigation keys beside
    // the keypad; the scan code alone reads as the keypad's own navigation
    // key (Num Lock off), the same virtual key.
    {VK_HOME, 0x47, true, 0, 0}, {VK_NUMPAD7, 0x47, false, '7', '7'},
    {VK_UP, 0x48, true, 0, 0}, {VK_NUMPAD8, 0x48, false, '8', '8'},
    {VK_PRIOR, 0x49, true, 0, 0}, {VK_NUMPAD9, 0x49, false, '9', '9'},
    {VK_SUBTRACT, 0x4A, false, '-', '-'},
    {VK_LEFT, 0x4B, true, 0, 0}, {VK_NUMPAD4, 0x4B, false, '4', '4'},
    {VK_CLEAR, 0x4C, false, 0, 0}, {VK_NUMPAD5, 0x4C, false, '5', '5'},
    {VK_RIGHT, 0x4D, true, 0, 0}, {VK_NUMPAD6, 0x4D, false, '6', '6'},
    {VK_ADD, 0x4E, false, '+', '+'},
    {VK_END, 0x4F, true, 0, 0}, {VK_NUMPAD1, 0x4F, false, '1', '1'},
    {VK_DOWN, 0x50, true, 0, 0}, {VK_NUMPAD2, 0x50, false, '2', '2'},
    {VK_NEXT, 0x51, true, 0, 0}, {VK_NUMPAD3, 0x51, false, '3', '3'},
    {VK_INSERT, 0x52, true, 0, 0}, {VK_NUMPAD0, 0x52, false, '0', '0'},
    {VK_DELETE, 0x53, true, 0, 0}, {VK_DECIMAL, 0x53, false, '.', '.'},
    {VK_SNAPSHOT, 0x54, false, 0, 0},
    {VK_F11, 0x57, false, 0, 0}, {VK_F12, 0x58, false, 0, 0},
    {VK_F13, 0x64, false, 0, 0}, {VK_F14, 0x65, false, 0, 0}, {VK_F15, 0x66, false, 0, 0},
    {VK_F16, 0x67, false, 0, 0}, {VK_F17, 0x68, false, 0, 0}, {VK_F18, 0x69, false, 0, 0},
    {VK_F19, 0x6A, false, 0, 0}, {VK_F20, 0x6B, false, 0, 0}, {VK_F21, 0x6C, false, 0, 0},
    {VK_F22, 0x6D, false, 0, 0}, {VK_F23, 0x6E, false, 0, 0}, {VK_F24, 0x76, false, 0, 0},
    // Keys that send E0 before a scan code of another key.
    {VK_RCONTROL, 0x1D, true, 0, 0}, {VK_RMENU, 0x38, true, 0, 0}, {VK_DIVIDE, 0x35, true, '/', '/'},
    {VK_LWIN, 0x5B, true, 0, 0}, {VK_RWIN, 0x5C, true, 0, 0}, {VK_APPS, 0x5D, true, 0, 0},
};

// What a scan code reads as without the extended bit (the first key of the
// table with that scan code and no extended bit, else the extended one).
constexpr std::pair<BYTE, BYTE> SCAN_TO_VK[] = {
    {0x1D, VK_CONTROL}, {0x2A, VK_SHIFT}, {0x36, VK_SHIFT}, {0x38, VK_MENU}, {0x45, VK_NUMLOCK},
    {0x47, VK_HOME},    {0x48, VK_UP},    {0x49, VK_PRIOR}, {0x4B, VK_LEFT}, {0x4C, VK_CLEAR},
    {0x4D, VK_RIGHT},   {0x4F, VK_END},   {0x50, VK_DOWN},  {0x51, VK_NEXT}, {0x52, VK_INSERT},
    {0x53, VK_DELETE},  {0x5B, VK_LWIN},  {0x5C, VK_RWIN},  {0x5D, VK_APPS},
};

// The names Windows gives the US layout's scan codes.
struct KeyName {
  BYTE scan;
  bool extended;
  const char* name;
};

constexpr KeyName US_NAMES[] = {
    {0x01, false, "Esc"}, {0x02, false, "1"}, {0x03, false, "2"}, {0x04, false, "3"}, {0x05, false, "4"},
    {0x06, false, "5"}, {0x07, false, "6"}, {0x08, false, "7"}, {0x09, false, "8"}, {0x0A, false, "9"},
    {0x0B, false, "0"}, {0x0C, false, "-"}, {0x0D, false, "="}, {0x0E, false, "Backspace"},
    {0x0F, false, "Tab"}, {0x10, false, "Q"}, {0x11, false, "W"}, {0x12, false, "E"}, {0x13, false, "R"},
    {0x14, false, "T"}, {0x15, false, "Y"}, {0x16, false, "U"}, {0x17, false, "I"}, {0x18, false, "O"},
    {0x19, false, "P"}, {0x1A, false, "["}, {0x1B, false, "]"}, {0x1C, false, "Enter"}, {0x1D, false, "Ctrl"},
    {0x1E, false, "A"}, {0x1F, false, "S"}, {0x20, false, "D"}, {0x21, false, "F"}, {0x22, false, "G"},
    {0x23, false, "H"}, {0x24, false, "J"}, {0x25, false, "K"}, {0x26, false, "L"}, {0x27, false, ";"},
    {0x28, false, "'"}, {0x29, false, "`"}, {0x2A, false, "Shift"}, {0x2B, false, "\\"}, {0x2C, false, "Z"},
    {0x2D, false, "X"}, {0x2E, false, "C"}, {0x2F, false, "V"}, {0x30, false, "B"}, {0x31, false, "N"},
    {0x32, false, "M"}, {0x33, false, ","}, {0x34, false, "."}, {0x35, false, "/"}, {0x36, false, "Right Shift"},
    {0x37, false, "Num *"}, {0x38, false, "Alt"}, {0x39, false, "Space"}, {0x3A, false, "Caps Lock"},
    {0x3B, false, "F1"}, {0x3C, false, "F2"}, {0x3D, false, "F3"}, {0x3E, false, "F4"}, {0x3F, false, "F5"},
    {0x40, false, "F6"}, {0x41, false, "F7"}, {0x42, false, "F8"}, {0x43, false, "F9"}, {0x44, false, "F10"},
    {0x45, false, "Pause"}, {0x46, false, "Scroll Lock"}, {0x47, false, "Num 7"}, {0x48, false, "Num 8"},
    {0x49, false, "Num 9"}, {0x4A, false, "Num -"}, {0x4B, false, "Num 4"}, {0x4C, false, "Num 5"},
    {0x4D, false, "Num 6"}, {0x4E, false, "Num +"}, {0x4F, false, "Num 1"}, {0x50, false, "Num 2"},
    {0x51, false, "Num 3"}, {0x52, false, "Num 0"}, {0x53, false, "Num Del"}, {0x54, false, "Sys Req"},
    {0x57, false, "F11"}, {0x58, false, "F12"}, {0x64, false, "F13"}, {0x65, false, "F14"}, {0x66, false, "F15"},
    {0x67, false, "F16"}, {0x68, false, "F17"}, {0x69, false, "F18"}, {0x6A, false, "F19"}, {0x6B, false, "F20"},
    {0x6C, false, "F21"}, {0x6D, false, "F22"}, {0x6E, false, "F23"}, {0x76, false, "F24"},
    {0x1C, true, "Num Enter"}, {0x1D, true, "Right Ctrl"}, {0x35, true, "Num /"}, {0x37, true, "Prnt Scrn"},
    {0x38, true, "Right Alt"}, {0x45, true, "Num Lock"}, {0x46, true, "Break"}, {0x47, true, "Home"},
    {0x48, true, "Up"}, {0x49, true, "Page Up"}, {0x4B, true, "Left"}, {0x4D, true, "Right"},
    {0x4F, true, "End"}, {0x50, true, "Down"}, {0x51, true, "Page Down"}, {0x52, true, "Insert"},
    {0x53, true, "Delete"}, {0x5B, true, "Left Windows"}, {0x5C, true, "Right Windows"},
    {0x5D, true, "Application"},
};

// The one layout, as Windows numbers it: language 0409, device 0409.
HKL const US_LAYOUT = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));

const KeyEntry* find_vk(UINT vk) {
  for (const KeyEntry& k : US_KEYS)
    if (k.vk == vk) return &k;
  return nullptr;
}

// Process-wide key states, bit 0x80 down and bit 0x01 toggled: as the
// keyboard sent them (injection), and as the threads took the key messages
// from their queues (what GetKeyState reads).
using KeyStates = std::array<std::atomic<BYTE>, 256>;
KeyStates g_sent_states{};
KeyStates g_taken_states{};

std::mutex g_names_mutex;
std::map<std::pair<BYTE, bool>, std::string> g_name_overrides;

bool is_down(const KeyStates& states, UINT vk) { return (states[vk & 0xFF].load() & 0x80) != 0; }

// A press toggles the key (Caps Lock, Num Lock and the others); a key found
// held, whose press was not seen, does not.
enum class Toggle { on_press, never };

void set_state(KeyStates& states, UINT vk, bool down, Toggle toggle = Toggle::on_press) {
  std::atomic<BYTE>& s = states[vk & 0xFF];
  BYTE old = s.load();
  BYTE next;
  do {
    next = static_cast<BYTE>(down ? (old | 0x80) : (old & ~0x80));
    if (down && !(old & 0x80) && toggle == Toggle::on_press) next ^= 0x01;
  } while (!s.compare_exchange_weak(old, next));
}

struct Sides {
  UINT generic, left, right;
};
constexpr Sides kShiftKeys{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, kControlKeys{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    kAltKeys{VK_MENU, VK_LMENU, VK_RMENU};
constexpr Sides MODIFIERS[] = {kShiftKeys, kControlKeys, kAltKeys};

const Sides* modifier_of(UINT vk) {
  for (const Sides& m : MODIFIERS)
    if (vk == m.generic || vk == m.left || vk == m.right) return &m;
  return nullptr;
}

// A modifier moves its side and its generic key together; the generic key
// stands for its left side.
void update_key(KeyStates& states, UINT vk, bool down, Toggle toggle = Toggle::on_press) {
  if (const Sides* m = modifier_of(vk)) {
    set_state(states, vk == m->generic ? m->left : vk, down, toggle);
    set_state(states, m->generic, is_down(states, m->left) || is_down(states, m->right), toggle);
    return;
  }
  set_state(states, vk, down, toggle);
}

// The key held or not as the display says, at the end of the input queued
// for the window's thread: the key state sent moves now, the one GetKeyState
// reads once the keys before have been retrieved. No message: the window
// hears nothing of it, as a Windows program hears nothing of a key pressed
// or released while another program had the keyboard.
void hold_as_the_display_says(HWND hwnd, UINT vk, bool down) {
  if (is_down(g_sent_states, vk) == down) return;
  DWORD thread = 0;
  if (!with_window(hwnd, [&](Window& w) { thread = w.thread_id; })) return;
  auto queue = queue_of_thread(thread);
  if (!queue) return;
  update_key(g_sent_states, vk, down, Toggle::never);
  if (const Sides* m = modifier_of(vk); m && (m->generic == VK_SHIFT || m->generic == VK_CONTROL))
    set_modifier_key(m->generic, is_down(g_sent_states, m->generic));
  queue->post_input_call([vk, down] { update_key(g_taken_states, vk, down, Toggle::never); });
}

char character_of(UINT vk, bool shift) {
  const KeyEntry* k = find_vk(vk);
  if (!k) return 0;
  return shift ? k->shifted : k->plain;
}

// The control character of Ctrl with a key, as the US layout gives it.
char control_character(UINT vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(vk - 'A' + 1);
  switch (vk) {
    case VK_OEM_4: return 0x1B;
    case VK_OEM_5: return 0x1C;
    case VK_OEM_6: return 0x1D;
    case VK_BACK: return 0x7F;
    case VK_RETURN: return 0x0A;
    case VK_SPACE: return ' ';
    case '6': return shift ? 0x1E : 0;
    case VK_OEM_MINUS: return shift ? 0x1F : 0;
    default: return 0;
  }
}

std::string name_of(BYTE scan, bool extended) {
  {
    std::lock_guard<std::mutex> lock(g_names_mutex);
    auto it = g_name_overrides.find({scan, extended});
    if (it != g_name_overrides.end()) return it->second;
  }
  for (const KeyName& n : US_NAMES)
    if (n.scan == scan && n.extended == extended) return n.name;
  return std::string();
}

UINT map_virtual_key(UINT code, UINT type) {
  switch (type) {
    case MAPVK_VK_TO_VSC: {
      const KeyEntry* k = find_vk(code);
      return k ? k->scan : 0;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
      const BYTE scan = static_cast<BYTE>(code & 0xFF);
      if (code > 0xFF && (code >> 8) != 0xE0) return 0;
      const bool extended = (code >> 8) == 0xE0;
      if (type == MAPVK_VSC_TO_VK_EX) {
        for (const KeyEntry& k : US_KEYS) {
          if (k.scan != scan || k.extended != extended) continue;
          if (k.vk == VK_SHIFT || k.vk == VK_CONTROL || k.vk == VK_MENU) continue;
          if (k.vk >= VK_NUMPAD0 && k.vk <= VK_NUMPAD9) continue;
          if (k.vk == VK_DECIMAL) continue;
          return k.vk;
        }
      }
      for (const auto& [s, vk] : SCAN_TO_VK)
        if (s == scan) return vk;
      for (const KeyEntry& k : US_KEYS)
        if (k.scan == scan) return k.vk;
      return 0;
    }
    case MAPVK_VK_TO_CHAR: {
      const KeyEntry* k = find_vk(code);
      if (!k || !k->plain) return 0;
      // Letters read as capitals, as the key caps show them.
      return (k->vk >= 'A' && k->vk <= 'Z') ? k->vk : static_cast<BYTE>(k->plain);
    }
    default:
      return 0;
  }
}

// Texts that a display made of key presses, until TranslateMessage takes them.
struct Typed {
  HWND hwnd;
  WPARAM vk;
  LPARAM lparam;
  std::u16string text;
};
std::mutex g_typed_mutex;
std::deque<Typed> g_typed;
constexpr size_t kTypedKept = 64;  // presses nobody translates are forgotten

// The display's text for that press: true with it, false when it has none.
bool take_typed(const MSG& key, std::u16string* text) {
  std::lock_guard<std::mutex> lock(g_typed_mutex);
  for (auto it = g_typed.begin(); it != g_typed.end(); ++it) {
    if (it->hwnd == key.hwnd && it->vk == key.wParam && it->lparam == key.lParam) {
      *text = std::move(it->text);
      g_typed.erase(it);
      return true;
    }
  }
  return false;
}

// The message of one character: WM_CHAR (WM_SYSCHAR) for a UTF-16 unit,
// WM_UNICHAR for a character beyond U+FFFF, which arrives whole.
MSG character_message(const MSG& key, char32_t code) {
  MSG m = key;
  if (code > 0xFFFF) {
    m.message = WM_UNICHAR;
  } else {
    m.message = key.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  }
  m.wParam = code;
  return m;
}

}  // namespace

bool send_key(HWND hwnd, UINT vk, bool down, const std::u16string* typed) {
  const KeyEntry* k = find_vk(vk & 0xFF);
  return send_key(hwnd, KeyPlace{vk, k ? k->scan : BYTE{0}, k && k->extended}, down, typed);
}

bool send_key(HWND hwnd, const KeyPlace& key, bool down, const std::u16string* typed) {
  if (!IsWindow(hwnd)) return false;
  const UINT vk = key.vk & 0xFF;
  const bool was_down = is_down(g_sent_states, vk);
  update_key(g_sent_states, vk, down);
  // The message names the generic modifier, with its side's scan code.
  UINT message_vk = vk;
  if (const Sides* m = modifier_of(vk)) message_vk = m->generic;
  const bool alt = is_down(g_sent_states, VK_MENU);
  const bool system = (alt && !is_down(g_sent_states, VK_CONTROL)) || vk == VK_F10 || message_vk == VK_MENU;
  LPARAM lparam = 1 | static_cast<LPARAM>(key.scan) << 16;
  if (key.extended) lparam |= LPARAM{1} << 24;
  if (alt) lparam |= LPARAM{1} << 29;
  if (was_down) lparam |= LPARAM{1} << 30;
  if (!down) lparam |= LPARAM{1} << 31;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Mouse messages carry the held Shift and Ctrl as MK_ flags.
  if (message_vk == VK_SHIFT || message_vk == VK_CONTROL) set_modifier_key(message_vk, down);
  if (down && typed) {
    std::lock_guard<std::mutex> lock(g_typed_mutex);
    g_typed.push_back(Typed{hwnd, message_vk, lparam, *typed});
    if (g_typed.size() > kTypedKept) g_typed.pop_front();
  }
  // Keys queue as input: a character TranslateMessage posts comes before
  // the key's release.
  post_input_message(hwnd, message, message_vk, lparam);
  return true;
}

void follow_modifiers(HWND hwnd, bool shift, bool control, bool alt) {
  // Each modifier's keys beside the state told of them.
  const std::pair<const Sides&, bool> told[] = {{kShiftKeys, shift}, {kControlKeys, control}, {kAltKeys, alt}};
  for (const auto& [m, held] : told) {
    if (is_down(g_sent_states, m.generic) == held) continue;
    if (held) {
      // Held, without a press seen: the left one stands for it.
      hold_as_the_display_says(hwnd, m.left, true);
    } else {
      hold_as_the_display_says(hwnd, m.left, false);
      hold_as_the_display_says(hwnd, m.right, false);
    }
  }
}

void follow_keyboard(HWND hwnd, const std::vector<std::pair<UINT, bool>>& keys) {
  for (const auto& [vk, held] : keys) {
    // The sides tell the generic modifiers.
    if (const Sides* m = modifier_of(vk); m && vk == m->generic) continue;
    hold_as_the_display_says(hwnd, vk, held);
  }
}

bool translate_key_message(const MSG& key, MSG* character) {
  if (std::u16string typed; take_typed(key, &typed)) {
    std::u32string codes;
    for (size_t i = 0; i < typed.size(); ++i) {
      char32_t c = typed[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < typed.size() && typed[i + 1] >= 0xDC00 && typed[i + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (typed[++i] - 0xDC00);
      codes.push_back(c);
    }
    if (codes.empty()) return false;
    // Several characters of one press (a composed sequence) come in order:
    // TranslateMessage posts the last.
    for (size_t i = 0; i + 1 < codes.size(); ++i) {
      const MSG more = character_message(key, codes[i]);
      PostMessageW(more.hwnd, more.message, more.wParam, more.lParam);
    }
    *character = character_message(key, codes.back());
    return true;
  }
  const UINT vk = static_cast<UINT>(key.wParam) & 0xFF;
  const bool shift = is_down(g_taken_states, VK_SHIFT);
  const bool ctrl = is_down(g_taken_states, VK_CONTROL);
  const bool alt = is_down(g_taken_states, VK_MENU) || key.message == WM_SYSKEYDOWN;
  char c = 0;
  if (ctrl && !alt) {
    c = control_character(vk, shift);
  } else if (!ctrl) {
    bool upper = shift;
    // Caps Lock turns letters only.
    if (vk >= 'A' && vk <= 'Z' && (g_taken_states[VK_CAPITAL].load() & 0x01)) upper = !upper;
    c = character_of(vk, upper);
  }
  if (c == 0) return false;
  *character = key;
  character->message = key.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  character->wParam = static_cast<unsigned char>(c);
  return true;
}

void note_key_message(const MSG& msg) {
  const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  if (!down && msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP) return;
  UINT vk = static_cast<UINT>(msg.wParam) & 0xFF;
  // Key messages name the generic modifier; the scan code tells the side.
  if (const Sides* m = modifier_of(vk); m && vk == m->generic) {
    const BYTE scan = static_cast<BYTE>((msg.lParam >> 16) & 0xFF);
    const bool extended = ((msg.lParam >> 24) & 1) != 0;
    vk = (vk == VK_SHIFT ? scan == 0x36 : extended) ? m->right : m->left;
  }
  update_key(g_taken_states, vk, down);
}

}  // namespace win32::user

using namespace win32::user;

extern "C" {

SHORT WINAPI GetKeyState(int vk) {
  const BYTE s = g_taken_states[static_cast<UINT>(vk) & 0xFF].load();
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

UINT WINAPI MapVirtualKeyA(UINT code, UINT type) { return map_virtual_key(code, type); }

UINT WINAPI MapVirtualKeyExA(UINT code, UINT type, HKL) { return map_virtual_key(code, type); }

HKL WINAPI LoadKeyboardLayoutA(LPCSTR id, UINT) {
  if (id && strcasecmp(id, "00000409") == 0) return US_LAYOUT;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HKL WINAPI GetKeyboardLayout(DWORD) { return US_LAYOUT; }

int WINAPI GetKeyNameTextA(LONG lparam, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  const BYTE scan = static_cast<BYTE>((lparam >> 16) & 0xFF);
  const bool extended = ((lparam >> 24) & 1) != 0;
  std::string name = name_of(scan, extended);
  // Bit 25: left and right modifiers are not told apart.
  if ((lparam >> 25) & 1) {
    if (scan == 0x36 && !extended) name = name_of(0x2A, false);
    if ((scan == 0x1D || scan == 0x38) && extended) name = name_of(scan, false);
  }
  const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, name.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

}  // extern "C"

namespace win32 {

bool inject_key(HWND__* hwnd, unsigned vk, bool down) { return user::send_key(hwnd, vk, down); }

}  // namespace win32

namespace win32::seams {

void set_key_down(unsigned vk, bool down) {
  update_key(g_sent_states, vk & 0xFF, down);
  update_key(g_taken_states, vk & 0xFF, down);
}

void reset_keyboard() {
  win32::user::set_modifier_key(VK_SHIFT, false);
  win32::user::set_modifier_key(VK_CONTROL, false);
  for (auto& s : g_sent_states) s.store(0);
  for (auto& s : g_taken_states) s.store(0);
}

void set_key_name(unsigned scan_code, bool extended, const char* name) {
  std::lock_guard<std::mutex> lock(g_names_mutex);
  const std::pair<BYTE, bool> key{static_cast<BYTE>(scan_code & 0xFF), extended};
  if (name) g_name_overrides[key] = name;
  else g_name_overrides.erase(key);
}

}  // namespace win32::seams
