// Keys of a display by their place: X servers on Linux number keys as the
// kernel does plus 8, and the kernel's numbers of the main block are the PC
// keyboard's scan codes; the keys that send E0 first have numbers of their own.
#include "x11_presenter.h"

namespace win32::user::x11p {
namespace {

struct Extended {
  unsigned keycode;
  BYTE scan;
};
constexpr Extended kExtendedKeys[] = {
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

}  // namespace win32::user::x11p
