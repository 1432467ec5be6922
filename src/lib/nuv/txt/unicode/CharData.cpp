#include "nuv/txt/unicode/CharData.h"

namespace nuv::txt::unicode {

namespace {

using LB = LineBreakClass;
using WC = WordClass;

constexpr int NBR_WORD_STATES = 17;
// Word-table states for a middle character seen together with the letter or
// digit on its other side.
constexpr int WORD_STATE_ALETTER_MIDLETTER = 13;
constexpr int WORD_STATE_ALETTER_MIDNUMLET = 14;
constexpr int WORD_STATE_NUMERIC_MIDNUM = 15;
constexpr int WORD_STATE_NUMERIC_MIDNUMLET = 16;

// The class a line starts with, or resumes with after a complex-context run.
LB class_at_start(LB c) noexcept {
  if (c == LB::LF || c == LB::NL) return LB::BK;
  if (c == LB::SP) return LB::WJ;
  return c;
}

// The pair table has rows for its 26 classes only. Ambiguous, unknown,
// surrogate and contingent characters (and any value out of range) are taken
// as alphabetic, which is how they are resolved when nothing tailors them.
int pair_index(LB c) noexcept {
  const int i = static_cast<int>(c);
  return (i < CharData::NBR_PAIR_LB) ? i : static_cast<int>(LB::AL);
}

bool is_word_newline(WC c) noexcept { return c == WC::CR || c == WC::LF || c == WC::NEWLINE; }
bool is_word_ignored(WC c) noexcept { return c == WC::EXTEND || c == WC::FORMAT; }

int word_index(WC c) noexcept {
  const int i = static_cast<int>(c);
  return (i < static_cast<int>(WC::NBR_ELT)) ? i : static_cast<int>(WC::OTHER);
}

// The word-table state of a character, seen together with the letter or
// digit on its other side when it is a middle character.
int word_state(WC middle, WC other) noexcept {
  if (other == WC::ALETTER) {
    if (middle == WC::MID_LETTER) return WORD_STATE_ALETTER_MIDLETTER;
    if (middle == WC::MID_NUM_LET) return WORD_STATE_ALETTER_MIDNUMLET;
  } else if (other == WC::NUMERIC) {
    if (middle == WC::MID_NUM) return WORD_STATE_NUMERIC_MIDNUM;
    if (middle == WC::MID_NUM_LET) return WORD_STATE_NUMERIC_MIDNUMLET;
  }
  return word_index(middle);
}

}  // namespace

const uint8_t CharData::_line_break_pair_table[NBR_PAIR_LB][NBR_PAIR_LB] = {
    // OP CL QU GL NS EX SY IS PR PO NU AL ID IN HY BA BB B2 ZW CM WJ H2 H3 JL JV JT
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4},  // OP
    {0, 4, 1, 1, 4, 4, 4, 4, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // CL
    {4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // QU
    {1, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // GL
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // NS
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // EX
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // SY
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // IS
    {1, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 4, 2, 4, 1, 1, 1, 1, 1},  // PR
    {1, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // PO
    {0, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // NU
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // AL
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // ID
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // IN
    {0, 4, 1, 0, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // HY
    {0, 4, 1, 0, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // BA
    {1, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // BB
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 4, 4, 2, 4, 0, 0, 0, 0, 0},  // B2
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0},  // ZW
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0},  // CM
    {1, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1},  // WJ
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 1, 1},  // H2
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 1},  // H3
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 1, 1, 1, 1, 0},  // JL
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 1, 1},  // JV
    {0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 1},  // JT
};

const uint8_t CharData::_grapheme_pair_table[int(GraphemeClass::NBR_ELT)][int(GraphemeClass::NBR_ELT)] = {
    // Other CR LF Control Extend Prepend SpacingMark L V T LV LVT
    {1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1},  // Other
    {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // CR
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // LF
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // Control
    {1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1},  // Extend
    {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // Prepend
    {1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1},  // SpacingMark
    {1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0},  // L
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1},  // V
    {1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1},  // T
    {1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1},  // LV
    {1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1},  // LVT
};

const uint8_t CharData::_word_pair_table[NBR_WORD_STATES][NBR_WORD_STATES] = {
    // 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16   (right state)
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // Other
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // CR
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // LF
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // Newline
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // Extend
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // Format
    {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // Katakana
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1},  // ALetter
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // MidLetter
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // MidNum
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // MidNumLet
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0},  // Numeric
    {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1},  // ExtendNumLet
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // ALetter MidLetter
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // ALetter MidNumLet
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1},  // Numeric MidNum
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1},  // Numeric MidNumLet
};

const CharInfo& CharData::find_char_info(int32_t c) noexcept {
  // Negative values become huge as unsigned, so one test covers both ends.
  const uint32_t u = static_cast<uint32_t>(c);
  if (u >= uint32_t(NBR_INDEX_1) * BLOCK_SIZE) return _info_arr[0];
  const uint16_t entry = _index_1[u >> 8];
  if ((entry & UNIFORM_FLAG) != 0) return _info_arr[entry & ~UNIFORM_FLAG];
  return _info_arr[_index_2[entry][u & 0xFF]];
}

Categ CharData::get_categ(int32_t c) noexcept { return static_cast<Categ>(find_char_info(c)._categ); }

LineBreakClass CharData::get_line_break_class(int32_t c) noexcept {
  return static_cast<LineBreakClass>(find_char_info(c)._line_break_class);
}

BidiClass CharData::get_bidi_class(int32_t c) noexcept {
  return static_cast<BidiClass>(find_char_info(c)._bidi_class);
}

GraphemeClass CharData::get_grapheme_class(int32_t c) noexcept {
  return static_cast<GraphemeClass>(find_char_info(c)._grapheme_class);
}

WordClass CharData::get_word_class(int32_t c) noexcept {
  return static_cast<WordClass>(find_char_info(c)._word_class);
}

int32_t CharData::to_upper(int32_t c) noexcept {
  const int32_t m = find_char_info(c)._upper;
  return (m == 0) ? c : m;
}

int32_t CharData::to_lower(int32_t c) noexcept {
  const int32_t m = find_char_info(c)._lower;
  return (m == 0) ? c : m;
}

int32_t CharData::to_title(int32_t c) noexcept {
  const int32_t m = find_char_info(c)._title;
  return (m == 0) ? c : m;
}

bool CharData::is_grapheme_cluster_boundary(int32_t c_prev, int32_t c_next) noexcept {
  return _grapheme_pair_table[find_char_info(c_prev)._grapheme_class][find_char_info(c_next)._grapheme_class] != 0;
}

int CharData::find_complex_breaks_default(BreakAction action_arr[], const LineBreakClass class_arr[],
                                          LineBreakClass /*class_before*/, int nbr_pos) noexcept {
  int pos = 1;
  for (; pos < nbr_pos; ++pos) {
    action_arr[pos - 1] = BreakAction::PROHIBITED;
    if (class_arr[pos] != LB::SA) break;
  }
  return pos;
}

int CharData::find_line_breaks(BreakAction action_arr[], const LineBreakClass class_arr[], int nbr_char,
                               ComplexBreakFnc complex_fnc) noexcept {
  if (nbr_char < 1 || action_arr == nullptr || class_arr == nullptr) return 0;
  if (complex_fnc == nullptr) complex_fnc = &find_complex_breaks_default;

  LB before = class_at_start(class_arr[0]);
  int pos = 1;  // the character after the pair being decided
  while (pos < nbr_char && before != LB::BK) {
    const LB next = class_arr[pos];
    if (before == LB::CR && next != LB::LF) break;
    BreakAction& action = action_arr[pos - 1];

    if (next == LB::SP) {
      action = BreakAction::PROHIBITED;  // no break before a space; the class before stays
      ++pos;
      continue;
    }
    if (next == LB::BK || next == LB::NL || next == LB::LF || next == LB::CR) {
      action = BreakAction::PROHIBITED;
      before = (next == LB::CR) ? LB::CR : LB::BK;
      ++pos;
      continue;
    }

    if (before == LB::SA || next == LB::SA) {
      // The handler writes the pairs it takes from pos - 1 on. Whatever it
      // answers, at least that pair counts as handled and the pair that ends
      // the text is left for the explicit break, so every position is
      // written exactly once and the scan always moves on.
      const int first = pos - 1;
      const int nbr_left = nbr_char - first;
      action = BreakAction::PROHIBITED;
      int nbr_done = complex_fnc(action_arr + first, class_arr + first, before, nbr_left);
      if (nbr_done < 1) nbr_done = 1;
      if (nbr_done > nbr_left - 1) nbr_done = nbr_left - 1;
      const int resume = first + nbr_done;  // the first position not handled
      before = class_at_start(class_arr[resume]);
      pos = resume + 1;
      continue;
    }

    const bool space_before = (class_arr[pos - 1] == LB::SP);
    switch (_line_break_pair_table[pair_index(before)][pair_index(next)]) {
      case 1:
        action = space_before ? BreakAction::INDIRECT : BreakAction::PROHIBITED;
        break;
      case 2:
        if (!space_before) {
          // A combining mark takes the class of the character it follows.
          action = BreakAction::PROHIBITED;
          ++pos;
          continue;
        }
        action = BreakAction::COMBINING_INDIRECT;
        break;
      case 3:
        action = BreakAction::COMBINING_PROHIBITED;
        if (!space_before) {
          ++pos;
          continue;
        }
        break;
      case 0:
        action = BreakAction::DIRECT;
        break;
      default:
        action = BreakAction::PROHIBITED;
        break;
    }
    before = next;
    ++pos;
  }
  action_arr[pos - 1] = BreakAction::EXPLICIT;
  return pos;
}

void CharData::find_word_breaks(bool flag_arr[], const WordClass class_arr[], int nbr_char) noexcept {
  if (nbr_char < 1 || flag_arr == nullptr || class_arr == nullptr) return;
  const int last = nbr_char - 1;

  // The class of the previous character that counts: Extend and Format
  // characters belong to the one they follow.
  WC prev = WC::NBR_ELT;
  int pos = 0;
  while (pos < last) {
    const WC cur = class_arr[pos];
    WC next = class_arr[pos + 1];
    if (cur == WC::CR && next == WC::LF) {
      flag_arr[pos] = false;
      prev = cur;
      ++pos;
      continue;
    }
    if (is_word_newline(cur) || is_word_newline(next)) {
      flag_arr[pos] = true;
      prev = cur;
      ++pos;
      continue;
    }

    // Extend and Format never start a word; the pair is decided after them.
    int at = pos;
    while (is_word_ignored(next) && at < last) {
      flag_arr[at] = false;
      ++at;
      if (at < last) next = class_arr[at + 1];
    }
    if (at >= last) break;

    const int left = word_state(cur, prev);
    int after_pos = at + 2;
    while (after_pos < nbr_char && is_word_ignored(class_arr[after_pos])) ++after_pos;
    const WC after = (after_pos < nbr_char) ? class_arr[after_pos] : WC::NBR_ELT;
    const int right = word_state(next, after);

    flag_arr[at] = _word_pair_table[left][right] != 0;
    prev = cur;
    pos = at + 1;
  }
  flag_arr[last] = true;
}

}  // namespace nuv::txt::unicode
