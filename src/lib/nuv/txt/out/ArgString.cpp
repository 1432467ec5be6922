/*
 * Fits a string of given length to an optional width: a string that is too long is cut and one
 * that is too short is padded, both according to the alignment. The case modifier then maps each
 * character as it is written.
 */
#include "nuv/txt/out/ArgString.h"

#include <cctype>

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

ArgString::ArgString(PrintInterface& dev, const FmtInfo& fmt, const char* str_ptr, int len)
: ArgBase(dev, fmt), _str_ptr(str_ptr), _len(len) {
  _nbr_printed = _len;
  if (!_fmt.has_width()) return;
  const int width = _fmt._width;
  const int cut = _len > width ? _len - width : 0;
  _nbr_printed = _len - cut;
  const int pad = width - _nbr_printed;
  switch (_fmt._align) {
  case FmtInfo::Align_RIGHT:
    // Right alignment keeps the end: "abcdef" in width 4 prints "cdef".
    _first = cut;
    _lead_pad = pad;
    _lead_char = _fmt._fill;
    break;
  case FmtInfo::Align_CENTER:
    // Centering drops half the excess from the front and the rest from the back: "abcdef" in width
    // 3 prints "bcd". The fill is not used; both sides pad with spaces.
    _first = cut / 2;
    _lead_pad = pad / 2;
    _trail_pad = pad - _lead_pad;
    break;
  case FmtInfo::Align_LEFT_PADDED: _trail_pad = pad; break;
  default: break;
  }
}

void ArgString::print() {
  put_repeat(_lead_char, _lead_pad);
  for (int i = _first; i < _first + _nbr_printed; ++i) {
    const unsigned char c = static_cast<unsigned char>(_str_ptr[i]);
    switch (_fmt._case) {
    case FmtInfo::Case_UPPER: _dev.put_char(char(std::toupper(c))); break;
    case FmtInfo::Case_LOWER: _dev.put_char(char(std::tolower(c))); break;
    default: _dev.put_char(char(c)); break;
    }
  }
  put_repeat(' ', _trail_pad);
}

}  // namespace nuv::txt::out
