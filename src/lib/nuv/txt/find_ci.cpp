// Case-insensitive search, one implementation for both encodings.
#include "nuv/txt/unicode/CharData.h"
#include "nuv/txt/utf16/Codec16.h"
#include "nuv/txt/utf16/fnc.h"
#include "nuv/txt/utf8/Codec8.h"
#include "nuv/txt/utf8/fnc.h"

namespace nuv::txt {

namespace {

// Answers 1 when the pattern matches at text, 0 when it does not, or a
// decoding error.
template <class Codec, class C>
int match_ci(const C* text, const C* pattern) {
  // Offsets in code units, each advanced by the decoded character's length, since one character
  // can take several units.
  int t = 0;
  int p = 0;
  while (pattern[p] != 0) {
    // Text ending before the pattern does means no match at this start.
    if (text[t] == 0) return 0;
    int ct = 0;
    int cp = 0;
    int lt = 0;
    int lp = 0;
    int ret = Codec::decode_char(ct, text + t, lt);
    if (ret == 0) ret = Codec::decode_char(cp, pattern + p, lp);
    if (ret != 0) return ret;
    // Characters match when their upper-case forms are equal, so 'a' matches 'A'.
    if (unicode::CharData::to_upper(ct) != unicode::CharData::to_upper(cp)) return 0;
    t += lt;
    p += lp;
  }
  return 1;
}

template <class Codec, class C>
int find_ci_any(const C* text_z, const C* pattern_z, int& pos) {
  if (pattern_z[0] == 0) return 0;
  int start = 0;
  // Every character start is tried in turn, so pos counts code units: in UTF-8, "Äbc" searched for
  // "BC" fails at 0, steps the two bytes of Ä, and matches at 2.
  while (text_z[start] != 0) {
    const int ret = match_ci<Codec>(text_z + start, pattern_z);
    if (ret < 0) {
      pos = -1;
      return ret;
    }
    if (ret == 1) {
      pos = start;
      return 0;
    }
    int c = 0;
    int len = 0;
    Codec::decode_char(c, text_z + start, len);  // decoded without error by match_ci
    start += len;
  }
  pos = -1;
  // The UTF-8 not-found code is answered for both encodings.
  return utf8::Err_NOT_FOUND;
}

}  // namespace

int utf8::find_ci(const char* text_z, const char* pattern_z, int& pos) {
  return find_ci_any<Codec8>(text_z, pattern_z, pos);
}

int utf16::find_ci(const char16_t* text_z, const char16_t* pattern_z, int& pos) {
  return find_ci_any<Codec16>(text_z, pattern_z, pos);
}

}  // namespace nuv::txt
