// Keys of a display by their place: X servers on Linux number keys as the
// kernel does plus 8, and the kernel's numbers of the main block are the PC
// keyboard's scan codes; the keys that send E0 first have numbers of their own.
// A keypad key that is a digit or a caret key is the one X's keymap makes of
// it, as a Windows keyboard driver makes one of it by the state of Num Lock.
#include <X11/keysym.h>

#include <atomic>
#include <iterator>
#include <utility>
#include <vector>

#include "x11_presenter.h"

namespace win32::user::x11p {
namespace {

using x11::lib;

// The keys whose key messages carry the extended bit: those that send E0
// before their scan code, at numbers of their own, and Num Lock, which
// Windows marks so though it sends none (its scan code without the bit is
// Pause's). The keypad's caret keys and digits are not among them.
struct Extended {
  unsigned keycode;
  BYTE scan;
};
constexpr Extended kExtendedKeys[] = {
    {77, 0x45},   // Num Lock
    {104, 0x1C},  // keypad Enter
    {105, 0x1D},  // right Ctrl
    {106, 0x35},  // keypad /
    {107, 0x37},  // Print Screen
    {108, 0x38},  // right Alt
    {110, 0x47}, {111, 0x48}, {112, 0x49},  // Home, Up, Page Up
    {113, 0x4B}, {114, 0x4D},               // Left, Right
    {115, 0x4F}, {116, 0x50}, {117, 0x51},  // End, Down, Page Down
    {118, 0x52}, {119, 0x53},               // Insert, Delete
    {133, 0x5B}, {134, 0x5C}, {135, 0x5D},  // left and right Windows, Application
};

// The keypad's keys that are digits with Num Lock and caret keys without.
// Their place reads as the caret key; the keysym X gives for the event's
// state (Num Lock, Shift) tells which one a press is.
struct KeypadKey {
  unsigned keycode;
  UINT caret;
  UINT digit;
};
constexpr KeypadKey kKeypadKeys[] = {
    {79, VK_HOME, VK_NUMPAD7},   {80, VK_UP, VK_NUMPAD8},    {81, VK_PRIOR, VK_NUMPAD9},
    {83, VK_LEFT, VK_NUMPAD4},   {84, VK_CLEAR, VK_NUMPAD5}, {85, VK_RIGHT, VK_NUMPAD6},
    {87, VK_END, VK_NUMPAD1},    {88, VK_DOWN, VK_NUMPAD2},  {89, VK_NEXT, VK_NUMPAD3},
    {90, VK_INSERT, VK_NUMPAD0}, {91, VK_DELETE, VK_DECIMAL},
};

// The key each of them was last pressed as (0: none), so that its release
// is that key whatever Num Lock or Shift did meanwhile.
std::atomic<UINT> g_keypad_pressed_as[std::size(kKeypadKeys)];

// The keysyms of a keypad key's caret side (KP_Begin's is Clear). A layout
// may give the plain ones.
bool is_caret_keysym(KeySym sym) {
  return (sym >= XK_KP_Home && sym <= XK_KP_Delete) || (sym >= XK_Home && sym <= XK_Begin) || sym == XK_Insert ||
         sym == XK_Delete || sym == XK_Clear;
}

KeySym keysym_at(XKeyEvent event, unsigned state) {
  event.state = state;
  char text[16];
  KeySym sym = NoSymbol;
  lib()->XLookupString(&event, text, sizeof text, &sym, nullptr);
  return sym;
}

// A key without a keysym in that state reads as its place does.
bool is_digit_keysym(KeySym sym) { return sym != NoSymbol && !is_caret_keysym(sym); }

}  // namespace

KeyPlace key_place(unsigned keycode) {
  KeyPlace place;
  for (const Extended& e : kExtendedKeys) {
    if (e.keycode == keycode) {
      place.scan = e.scan;
      place.extended = true;
    }
  }
  if (!place.extended) {
    // The main block, function keys and keypad: scan codes 01 to 58.
    if (keycode < 9 || keycode > 8 + 0x58) return KeyPlace{};
    place.scan = static_cast<BYTE>(keycode - 8);
  }
  place.vk = MapVirtualKeyA(place.scan | (place.extended ? 0xE000u : 0u), MAPVK_VSC_TO_VK_EX);
  if (!place.vk) return KeyPlace{};
  return place;
}

EventKey key_of_event(const XKeyEvent& event) {
  EventKey key{key_place(event.keycode)};
  size_t i = 0;
  while (i < std::size(kKeypadKeys) && kKeypadKeys[i].keycode != event.keycode) ++i;
  if (i == std::size(kKeypadKeys)) return key;
  const KeypadKey& k = kKeypadKeys[i];
  if (event.type == KeyRelease) {
    const UINT pressed = g_keypad_pressed_as[i].exchange(0);
    key.place.vk = pressed ? pressed : is_digit_keysym(keysym_at(event, event.state)) ? k.digit : k.caret;
    return key;
  }
  const bool digit = is_digit_keysym(keysym_at(event, event.state));
  key.place.vk = digit ? k.digit : k.caret;
  // With Num Lock on, Shift makes the digit the caret key, and Windows lets
  // go of Shift for it: the caret moves without selecting.
  key.shift_let_go = !digit && (event.state & ShiftMask) && is_digit_keysym(keysym_at(event, event.state & ~ShiftMask));
  g_keypad_pressed_as[i] = key.place.vk;
  return key;
}

std::vector<std::pair<UINT, bool>> keys_at(unsigned keycode, bool held) {
  const UINT vk = key_place(keycode).vk;
  if (!vk) return {};
  for (size_t i = 0; i < std::size(kKeypadKeys); ++i) {
    const KeypadKey& k = kKeypadKeys[i];
    if (k.keycode != keycode) continue;
    // Held: the key its press here was. One pressed while another window
    // had the keyboard is neither: only its press told which it is.
    const UINT pressed = held ? g_keypad_pressed_as[i].load() : 0;
    return {{k.caret, pressed == k.caret}, {k.digit, pressed == k.digit}};
  }
  return {{vk, held}};
}

void forget_press_at(unsigned keycode) {
  for (size_t i = 0; i < std::size(kKeypadKeys); ++i)
    if (kKeypadKeys[i].keycode == keycode) g_keypad_pressed_as[i] = 0;
}

}  // namespace win32::user::x11p
