// The UTF-8 and UTF-16 codecs and the conversions built on them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/log_capture.h"
#include "exact_copy.h"
#include "nuv/txt/fnc.h"
#include "nuv/txt/utf16/Codec16.h"
#include "nuv/txt/utf8/Codec8.h"
#include "nuv/txt/utf8/fnc.h"

using nuv::txt::utf16::Codec16;
using nuv::txt::utf8::Codec8;
namespace utf8 = nuv::txt::utf8;

namespace {

// Builds a string from byte values, so that sequences holding bytes above 0x7F or a zero can be
// written as plain numbers.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

}  // namespace

TEST(Codec8, EncodesAndMeasures) {
  struct Case {
    int c;
    std::string seq;
  };
  const Case cases[] = {
      {0x00, bytes({0x00})},
      {0x41, "A"},
      {0x7F, bytes({0x7F})},
      {0x80, bytes({0xC2, 0x80})},
      {0xE9, bytes({0xC3, 0xA9})},
      {0x7FF, bytes({0xDF, 0xBF})},
      {0x800, bytes({0xE0, 0xA0, 0x80})},
      {0x20AC, bytes({0xE2, 0x82, 0xAC})},
      {0xD7FF, bytes({0xED, 0x9F, 0xBF})},
      {0xE000, bytes({0xEE, 0x80, 0x80})},
      {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
      {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
      {0x1F600, bytes({0xF0, 0x9F, 0x98, 0x80})},
      {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
  };
  for (const Case& k : cases) {
    // Prefilled with a nonzero byte so that the later check of the terminator proves encode_char_z
    // wrote it. The check cannot pass on a value left in the buffer, including after a four-byte
    // sequence that fills every slot but the last.
    char seq[Codec8::MAX_SEQ_LEN + 1] = {9, 9, 9, 9, 9};
    // Starts at -1 so that a call which never sets the length cannot pass the comparison below.
    int len = -1;
    ASSERT_EQ(Codec8::encode_char(seq, k.c, len), 0) << std::hex << k.c;
    EXPECT_EQ(std::string(seq, len), k.seq) << std::hex << k.c;
    int ucs_len = -1;
    // The length measured from the code point alone must match the number of bytes encode_char
    // produced. For example, 0x20AC gives 3.
    EXPECT_EQ(Codec8::get_char_seq_len_ucs(ucs_len, k.c), 0);
    EXPECT_EQ(ucs_len, static_cast<int>(k.seq.size()));
    ASSERT_EQ(Codec8::encode_char_z(seq, k.c), 0);
    EXPECT_EQ(seq[k.seq.size()], '\0');
  }
}

// Refuses negative values, values above U+10FFFF and surrogates. Each refusal must also reset the
// outputs and log a message naming get_char_seq_len_ucs.
TEST(Codec8, RefusesWhatIsNoCharacter) {
  nuv_test::LogCapture log;
  struct Case {
    int c;
    const char* message;
  };
  const Case cases[] = {
      {0x110000, "get_char_seq_len_ucs(): character out of range (0x110000)"},
      {0x7FFFFFFF, "get_char_seq_len_ucs(): character out of range (0x7FFFFFFF)"},
      {-1, "get_char_seq_len_ucs(): character out of range (negative 0x1)"},
      {INT32_MIN, "get_char_seq_len_ucs(): character out of range (negative 0x80000000)"},
      // Surrogates are no characters; their bytes would be text that no
      // reader accepts.
      {0xD800, "get_char_seq_len_ucs(): character out of range (0xD800)"},
      {0xDFFF, "get_char_seq_len_ucs(): character out of range (0xDFFF)"},
  };
  for (const Case& k : cases) {
    // The 'x' bytes and the length of 7 are there to show that a refusal overwrites both: the
    // length becomes 0 and the buffer starts with a terminator.
    char seq[Codec8::MAX_SEQ_LEN + 1] = {'x', 'x', 'x', 'x', 'x'};
    int len = 7;
    EXPECT_EQ(Codec8::get_char_seq_len_ucs(len, k.c), -3497);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(Codec8::encode_char_z(seq, k.c), -3497);
    EXPECT_EQ(seq[0], '\0');
    const auto msgs = log.messages();
    // The two calls above give two messages. The first carries get_char_seq_len_ucs's text, and a
    // negative input is printed as "negative" followed by its magnitude in hex.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], k.message);
  }
}

TEST(Codec8, LeadBytes) {
  // Walks all 256 byte values. Only 0x00–0x7F, 0xC2–0xF4 may start a sequence. 0xC0 and 0xC1 could
  // only start overlong two-byte forms, and 0xF5 and above would encode values past U+10FFFF.
  for (int b = 0; b < 256; ++b) {
    int want = 0;
    if (b < 0x80) want = 1;
    else if (b >= 0xC2 && b <= 0xDF) want = 2;
    else if (b >= 0xE0 && b <= 0xEF) want = 3;
    else if (b >= 0xF0 && b <= 0xF4) want = 4;
    int len = 0;
    const int ret = Codec8::get_char_seq_len_utf(len, static_cast<char>(b));
    EXPECT_EQ(ret, want ? 0 : -3496) << b;
    // A byte that cannot lead still reports a length of 1, so a caller can step over it. For
    // example, b = 0xC1 gives a return of -3496 and a length of 1.
    EXPECT_EQ(len, want ? want : 1) << b;
    EXPECT_EQ(utf8::is_byte_lead(static_cast<char>(b)), want != 0) << b;
    // Continuation bytes 0x80–0xBF count as valid bytes even though they cannot lead.
    EXPECT_EQ(utf8::is_byte_valid(static_cast<char>(b)), b <= 0xBF || (b >= 0xC2 && b <= 0xF4)) << b;
    EXPECT_EQ(utf8::is_byte_trail(static_cast<char>(b)), b >= 0x80 && b <= 0xBF) << b;
    EXPECT_EQ(utf8::is_byte_ascii(static_cast<char>(b)), b < 0x80) << b;
  }
}

// Two groups of cases. Bad lead bytes are refused with -3496 and log nothing. Bad bytes after a
// valid lead give -3493 and one error message per call, naming decode_char and the index and value
// of the first bad byte.
TEST(Codec8, RejectsEveryMalformedForm) {
  nuv_test::LogCapture log;
  struct Case {
    std::string seq;
    int ret;
    const char* message;  // null: nothing logged
  };
  const Case cases[] = {
      // Bytes that cannot start a character: overlong leads, leads beyond
      // U+10FFFF, lone continuation bytes.
      {bytes({0xC0, 0x80}), -3496, nullptr},
      {bytes({0xC1, 0xBF}), -3496, nullptr},
      {bytes({0xF5, 0x80, 0x80, 0x80}), -3496, nullptr},
      {bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), -3496, nullptr},
      {bytes({0xFF}), -3496, nullptr},
      {bytes({0x80}), -3496, nullptr},
      {bytes({0xBF, 0x41}), -3496, nullptr},
      // A byte after the lead that is no continuation byte.
      {bytes({0xC3, 0x41}), -3493, "decode_char(): Byte index 1 of the 2-byte UTF-8 sequence is invalid (0x41)."},
      {bytes({0xE2, 0x82, 0xC3}), -3493,
       "decode_char(): Byte index 2 of the 3-byte UTF-8 sequence is invalid (0xC3)."},
      // Truncated by the end of the text.
      {bytes({0xC3}), -3493, "decode_char(): Byte index 1 of the 2-byte UTF-8 sequence is invalid (0x0)."},
      {bytes({0xE2, 0x82}), -3493, "decode_char(): Byte index 2 of the 3-byte UTF-8 sequence is invalid (0x0)."},
      {bytes({0xF0, 0x9F, 0x98}), -3493,
       "decode_char(): Byte index 3 of the 4-byte UTF-8 sequence is invalid (0x0)."},
      // Overlong three- and four-byte forms.
      {bytes({0xE0, 0x80, 0x80}), -3493,
       "decode_char(): Byte index 1 of the 3-byte UTF-8 sequence is invalid (0x80)."},
      {bytes({0xE0, 0x9F, 0xBF}), -3493,
       "decode_char(): Byte index 1 of the 3-byte UTF-8 sequence is invalid (0x9F)."},
      {bytes({0xF0, 0x80, 0x80, 0x80}), -3493,
       "decode_char(): Byte index 1 of the 4-byte UTF-8 sequence is invalid (0x80)."},
      {bytes({0xF0, 0x8F, 0xBF, 0xBF}), -3493,
       "decode_char(): Byte index 1 of the 4-byte UTF-8 sequence is invalid (0x8F)."},
      // Surrogates.
      {bytes({0xED, 0xA0, 0x80}), -3493,
       "decode_char(): Byte index 1 of the 3-byte UTF-8 sequence is invalid (0xA0)."},
      {bytes({0xED, 0xBF, 0xBF}), -3493,
       "decode_char(): Byte index 1 of the 3-byte UTF-8 sequence is invalid (0xBF)."},
      // Beyond U+10FFFF.
      {bytes({0xF4, 0x90, 0x80, 0x80}), -3493,
       "decode_char(): Byte index 1 of the 4-byte UTF-8 sequence is invalid (0x90)."},
  };
  for (const Case& k : cases) {
    // Keeps the sequence in a buffer of exactly its size plus the terminator, so a decoder that
    // reads past the terminator of a truncated case is caught.
    const auto buf = exact_copy(k.seq);
    // 77 is only a nonzero start. On failure decode_char must reset the character to 0.
    int c = 77;
    int len = 0;
    EXPECT_EQ(Codec8::decode_char(c, buf.get(), len), k.ret) << ::testing::PrintToString(k.seq);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(utf8::check_char(buf.get()), k.ret);
    EXPECT_EQ(utf8::check_string(buf.get()), k.ret);
    EXPECT_EQ(utf8::check_string(k.seq), k.ret);
    // The "old" content shows that the conversion replaces the output. When the first character
    // already fails, nothing is left.
    std::u16string wide = u"old";
    EXPECT_EQ(nuv::txt::conv_utf8_to_utf16(wide, buf.get()), k.ret);
    EXPECT_EQ(wide, u"");
    const auto logged = log.take();
    if (k.message == nullptr) {
      EXPECT_TRUE(logged.empty()) << logged.front().message;
    } else {
      // Once by each of the five calls above, as an error.
      ASSERT_EQ(logged.size(), 5u);
      for (const auto& e : logged) {
        EXPECT_EQ(e.level, 2);
        EXPECT_EQ(e.message, k.message);
      }
    }
  }
}

// The lowest and highest value of each sequence length, plus the values on both sides of the
// surrogate gap. These are exactly the second-byte limits that the rejection cases above overstep
// by one.
TEST(Codec8, AcceptsTheEdgesOfEachForm) {
  const std::pair<std::string, int> cases[] = {
      {bytes({0xC2, 0x80}), 0x80},           {bytes({0xDF, 0xBF}), 0x7FF},
      {bytes({0xE0, 0xA0, 0x80}), 0x800},    {bytes({0xED, 0x9F, 0xBF}), 0xD7FF},
      {bytes({0xEE, 0x80, 0x80}), 0xE000},   {bytes({0xEF, 0xBF, 0xBF}), 0xFFFF},
      {bytes({0xF0, 0x90, 0x80, 0x80}), 0x10000}, {bytes({0xF4, 0x8F, 0xBF, 0xBF}), 0x10FFFF},
  };
  for (const auto& [seq, want] : cases) {
    const auto buf = exact_copy(seq);
    int c = 0;
    int len = 0;
    EXPECT_EQ(Codec8::decode_char(c, buf.get(), len), 0);
    EXPECT_EQ(c, want);
    EXPECT_EQ(len, static_cast<int>(seq.size()));
  }
}

// Walks all 1,112,064 scalar values, which are the 0x110000 code points minus the 2048 surrogates
// skipped at 0xD800.
TEST(Codecs, RoundTripEveryScalarValue) {
  for (int c = 0; c <= 0x10FFFF; ++c) {
    if (c == 0xD800) c = 0xE000;
    char seq8[Codec8::MAX_SEQ_LEN + 1];
    ASSERT_EQ(Codec8::encode_char_z(seq8, c), 0) << c;
    int back = -1;
    int len = 0;
    // For 0 the UTF-8 sequence is the empty string, so its first byte is the terminator and
    // decoding it would not return 0 as a character.
    if (c != 0) {
      ASSERT_EQ(Codec8::decode_char(back, seq8, len), 0) << c;
      ASSERT_EQ(back, c);
      ASSERT_EQ(seq8[len], '\0');
    }
    char16_t seq16[Codec16::MAX_SEQ_LEN + 1];
    ASSERT_EQ(Codec16::encode_char_z(seq16, c), 0) << c;
    back = -1;
    ASSERT_EQ(Codec16::decode_char(back, seq16, len), 0) << c;
    ASSERT_EQ(back, c);
    // Values above 0xFFFF take a surrogate pair. For example, 0x10000 becomes 0xD800 0xDC00, two
    // units.
    ASSERT_EQ(len, c > 0xFFFF ? 2 : 1);
    if (c != 0) {
      ASSERT_EQ(seq16[len], 0);
    }
  }
}

TEST(Codec16, EncodesDecodesAndRefuses) {
  nuv_test::LogCapture log;
  char16_t seq[Codec16::MAX_SEQ_LEN + 1];
  ASSERT_EQ(Codec16::encode_char_z(seq, 0x1F600), 0);
  // Worked pair: 0x1F600 - 0x10000 = 0xF600. The high unit is 0xD800 + (0xF600 >> 10) = 0xD83D,
  // and the low unit is 0xDC00 + (0xF600 & 0x3FF) = 0xDE00.
  EXPECT_EQ(std::u16string(seq), std::u16string({0xD83D, 0xDE00}));
  ASSERT_EQ(Codec16::encode_char_z(seq, 0xFFFF), 0);
  EXPECT_EQ(std::u16string(seq), std::u16string({0xFFFF}));
  EXPECT_TRUE(log.messages().empty());

  struct Refused {
    int c;
    const char* message;
  };
  const Refused refused[] = {
      {0xD800, "get_char_seq_len_ucs(): character out of range (0xD800)"},
      {0xDFFF, "get_char_seq_len_ucs(): character out of range (0xDFFF)"},
      {0x110000, "get_char_seq_len_ucs(): character out of range (0x110000)"},
      {-5, "get_char_seq_len_ucs(): character out of range (negative 0x5)"},
  };
  for (const Refused& k : refused) {
    int len = 9;
    EXPECT_EQ(Codec16::get_char_seq_len_ucs(len, k.c), -3497);
    EXPECT_EQ(len, 0);
    seq[0] = 'x';
    EXPECT_EQ(Codec16::encode_char_z(seq, k.c), -3497);
    // As in UTF-8, a refused character leaves a terminator at the start of the buffer.
    EXPECT_EQ(seq[0], 0);
    const auto msgs = log.messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], k.message);
  }

  struct Malformed {
    std::u16string units;
    int ret;
    const char* message;
  };
  // A low surrogate cannot lead, which gives -3492 from get_char_seq_len_utf. A high surrogate
  // without a following low one gives -3491 from decode_char, and the terminator shows up as the
  // bad end word 0x0.
  const Malformed malformed[] = {
      {{0xDC00}, -3492, "get_char_seq_len_utf(): Invalid lead word (0xDC00)"},
      {{0xDFFF, 0xDC00}, -3492, "get_char_seq_len_utf(): Invalid lead word (0xDFFF)"},
      {{0xD800, 0x0041}, -3491, "decode_char(): Invalid end word (0x41)"},
      {{0xDBFF, 0xD800}, -3491, "decode_char(): Invalid end word (0xD800)"},
      {{0xD83D}, -3491, "decode_char(): Invalid end word (0x0)"},  // cut by the end
  };
  for (const Malformed& k : malformed) {
    const auto buf = exact_copy(k.units);
    int c = 5;
    int len = 0;
    EXPECT_EQ(Codec16::decode_char(c, buf.get(), len), k.ret);
    EXPECT_EQ(c, 0);
    std::string narrow = "old";
    EXPECT_EQ(nuv::txt::conv_utf16_to_utf8(narrow, buf.get()), k.ret);
    EXPECT_EQ(narrow, "");
    const auto msgs = log.messages();
    // decode_char and conv_utf16_to_utf8 each log once, and both messages carry the inner
    // function's name.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], k.message);
    EXPECT_EQ(msgs[1], k.message);
  }
}

TEST(TextConversion, Utf8AndUtf16BothWays) {
  // Holds characters of one, two, three and four UTF-8 bytes, so every sequence length and the
  // UTF-16 surrogate pair are converted.
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end";
  const std::u16string wide = u"caf\u00E9 \u20AC \U0001F600 end";
  std::u16string w;
  EXPECT_EQ(nuv::txt::conv_utf8_to_utf16(w, text.c_str()), 0);
  EXPECT_EQ(w, wide);
  std::string n;
  EXPECT_EQ(nuv::txt::conv_utf16_to_utf8(n, wide.c_str()), 0);
  EXPECT_EQ(n, text);
  EXPECT_EQ(nuv::txt::conv_utf8_to_utf16(w, ""), 0);
  EXPECT_EQ(w, u"");

  // A failure keeps what was converted before it.
  nuv_test::LogCapture log;
  // The byte after 0xC3 is '(' (0x28), which is no continuation byte. Conversion stops there and
  // returns -3493, with "ab" already written.
  EXPECT_EQ(nuv::txt::conv_utf8_to_utf16(w, "ab\xC3(z"), -3493);
  EXPECT_EQ(w, u"ab");
  const std::u16string bad = {u'x', 0xDC01, u'y'};
  // 0xDC01 is a low surrogate in the lead position, so conversion returns -3492 after writing "x".
  EXPECT_EQ(nuv::txt::conv_utf16_to_utf8(n, bad.c_str()), -3492);
  EXPECT_EQ(n, "x");
}

TEST(TextConversion, Ucs2AndUcs4) {
  std::u16string ucs2 = u"old";
  // The prior "old" content is replaced, not kept.
  EXPECT_EQ(utf8::conv_utf8_to_ucs2(ucs2, "a\xC3\xA9\xE2\x82\xAC"), 0);
  EXPECT_EQ(ucs2, u"a\u00E9\u20AC");
  std::string back = "old";
  EXPECT_EQ(utf8::conv_ucs2_to_utf8(back, ucs2), 0);
  EXPECT_EQ(back, "a\xC3\xA9\xE2\x82\xAC");

  // UCS-2 cannot hold what lies beyond U+FFFF: both ways fail instead of
  // cutting the code point or writing surrogates as characters.
  nuv_test::LogCapture log;
  EXPECT_EQ(utf8::conv_utf8_to_ucs2(ucs2, std::string("ab\xF0\x9F\x98\x80z")), -3497);
  EXPECT_EQ(ucs2, u"ab");
  const std::u16string pair = {u'a', 0xD83D, 0xDE00};
  // Here the surrogate units are read as separate characters, which get_char_seq_len_ucs refuses.
  // That gives -3497 after "a".
  EXPECT_EQ(utf8::conv_ucs2_to_utf8(back, pair.c_str()), -3497);
  EXPECT_EQ(back, "a");

  std::u32string ucs4 = U"<";
  // Unlike the conversions above, the UCS-4 ones append to what the output already holds.
  EXPECT_EQ(utf8::conv_utf8_to_ucs4(ucs4, "a\xF0\x9F\x98\x80"), 0);
  EXPECT_EQ(ucs4, U"<a\U0001F600");  // appended
  std::string utf = ">";
  EXPECT_EQ(utf8::conv_ucs4_to_utf8(utf, ucs4.c_str()), 0);
  EXPECT_EQ(utf, ">" "<a\xF0\x9F\x98\x80");
  // 0x110000 lies one past U+10FFFF, so conversion stops after "q" with -3497.
  const char32_t bad[] = {U'q', 0x110000, U'r', 0};
  utf.clear();
  EXPECT_EQ(utf8::conv_ucs4_to_utf8(utf, bad), -3497);
  EXPECT_EQ(utf, "q");
  // 0xC0 can never lead, so the conversion returns -3496.
  EXPECT_EQ(utf8::conv_utf8_to_ucs4(ucs4, "\xC0"), -3496);

  std::string one = "keep";
  EXPECT_EQ(utf8::conv_char_to_str(one, 0x20AC), 0);
  EXPECT_EQ(one, "\xE2\x82\xAC");
  // A refused character leaves the earlier content of the output in place.
  EXPECT_EQ(utf8::conv_char_to_str(one, -3), -3497);
  EXPECT_EQ(one, "\xE2\x82\xAC");
}
