/*
 * Converts between Key values and Win32 input. from_virtual_key builds a Key from a key message,
 * taking the code from the key map and the letter from the current layout. get_character and
 * get_accelerator turn a Key back into menu text and an ACCEL entry by looking its code up in the
 * fixed table and mapping it through the US layout. Codes name physical keys and letters name
 * typed characters, so a Key built from a message can carry both.
 */
#include "nuv/ulix/Key.h"

#include "nuv/ulix/Key_KeyMap.h"

namespace nuv::ulix {

namespace {

// The 96 keys of the key codes, by their place on a US keyboard.
constexpr uint16_t KEY_TABLE[Key::NBR_CODES] = {
    VK_RETURN,    VK_ESCAPE,   VK_TAB,      VK_SPACE,    VK_BACK,     VK_DELETE,   VK_ADD,      VK_SUBTRACT,
    VK_MULTIPLY,  VK_DIVIDE,   VK_DECIMAL,  VK_NUMPAD0,  VK_NUMPAD1,  VK_NUMPAD2,  VK_NUMPAD3,  VK_NUMPAD4,
    VK_NUMPAD5,   VK_NUMPAD6,  VK_NUMPAD7,  VK_NUMPAD8,  VK_NUMPAD9,  VK_PRIOR,    VK_NEXT,     VK_HOME,
    VK_END,       VK_LEFT,     VK_RIGHT,    VK_DOWN,     VK_UP,       VK_F1,       VK_F2,       VK_F3,
    VK_F4,        VK_F5,       VK_F6,       VK_F7,       VK_F8,       VK_F9,       VK_F10,      VK_F11,
    VK_F12,       VK_F13,      VK_F14,      VK_F15,      VK_F16,      VK_F17,      VK_F18,      VK_F19,
    VK_F20,       'Q',         'W',         'E',         'R',         'T',         'Y',         'U',
    'I',          'O',         'P',         VK_OEM_4,    VK_OEM_6,    'A',         'S',         'D',
    'F',          'G',         'H',         'J',         'K',         'L',         VK_OEM_1,    VK_OEM_7,
    VK_OEM_5,     'Z',         'X',         'C',         'V',         'B',         'N',         'M',
    VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,  VK_OEM_3,    '1',         '2',         '3',         '4',
    '5',          '6',         '7',         '8',         '9',         '0',         VK_OEM_MINUS, VK_OEM_PLUS,
};

constexpr int KEY_NAME_SIZE = 32;

// The US English layout, loaded once and kept.
HKL us_layout() {
  static const HKL layout = LoadKeyboardLayoutA("00000409", 0);
  return layout;
}

// Either case maps to 0 to 25; anything else gives -1, meaning no letter.
int letter_of_character(unsigned c) {
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  return -1;
}

}  // namespace

const Key Key::_ctrl(false, false, true);

Key::Key(int letter) : _letter(letter) {}

Key::Key(bool shift, bool alt, bool ctrl) : _shift(shift), _alt(alt), _ctrl_down(ctrl) {}

Key::Key(const Key& a, const Key& b)
    : _shift(a._shift || b._shift), _alt(a._alt || b._alt), _ctrl_down(a._ctrl_down || b._ctrl_down) {
  // A code wins over a letter, and a's over b's. Combining _ctrl, which has neither, with Key(2)
  // takes b's letter 2 and gives Ctrl+C.
  if (a._code >= 0) {
    _code = a._code;
    _letter = a._letter;
  } else if (a._letter >= 0) {
    _letter = a._letter;
  } else {
    _code = b._code;
    _letter = b._letter;
  }
}

Key Key::from_code(int code) {
  Key k;
  k._code = code;
  return k;
}

Key Key::from_virtual_key(unsigned vk) {
  // GetKeyState is negative while the key is down, as of the message being processed.
  Key k(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0);
  k._code = Key_KeyMap::use_instance().find_code(static_cast<uint16_t>(vk));
  // The character comes from the current layout, so the letter follows what the user types while
  // the code stays the key's position; for 'Q' the code is 49 and the letter 16.
  k._letter = letter_of_character(MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR));
  return k;
}

unsigned Key::get_virtual_key(int code) {
  if (code < 0 || code >= NBR_CODES) return 0;
  return KEY_TABLE[code];
}

bool Key::operator==(const Key& other) const {
  const bool same_modifiers = _shift == other._shift && _alt == other._alt && _ctrl_down == other._ctrl_down;
  if (!same_modifiers) return false;
  // Modifiers must match. The other key's letter then takes precedence over its code, so a
  // shortcut made from a letter matches an event by letter alone. A key with neither matches only
  // an empty key.
  if (other._letter >= 0) return _letter == other._letter;
  if (other._code >= 0) return _code == other._code;
  return is_empty();
}

bool Key::operator<(const Key& other) const {
  // Orders by letter only when other has one, then by code, then by each modifier, with unset
  // before set.
  if (other._letter >= 0 && _letter != other._letter) return _letter < other._letter;
  if (_code != other._code) return _code < other._code;
  if (_shift != other._shift) return !_shift;
  if (_alt != other._alt) return !_alt;
  if (_ctrl_down != other._ctrl_down) return !_ctrl_down;
  return false;
}

bool Key::get_character(std::string& out) const {
  out.clear();
  if (_letter >= 0) {
    if (_ctrl_down || _alt || _letter > 25) return false;
    out.push_back(static_cast<char>((_shift ? 'A' : 'a') + _letter));
    return true;
  }
  if (_code >= 0) {
    // The key is mapped on the US layout, so the character matches the US placement the codes are
    // defined by.
    const unsigned c = MapVirtualKeyExA(get_virtual_key(_code), MAPVK_VK_TO_CHAR, us_layout());
    if (c == 0 || c > 0xFF) return false;
    out.push_back(static_cast<char>(c));
    return true;
  }
  return false;
}

bool Key::get_accelerator(ACCEL& accel, std::string& label) const {
  us_layout();
  label.clear();
  std::string name;
  WORD key = 0;
  if (_code >= 0) {
    // The scan code of the key's US position goes into bits 16 to 23, the lParam form
    // GetKeyNameTextA expects. Mapping it back with the current layout gives the virtual key that
    // now sits at that position.
    const UINT scan = MapVirtualKeyExA(get_virtual_key(_code), MAPVK_VK_TO_VSC, us_layout());
    char text[KEY_NAME_SIZE] = {};
    if (GetKeyNameTextA(static_cast<LONG>(scan << 16), text, KEY_NAME_SIZE) < 1) return false;
    name = text;
    key = static_cast<WORD>(MapVirtualKeyA(scan, MAPVK_VSC_TO_VK));
  } else if (_letter >= 0 && _letter <= 25) {
    key = static_cast<WORD>('A' + _letter);
    name.assign(1, static_cast<char>(key));
  } else {
    return false;
  }
  // Modifiers join the label in the order Ctrl, Alt, Shift; Ctrl+Shift+F1 gets FVIRTKEY, FCONTROL
  // and FSHIFT.
  accel.fVirt = FVIRTKEY;
  if (_ctrl_down) {
    accel.fVirt |= FCONTROL;
    label += "Ctrl+";
  }
  if (_alt) {
    accel.fVirt |= FALT;
    label += "Alt+";
  }
  if (_shift) {
    accel.fVirt |= FSHIFT;
    label += "Shift+";
  }
  label += name;
  // A menu would take a leading "&" for a mnemonic marker.
  if (name[0] == '&') label += "&";
  accel.key = key;
  return true;
}

}  // namespace nuv::ulix
