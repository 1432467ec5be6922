// A keyboard key with its modifiers, independent of the keyboard layout:
// either a key code (an index into a fixed table of 96 Windows virtual keys
// that names a key by its place on a US keyboard) or a letter (0 to 25 for
// A to Z, as typed). Keys travel in key events, find menu shortcuts and
// become Win32 accelerator entries and menu labels.
//
//   ulix::Key copy(ulix::Key::_ctrl, ulix::Key('C' - 'A'));   // Ctrl+C
//   ACCEL accel;
//   std::string label;
//   copy.get_accelerator(accel, label);                       // "Ctrl+C"
#pragma once

#include <windows.h>

#include <string>

namespace nuv::ulix {

class Key {
 public:
  static constexpr int NBR_CODES = 96;
  // Codes of the table's first keys.
  enum Code {
    Code_RETURN = 0,
    Code_ESCAPE,
    Code_TAB,
    Code_SPACE,
    Code_BACKSPACE,
    Code_DELETE,
    Code_NUM_ADD,
    Code_NUM_SUBTRACT,
    Code_NUM_MULTIPLY,
    Code_NUM_DIVIDE,
    Code_NUM_DECIMAL,
    Code_NUM_0,
    Code_PAGE_UP = 21,
    Code_PAGE_DOWN,
    Code_HOME,
    Code_END,
    Code_LEFT,
    Code_RIGHT,
    Code_DOWN,
    Code_UP,
    Code_F1
  };

  // The key with only ctrl set, to combine with others.
  static const Key _ctrl;

  Key() = default;
  explicit Key(int letter);
  Key(bool shift, bool alt, bool ctrl);
  // Modifiers of both; code and letter of a when it has one, else of b.
  Key(const Key& a, const Key& b);
  Key(const Key&) = default;
  Key& operator=(const Key&) = default;
  virtual ~Key() = default;

  static Key from_code(int code);
  // From a key message: modifiers from the key-state table, the code from
  // the key map, the letter from the key's character.
  static Key from_virtual_key(unsigned vk);
  // The virtual key of a code (0 outside the table).
  static unsigned get_virtual_key(int code);

  int get_code() const { return _code; }
  int get_letter() const { return _letter; }
  bool is_shift() const { return _shift; }
  bool is_alt() const { return _alt; }
  bool is_ctrl() const { return _ctrl_down; }
  bool is_empty() const { return _code < 0 && _letter < 0; }
  void set_shift(bool down) { _shift = down; }
  void set_alt(bool down) { _alt = down; }
  void set_ctrl(bool down) { _ctrl_down = down; }

  bool operator==(const Key& other) const;
  bool operator!=(const Key& other) const { return !(*this == other); }
  bool operator<(const Key& other) const;

  // The one character a menu shows for the key: a letter (refused with ctrl
  // or alt), or the character of the code's key on the US layout.
  bool get_character(std::string& out) const;
  // The accelerator entry (the command is left to the caller) and the
  // shortcut text of a menu, such as "Ctrl+Shift+F1".
  bool get_accelerator(ACCEL& accel, std::string& label) const;

 private:
  bool _shift = false;
  bool _alt = false;
  bool _ctrl_down = false;
  int _code = -1;
  int _letter = -1;
};

}  // namespace nuv::ulix
