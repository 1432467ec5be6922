// Unicode 5.1 character properties and text segmentation.
//
// Data model: every code point maps, through a two-stage index, to one of a
// few thousand shared 20-byte property records (simple case mappings, decimal
// digit value, general category, grapheme-cluster-break, line-break,
// word-break and bidirectional classes). The first stage has one entry per
// block of 256 code points: either the record of the whole block (bit 15 set)
// or the number of a second-stage block of 256 record numbers. Unassigned
// code points, and every value outside 0..0x10FFFF, get record 0. The tables
// are generated from the Unicode Character Database by tools/ucd.
//
// Segmentation works on arrays of classes, so that a caller classifies its
// text once and runs several procedures on it:
//
//   std::vector<LineBreakClass> cls;   // one per code point of the text
//   for (char32_t c : text) cls.push_back(CharData::get_line_break_class(c));
//   std::vector<BreakAction> act(cls.size());
//   int done = CharData::find_line_breaks(act.data(), cls.data(), int(cls.size()));
//   // act[i] tells what may happen between character i and i + 1, for i < done.
#pragma once

#include <cstdint>

namespace nuv::txt::unicode {

// General category; the high nibble groups the letters, marks, numbers,
// punctuation, symbols, separators and others.
enum class Categ : uint8_t {
  LU = 0, LL = 1, LT = 2, LM = 3, LO = 4,
  MN = 16, MC = 17, ME = 18,
  ND = 32, NL = 33, NO = 34,
  PC = 48, PD = 49, PS = 50, PE = 51, PI = 52, PF = 53, PO = 54,
  SM = 64, SC = 65, SK = 66, SO = 67,
  ZS = 80, ZL = 81, ZP = 82,
  CC = 96, CF = 97, CS = 98, CO = 99, CN = 100
};

// The first 26 classes are those of the line-break pair table.
enum class LineBreakClass : uint8_t {
  OP, CL, QU, GL, NS, EX, SY, IS, PR, PO, NU, AL, ID, IN, HY, BA, BB, B2, ZW, CM, WJ, H2, H3, JL, JV, JT,
  SA, SP, UNUSED_28, BK, CR, LF, NL, CB, SG, AI, XX,
  NBR_ELT
};

enum class GraphemeClass : uint8_t {
  OTHER, CR, LF, CONTROL, EXTEND, PREPEND, SPACING_MARK, L, V, T, LV, LVT,
  NBR_ELT
};

enum class WordClass : uint8_t {
  OTHER, CR, LF, NEWLINE, EXTEND, FORMAT, KATAKANA, ALETTER, MID_LETTER, MID_NUM, MID_NUM_LET, NUMERIC,
  EXTEND_NUM_LET,
  NBR_ELT
};

enum class BidiClass : uint8_t {
  L, LRE, LRO, R, AL, RLE, RLO, PDF, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON,
  NBR_ELT
};

// What may happen between two characters of a line.
enum class BreakAction : uint8_t {
  DIRECT = 0,                // a break is allowed
  INDIRECT = 1,              // allowed, because spaces separate the pair
  COMBINING_INDIRECT = 2,    // allowed before a combining mark that follows spaces
  COMBINING_PROHIBITED = 3,  // no break before a combining mark
  PROHIBITED = 4,            // no break
  EXPLICIT = 5               // end of the text or a mandatory break
};

// One property record. A mapping of 0 means "maps to itself".
struct CharInfo {
  int32_t _upper;
  int32_t _lower;
  int32_t _title;
  uint8_t _digit;
  uint8_t _categ;
  uint8_t _reserved_0;
  uint8_t _reserved_1;
  uint8_t _grapheme_class;
  uint8_t _line_break_class;
  uint8_t _word_class;
  uint8_t _bidi_class;
};
static_assert(sizeof(CharInfo) == 20);

class CharData {
 public:
  // Handles a run of complex-context (SA) characters for find_line_breaks.
  // Called with the actions and classes from the position before the current
  // character, the class before it and the number of positions left; writes
  // the actions of the positions it handles and returns how many it handled.
  using ComplexBreakFnc = int (*)(BreakAction action_arr[], const LineBreakClass class_arr[],
                                  LineBreakClass class_before, int nbr_pos);

  static constexpr int NBR_RECORDS = 2283;
  static constexpr int NBR_INDEX_1 = 4352;
  static constexpr int NBR_BLOCKS = 94;
  static constexpr int BLOCK_SIZE = 256;
  static constexpr int NBR_PAIR_LB = 26;
  static constexpr uint16_t UNIFORM_FLAG = 0x8000;

  static const CharInfo& find_char_info(int32_t c) noexcept;

  static Categ get_categ(int32_t c) noexcept;
  static LineBreakClass get_line_break_class(int32_t c) noexcept;
  static BidiClass get_bidi_class(int32_t c) noexcept;
  static GraphemeClass get_grapheme_class(int32_t c) noexcept;
  static WordClass get_word_class(int32_t c) noexcept;

  static int32_t to_upper(int32_t c) noexcept;
  static int32_t to_lower(int32_t c) noexcept;
  static int32_t to_title(int32_t c) noexcept;

  static bool is_grapheme_cluster_boundary(int32_t c_prev, int32_t c_next) noexcept;

  // Writes the break action between character i and i + 1 into
  // action_arr[i] and returns the number of positions handled: the scan
  // stops after a mandatory break (that position gets EXPLICIT), so a
  // caller continues from the returned position. nbr_char must be >= 1
  // (0 is returned and nothing written otherwise).
  static int find_line_breaks(BreakAction action_arr[], const LineBreakClass class_arr[], int nbr_char,
                              ComplexBreakFnc complex_fnc = &find_complex_breaks_default) noexcept;

  // The default complex-context handler: no break inside a run of SA
  // characters, nor on either side of it.
  static int find_complex_breaks_default(BreakAction action_arr[], const LineBreakClass class_arr[],
                                         LineBreakClass class_before, int nbr_pos) noexcept;

  // flag_arr[i] tells whether there is a word boundary after character i.
  static void find_word_breaks(bool flag_arr[], const WordClass class_arr[], int nbr_char) noexcept;

  // The generated tables.
  static const CharInfo _info_arr[NBR_RECORDS];
  static const uint16_t _index_1[NBR_INDEX_1];
  static const int16_t _index_2[NBR_BLOCKS][BLOCK_SIZE];

  // The pair tables.
  static const uint8_t _line_break_pair_table[NBR_PAIR_LB][NBR_PAIR_LB];  // BreakAction 0 to 4
  static const uint8_t _grapheme_pair_table[int(GraphemeClass::NBR_ELT)][int(GraphemeClass::NBR_ELT)];
  static const uint8_t _word_pair_table[17][17];
};

}  // namespace nuv::txt::unicode
