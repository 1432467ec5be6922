/*
 * Bounded text helpers. With a destination size of at least 1, each helper writes at most size - 1
 * characters and always terminates. The excerpt and the hex dump mark a cut with trailing dots.
 */
#include "nuv/util/log_text.h"

namespace nuv::util {

namespace {

void mark_cut(char* dest, int length) {
  // Overwrites the last three characters written, or all of them when fewer. For example, a length
  // of 2 gives "..".
  for (int i = length - 3 < 0 ? 0 : length - 3; i < length; ++i) dest[i] = '.';
}

template <class C>
int text_length(const C* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

template <class C>
void append_at(C* dest, int start, const C* source, int size) {
  int i = start;
  if (source)
    for (; i < size - 1 && *source; ++i) dest[i] = *source++;
  dest[i] = 0;
}

}  // namespace

int make_printable_excerpt(char* dest, int size, const void* source, int length) {
  if (!dest || size < 1) return 0;
  const auto* bytes = static_cast<const unsigned char*>(source);
  int n = 0;
  for (; n < size - 1 && n < length; ++n) dest[n] = bytes[n] >= 0x20 && bytes[n] <= 0x7E ? char(bytes[n]) : '~';
  dest[n] = '\0';
  if (length > n) mark_cut(dest, n);
  return n;
}

int make_hex_dump(char* dest, int size, const void* source, int length) {
  if (!dest || size < 1) return 0;
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const unsigned char*>(source);
  int n = 0;
  int i = 0;
  // Each byte needs three characters. With size 8 there are 7 usable, so two bytes fit as "AB CD "
  // and n is 6.
  for (; i < length && n + 3 <= size - 1; ++i) {
    dest[n++] = kDigits[bytes[i] >> 4];
    dest[n++] = kDigits[bytes[i] & 15];
    dest[n++] = ' ';
  }
  dest[n] = '\0';
  if (i < length) mark_cut(dest, n);
  return n;
}

void double_slashes(std::string& text) {
  // Stepping by 2 skips the slash just inserted, so "a/b" becomes "a//b" rather than looping
  // forever.
  for (size_t i = 0; (i = text.find('/', i)) != std::string::npos; i += 2) text.insert(i + 1, 1, '/');
}

void copy_bounded(char* dest, const char* source, int size) {
  if (dest && size > 0) append_at(dest, 0, source, size);
}

void append_bounded(char* dest, const char* source, int size) {
  if (!dest || size < 1) return;
  int start = text_length(dest);
  if (start < size) append_at(dest, start, source, size);
}

void copy_bounded(char16_t* dest, const char16_t* source, int size) {
  if (dest && size > 0) append_at(dest, 0, source, size);
}

void append_bounded(char16_t* dest, const char16_t* source, int size) {
  if (!dest || size < 1) return;
  int start = text_length(dest);
  if (start < size) append_at(dest, start, source, size);
}

}  // namespace nuv::util
