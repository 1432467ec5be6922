/*
 * Implements small text helpers: bounded copies into fixed char buffers, case folding and
 * comparison limited to A to Z, number formatting within a width, wildcard name matching, token
 * splitting, trimming and shortening with an ellipsis. None of the functions keep state. The
 * case-insensitive ones all go through to_upper_char or to_lower_char, and the std::string
 * variants reuse the single-character helpers.
 */
#include "basic/fnc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace basic {

float max_float(float a, float b) { return a >= b ? a : b; }

float min_float(float a, float b) { return b >= a ? a : b; }

bool is_almost_equal(double a, double b, double tolerance) {
  // The tolerance scales with abs(a) only, so the test is not symmetric: with a = 0 only b = 0
  // passes, while with a = 1000 and the default tolerance any b within 1e-6 passes.
  return std::fabs(a) * tolerance >= std::fabs(a - b);
}

bool is_almost_equal(double a, double b) { return is_almost_equal(a, b, 1e-9); }

void format_number(char out[], double value, int digits) {
  // A zero width gives an empty text; a negative width leaves out untouched.
  if (digits <= 0) {
    if (digits == 0) out[0] = '\0';
    return;
  }
  // Wide enough for any value: "%f" of a large number is long, and the text
  // is cut to `digits` characters anyway.
  char work[352];
  const double p = std::pow(10.0, digits);
  // Values too large to show a fraction within the width are rounded to a whole number. With
  // digits = 5 (p = 100000) that is any value from 999.5 up or from -99.5 down, so 1234.6 becomes
  // "1235". Anything between is printed with "%f" and cut, so 3.14159 becomes "3.141".
  if (value >= p * 0.01 - 0.5 || value <= 0.5 - p * 0.001) {
    const double rounded = std::floor(value + 0.5);
    // Only rounded values inside the int range go through %d; larger magnitudes are printed as a
    // double with no decimals.
    if (rounded > -2147483648.0 && rounded < 2147483648.0) {
      std::snprintf(work, sizeof(work), "%d", static_cast<int>(rounded));
    } else {
      std::snprintf(work, sizeof(work), "%.0f", rounded);
    }
  } else {
    std::snprintf(work, sizeof(work), "%f", value);
  }
  // The cut never passes the work buffer's last index. A text already shorter than the limit is
  // unaffected, since its terminator comes first.
  const int limit = digits < static_cast<int>(sizeof(work)) ? digits : static_cast<int>(sizeof(work)) - 1;
  work[limit] = '\0';
  // At most digits + 1 bytes are copied, terminator included.
  std::memcpy(out, work, std::strlen(work) + 1);
}

void copy_str_bounded(char dest[], const char src[], int size) {
  if (size <= 0) return;
  int i = 0;
  // Copies through the terminator or up to size characters. The last byte is then forced to NUL,
  // so a source of size or more characters is cut to size - 1: size 4 and "abcdef" give "abc".
  for (; i < size; ++i) {
    dest[i] = src[i];
    if (src[i] == '\0') break;
  }
  dest[size - 1] = '\0';
}

void append_str_bounded(char dest[], const char src[], int size) {
  if (size <= 0) return;
  // strnlen stays within the buffer even when dest has no terminator; in that case room is 0 and
  // dest is left as it was.
  const int length = static_cast<int>(strnlen(dest, static_cast<size_t>(size)));
  const int room = size - length;
  if (room <= 0) return;
  char* tail = dest + length;
  for (int i = 0; i < room; ++i) {
    tail[i] = src[i];
    if (src[i] == '\0') break;
  }
  // Example: size 8, dest "abc" and src "defgh" copy five characters into indices 3 to 7, and this
  // line turns the last one into NUL, giving "abcdefg".
  dest[size - 1] = '\0';
}

bool advance_cursor(char*& cursor, int& room) {
  // Chains writes into one buffer: the cursor moves onto the terminator just written, so the next
  // write starts there, and room shrinks by the same length.
  const int length = static_cast<int>(std::strlen(cursor));
  cursor += length;
  room -= length;
  return room < 1;
}

char to_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char to_upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int find_nocase(const char needle[], const char text[]) {
  // Tries each start position in turn, and an empty needle matches at 0. A comparison stops at the
  // text's end because NUL never equals a needle character. The loop ends once a start at the
  // terminator has been tried.
  for (int start = 0;; ++start) {
    int i = 0;
    while (needle[i] != '\0' && to_upper_char(text[start + i]) == to_upper_char(needle[i])) ++i;
    if (needle[i] == '\0') return start;
    if (text[start] == '\0') return -1;
  }
}

bool is_equal_nocase(const char a[], const char b[]) {
  // Walks both texts together; a text that ends earlier shows up as a mismatch, because its NUL
  // differs from the other's character.
  for (int i = 0;; ++i) {
    if (to_upper_char(a[i]) != to_upper_char(b[i])) return false;
    if (a[i] == '\0') return true;
  }
}

void to_lower_in_place(char text[]) {
  for (; *text != '\0'; ++text) *text = to_lower_char(*text);
}

void to_upper_in_place(char text[]) {
  for (; *text != '\0'; ++text) *text = to_upper_char(*text);
}

void to_lower_in_place(std::string& text) {
  for (char& c : text) c = to_lower_char(c);
}

void to_upper_in_place(std::string& text) {
  for (char& c : text) c = to_upper_char(c);
}

std::string to_lower_copy(const std::string& text) {
  std::string copy(text);
  to_lower_in_place(copy);
  return copy;
}

std::string to_upper_copy(const std::string& text) {
  std::string copy(text);
  to_upper_in_place(copy);
  return copy;
}

// strchr also finds the set's own terminator, so NUL is excluded explicitly.
bool contains_char(char c, const char set[]) { return c != '\0' && std::strchr(set, c) != nullptr; }

namespace {

// Reads an unsigned decimal number after optional spaces; stops before it
// could overflow.
int read_decimal(const char*& p) {
  while (*p == ' ') ++p;
  int value = 0;
  int count = 0;
  while (*p >= '0' && *p <= '9') {
    // Only the first nine digits accumulate, so the value stays below one billion and fits an int.
    // Further digits are consumed and ignored: "1234567890" reads as 123456789.
    if (count < 9) value = value * 10 + (*p - '0');
    ++count;
    ++p;
  }
  return value;
}

}  // namespace

void parse_build_date(int& year, int& month, int& day, const char text[]) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  month = -1;
  for (int m = 0; m < 12; ++m) {
    // A result of 0 means the month name stands at the very start of the text, compared ignoring
    // case.
    if (find_nocase(kMonths[m], text) == 0) {
      month = m;
      break;
    }
  }
  // The day starts at the fifth character; a shorter text has none.
  const char* p = text + strnlen(text, 4);
  // Skipping four characters and then any spaces also handles a day padded with a space, as in
  // "Apr  6 2012", which gives day 5. With no digits there, the day is -1 and the year is 0.
  day = read_decimal(p) - 1;
  year = read_decimal(p);
}

namespace {

// One pattern [pattern, end) against the whole name, without backtracking.
bool match_one(const char* name, const char* pattern, const char* end) {
  // An empty pattern matches only an empty name.
  if (pattern == end) return *name == '\0';
  const char* p = pattern;
  const char* n = name;
  for (;;) {
    if (p == end) return *n == '\0';
    // When the name runs out, the rest of the pattern must be a '.' followed only by '*'s, so
    // "readme" matches "readme.*".
    if (*n == '\0') {
      if (*p != '.') return false;
      for (const char* q = p + 1; q != end; ++q) {
        if (*q != '*') return false;
      }
      return true;
    }
    if (*p == '?') {
      ++p;
      ++n;
    } else if (*p == '*') {
      while (p != end && *p == '*') ++p;
      size_t wanted = 0;
      while (p != end && *p == '?') {
        ++wanted;
        ++p;
      }
      // A trailing star with n '?'s matches when at least n characters remain.
      if (p == end) return std::strlen(n) >= wanted;
      // Jumps to the first occurrence of the next pattern character, trying upper case first. A
      // later occurrence is never tried, so "*a" does not match "banana".
      const char* found = std::strchr(n, to_upper_char(*p));
      if (found == nullptr) found = std::strchr(n, to_lower_char(*p));
      // With no occurrence left, only a remaining ".*" still matches, as for "notes" against
      // "*.*".
      if (found == nullptr) return end - p == 2 && p[0] == '.' && p[1] == '*';
      if (static_cast<size_t>(found - n) < wanted) return false;
      n = found;
    } else {
      if (to_upper_char(*p) != to_upper_char(*n)) return false;
      ++p;
      ++n;
    }
  }
}

}  // namespace

bool match_wildcards(const char name[], const char patterns[]) {
  const char* start = patterns;
  for (;;) {
    const char* comma = std::strchr(start, ',');
    // The last pattern has no comma behind it; an empty piece, as between two commas, matches only
    // an empty name.
    if (comma == nullptr) return match_one(name, start, start + std::strlen(start));
    if (match_one(name, start, comma)) return true;
    start = comma + 1;
  }
}

std::string make_repeated_char(char c, int count) {
  std::string result;
  std::string piece(1, c);
  // Adds the piece for each set bit of count while doubling it, so count 5 (binary 101) appends
  // "c" and then "cccc". A count of 0 or less gives an empty string.
  while (count > 0) {
    if (count & 1) result += piece;
    count >>= 1;
    if (count > 0) piece += piece;
  }
  return result;
}

std::string make_repeated_pattern(const std::string& pattern, int length) {
  std::string result;
  const int n = static_cast<int>(pattern.size());
  if (n == 0 || length <= 0) return result;
  // Whole copies are made by the same doubling, then a prefix covers the remainder: "ab" with
  // length 5 gives "abab" plus "a".
  int count = length / n;
  std::string piece(pattern);
  while (count > 0) {
    if (count & 1) result += piece;
    count >>= 1;
    if (count > 0) piece += piece;
  }
  result.append(pattern, 0, static_cast<size_t>(length % n));
  return result;
}

std::string make_repeated_pattern(const char pattern[], int length) {
  return make_repeated_pattern(std::string(pattern), length);
}

void trim(std::string& text, const char set[]) {
  while (!text.empty() && contains_char(text.back(), set)) text.pop_back();
  size_t first = 0;
  while (first < text.size() && contains_char(text[first], set)) ++first;
  text.erase(0, first);
}

std::string shorten_with_ellipsis(const std::string& text, int maximum, const char separators[]) {
  const int length = static_cast<int>(text.size());
  if (length <= maximum) return text;
  // Too short for the separator search; a negative maximum gives an empty text.
  if (maximum <= 5) return text.substr(0, static_cast<size_t>(maximum < 0 ? 0 : maximum));
  std::vector<int> pos;
  for (int i = 0; i < length; ++i) {
    if (contains_char(text[static_cast<size_t>(i)], separators)) pos.push_back(i);
  }
  const int count = static_cast<int>(pos.size());
  if (count >= 2) {
    // Starts with the adjacent separator pair in the middle and widens the gap alternately to the
    // left and to the right. The result keeps the text through separator lo, then "...", then the
    // text from separator hi on: length - pos[hi] + pos[lo] + 4 characters. "aa/bbbb/cccc/dd" with
    // maximum 12 tries the separators at 7 and 12 (14 characters), then 2 and 12, giving
    // "aa/.../dd".
    int lo = (count - 1) / 2;
    int hi = lo + 1;
    bool move_lo = true;
    while (lo >= 0 && hi < count) {
      if (length - pos[static_cast<size_t>(hi)] + pos[static_cast<size_t>(lo)] + 4 <= maximum) {
        return text.substr(0, static_cast<size_t>(pos[static_cast<size_t>(lo)] + 1)) + "..." +
               text.substr(static_cast<size_t>(pos[static_cast<size_t>(hi)]));
      }
      if (move_lo) {
        --lo;
      } else {
        ++hi;
      }
      move_lo = !move_lo;
    }
  }
  // Without a fitting pair, the cut is made in the middle and the head gets the smaller half:
  // maximum 10 keeps 3 characters, "..." and the last 4.
  const int head = (maximum - 3) / 2;
  const int tail = maximum - head - 3;
  return text.substr(0, static_cast<size_t>(head)) + "..." + text.substr(static_cast<size_t>(length - tail));
}

int split_tokens(std::vector<std::string>& list, const char text[], const char delimiters[]) {
  int appended = 0;
  bool in_quotes = false;
  bool in_token = false;
  std::string token;
  auto end_token = [&]() {
    list.push_back(token);
    token.clear();
    in_token = false;
    ++appended;
  };
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    // Outside quotes, a quote ends any current token and opens a quoted one. Inside quotes,
    // everything up to the next quote belongs to the token, delimiters included. A closing quote
    // ends the token at once, so "ab"cd gives ab and cd, and a pair of quotes gives an empty
    // token.
    if (!in_quotes) {
      if (c == '"') {
        if (in_token) end_token();
        in_quotes = true;
      } else if (contains_char(c, delimiters)) {
        if (in_token) end_token();
      } else {
        in_token = true;
        token += c;
      }
    } else {
      in_token = true;
      if (c == '"') {
        end_token();
        in_quotes = false;
      } else {
        token += c;
      }
    }
  }
  // A token still open at the end is kept, also an unclosed quoted one holding at least one
  // character; a lone trailing quote adds nothing.
  if (in_token) end_token();
  return appended;
}

}  // namespace basic
