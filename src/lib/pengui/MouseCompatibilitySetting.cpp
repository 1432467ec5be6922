#include "pengui/MouseCompatibilitySetting.h"

#include <climits>

#include "sys/PersistentKeyList.h"

namespace pengui {

namespace {

constexpr const char* kValueName = "MouseCompatibility";

// A decimal integer after optional white space, as "%d" reads it (what follows
// the digits is ignored); false when there is none or it does not fit an int.
bool parse_int(const std::string& text, int& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (text[i] - '0');
    if (v > 1LL + INT_MAX) return false;
  }
  if (digits == 0) return false;
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = int(v);
  return true;
}

}  // namespace

MouseCompatibilitySetting& MouseCompatibilitySetting::use_instance() {
  static MouseCompatibilitySetting instance("Tarvel", -1);
  return instance;
}

int MouseCompatibilitySetting::get_mode() {
  if (_mode == -1) load();
  return _mode;
}

int MouseCompatibilitySetting::reload_mode() {
  load();
  return _mode;
}

void MouseCompatibilitySetting::load() {
  bool taken = false;
  try {
    sys::PersistentKeyList list(_path, true);
    std::string text;
    int mode = 0;
    if (list.get_value(kValueName, text) == 0 && parse_int(text, mode) && (mode == 0 || mode == 1)) {
      _mode = mode;
      taken = true;
    }
  } catch (...) {
    // Falls back to the default below.
  }
  if (!taken) set_mode(0);
}

void MouseCompatibilitySetting::set_mode(int mode) {
  _mode = mode;
  try {
    sys::PersistentKeyList list(_path, true);
    list.set_value(kValueName, std::to_string(mode));
  } catch (...) {
    // The mode in memory holds for this session.
  }
}

}  // namespace pengui
