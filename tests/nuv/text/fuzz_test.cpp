// Random texts through every decoder, checked against the platform's own
// strict UTF-8 and UTF-16 conversion. Each input sits in a buffer of exactly
// its size, so the address sanitizer build sees any read past its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <random>
#include <string>

#include "exact_copy.h"
#include "nuv/txt/StringEscaper.h"
#include "nuv/txt/fnc.h"
#include "nuv/txt/utf16/fnc.h"
#include "nuv/txt/utf8/Codec8.h"
#include "nuv/txt/utf8/fnc.h"
#include "nuv/util/LogMgr.h"

namespace txt = nuv::txt;
namespace utf8 = nuv::txt::utf8;
using nuv::txt::utf8::Codec8;

namespace {

// The number of random inputs for each decoder test. The unescape test uses a tenth of it.
constexpr int NBR_INPUTS = 1000000;

class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : _rng(seed) {}

  // Bytes weighted towards what makes UTF-8 interesting: continuation
  // bytes, every kind of lead byte and the leads with narrowed ranges.
  std::string make_bytes() {
    // Leads whose next byte has a narrowed range or that are never valid, chosen to hit the edge
    // cases of the decoder more often.
    static const uint8_t special[] = {0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    // Lengths from 0 to 23 bytes.
    std::string s(pick(24), '\0');
    for (char& c : s) {
      const int kind = pick(20);
      int b;
      // Out of 20 draws: 7 printable ASCII bytes, 5 continuation bytes, 4 leads from 0xC0–0xF7, 2
      // from the special list and 2 arbitrary bytes.
      if (kind < 7) b = 0x20 + pick(0x5F);
      else if (kind < 12) b = 0x80 + pick(0x40);
      else if (kind < 16) b = 0xC0 + pick(0x38);
      else if (kind < 18) b = special[pick(sizeof(special))];
      else b = pick(256);
      // A zero byte becomes 1. Otherwise the zero-terminated copy would end early, while the
      // platform reads the whole string length.
      c = static_cast<char>(b == 0 ? 1 : b);
    }
    return s;
  }

  std::u16string make_units() {
    // Lengths from 0 to 15. Out of 10 draws: 4 printable units, 2 high surrogates, 2 low
    // surrogates and 2 arbitrary nonzero units.
    std::u16string s(pick(16), u'a');
    for (char16_t& u : s) {
      const int kind = pick(10);
      if (kind < 4) u = static_cast<char16_t>(0x20 + pick(0x5F));
      else if (kind < 6) u = static_cast<char16_t>(0xD800 + pick(0x400));
      else if (kind < 8) u = static_cast<char16_t>(0xDC00 + pick(0x400));
      else u = static_cast<char16_t>(1 + pick(0xFFFF));
    }
    return s;
  }

  // n must be positive. The modulo gives values 0 to n-1.
  int pick(int n) { return static_cast<int>(_rng() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 _rng;
};

// The platform's strict reading: empty when the text is not well-formed.
bool platform_utf8_to_utf16(const std::string& s, std::u16string& out) {
  out.clear();
  // Empty text is answered here as valid, because the platform call refuses a length of zero.
  if (s.empty()) return true;
  // The first call, with no buffer, only measures. With MB_ERR_INVALID_CHARS it fails on
  // ill-formed text instead of substituting replacement characters.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n) == n;
}

bool platform_utf16_to_utf8(const std::u16string& s, std::string& out) {
  out.clear();
  if (s.empty()) return true;
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n,
                             nullptr, nullptr) == n;
}

// The codes codec_test.cpp shows for malformed UTF-16 (-3491, -3492) and UTF-8 (-3493, -3496).
bool is_decoding_error(int ret) { return ret == -3491 || ret == -3492 || ret == -3493 || ret == -3496; }

// No logging while fuzzing: every malformed input is logged otherwise.
class QuietLog {
 public:
  QuietLog() { nuv::util::LogMgr::set_mode_none(); }
};

}  // namespace

TEST(DecoderFuzz, Utf8) {
  QuietLog quiet;
  // A fixed seed makes any failing input reproducible.
  Fuzzer fuzz(0x5EED8);
  const char* const patterns[] = {"a", "\xC3\xA9", "AB", "\xE2\x82\xAC"};
  for (int n = 0; n < NBR_INPUTS; ++n) {
    const std::string s = fuzz.make_bytes();
    const auto buf = exact_copy(s);
    const char* text = buf.get();

    std::u16string want;
    const bool valid = platform_utf8_to_utf16(s, want);
    const int check = utf8::check_string(text);
    // check_string must accept exactly what the platform's strict conversion accepts.
    ASSERT_EQ(check == 0, valid) << ::testing::PrintToString(s);
    ASSERT_TRUE(check == 0 || is_decoding_error(check)) << check;

    std::u16string wide;
    // Conversion fails with the same code as check_string, so both stop at the same fault.
    ASSERT_EQ(txt::conv_utf8_to_utf16(wide, text), check);
    if (valid) {
      ASSERT_EQ(wide, want);
      std::string back;
      ASSERT_EQ(txt::conv_utf16_to_utf8(back, wide.c_str()), 0);
      ASSERT_EQ(back, s);
    }

    // Character by character: what decodes re-encodes to the same bytes.
    for (size_t pos = 0; pos < s.size();) {
      int c = 0;
      int len = 0;
      if (Codec8::decode_char(c, text + pos, len) != 0) break;
      char seq[Codec8::MAX_SEQ_LEN + 1];
      ASSERT_EQ(Codec8::encode_char_z(seq, c), 0);
      ASSERT_EQ(std::string(seq), s.substr(pos, static_cast<size_t>(len)));
      pos += static_cast<size_t>(len);
    }

    std::u32string ucs4;
    ASSERT_EQ(utf8::conv_utf8_to_ucs4(ucs4, text), check);
    std::u16string ucs2;
    const int ucs2_ret = utf8::conv_utf8_to_ucs2(ucs2, text);
    // Conversion to UCS-2 may instead stop with -3497 at a character beyond U+FFFF that comes
    // before any decoding error.
    ASSERT_TRUE(ucs2_ret == check || ucs2_ret == -3497);  // beyond U+FFFF before any error
    std::string cased;
    const int upper_ret = utf8::conv_to_upper_case(cased, text, static_cast<int>(s.size()));
    ASSERT_TRUE(upper_ret == 0 || is_decoding_error(upper_ret));
    int found = 0;
    const int find_ret = utf8::find_ci(text, patterns[n % 4], found);
    ASSERT_TRUE(find_ret == 0 || find_ret == -3498 || is_decoding_error(find_ret));

    // The bounded copies always leave well-formed text inside their bounds.
    const int size = 1 + fuzz.pick(static_cast<int>(s.size()) + 4);
    std::unique_ptr<char[]> dest(new char[static_cast<size_t>(size)]);
    txt::copy_utf8_bounded(dest.get(), text, size);
    ASSERT_LT(std::char_traits<char>::length(dest.get()), static_cast<size_t>(size));
    std::string cut = s;
    // Asserted for malformed input too, so the cut text must pass check_string whatever the input
    // held.
    txt::truncate_utf8(cut, size);
    ASSERT_EQ(utf8::check_string(cut), 0);
    ASSERT_LT(cut.size(), static_cast<size_t>(size));
  }
}

TEST(DecoderFuzz, Utf16) {
  QuietLog quiet;
  // A different seed from the UTF-8 test.
  Fuzzer fuzz(0xC0DE16);
  for (int n = 0; n < NBR_INPUTS; ++n) {
    const std::u16string s = fuzz.make_units();
    const auto buf = exact_copy(s);
    std::string want;
    const bool valid = platform_utf16_to_utf8(s, want);
    std::string narrow;
    const int ret = txt::conv_utf16_to_utf8(narrow, buf.get());
    // conv_utf16_to_utf8 must fail exactly when the platform's strict conversion does.
    ASSERT_EQ(ret == 0, valid);
    ASSERT_TRUE(ret == 0 || is_decoding_error(ret)) << ret;
    if (valid) {
      ASSERT_EQ(narrow, want);
      std::u16string back;
      ASSERT_EQ(txt::conv_utf8_to_utf16(back, narrow.c_str()), 0);
      ASSERT_EQ(back, s);
    }
    int found = 0;
    const int find_ret = txt::utf16::find_ci(buf.get(), u"\u00E9", found);
    ASSERT_TRUE(find_ret == 0 || find_ret == -3498 || is_decoding_error(find_ret));
  }
}

TEST(DecoderFuzz, Unescape) {
  Fuzzer fuzz(0xE5CA9E);
  const txt::StringEscaper<char, 32, 126> esc;
  // Backslashes, escape letters, hex digits, a space, a control byte and a non-ASCII byte, so many
  // inputs are partial or bad escapes.
  const char alphabet[] = "\\xntr0aF9fZ \x01\xE9";
  for (int n = 0; n < NBR_INPUTS / 10; ++n) {
    std::string s(static_cast<size_t>(fuzz.pick(12)), ' ');
    // The minus one leaves out the array's terminator.
    for (char& c : s) c = alphabet[fuzz.pick(sizeof(alphabet) - 1)];
    std::string raw;
    const int ret = esc.unescape(raw, s);
    ASSERT_TRUE(ret == 0 || ret == -3483 || ret == -3484);
    if (ret == 0) {
      std::string again;
      // Whatever unescape accepted must survive being escaped and unescaped again unchanged.
      esc.escape(again, raw);
      std::string raw2;
      ASSERT_EQ(esc.unescape(raw2, again), 0);
      ASSERT_EQ(raw2, raw);
    }
  }
}
