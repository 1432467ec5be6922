// Grapheme, word and line boundaries against the Unicode 5.1 break tests and
// the cases the system relies on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "nuv/txt/unicode/CharData.h"
#include "ucd_files.h"

using namespace nuv::txt::unicode;

namespace {

std::vector<bool> grapheme_breaks(const std::vector<int32_t>& cp) {
  std::vector<bool> out;
  for (size_t i = 0; i + 1 < cp.size(); ++i) out.push_back(CharData::is_grapheme_cluster_boundary(cp[i], cp[i + 1]));
  return out;
}

std::vector<bool> word_breaks(const std::vector<int32_t>& cp) {
  std::vector<WordClass> cls;
  for (int32_t c : cp) cls.push_back(CharData::get_word_class(c));
  std::vector<uint8_t> storage(cp.size() + 1, 2);  // 2: never written
  bool* flags = reinterpret_cast<bool*>(storage.data());
  std::vector<bool> out;
  CharData::find_word_breaks(flags, cls.data(), static_cast<int>(cls.size()));
  for (size_t i = 0; i < cp.size(); ++i) {
    EXPECT_LE(storage[i], 1) << "flag " << i << " not written";
    if (i + 1 < cp.size()) out.push_back(storage[i] == 1);
  }
  EXPECT_EQ(storage[cp.size() - 1], 1);  // the end of the text
  EXPECT_EQ(storage[cp.size()], 2);      // nothing written past the end
  return out;
}

// Classes as a caller resolves them before the pair-table method: complex
// context characters are taken as combining marks or letters.
LineBreakClass resolved_line_class(int32_t c) {
  const LineBreakClass lb = CharData::get_line_break_class(c);
  if (lb != LineBreakClass::SA) return lb;
  const Categ cat = CharData::get_categ(c);
  return (cat == Categ::MN || cat == Categ::MC) ? LineBreakClass::CM : LineBreakClass::AL;
}

bool is_break(BreakAction a) {
  return a == BreakAction::DIRECT || a == BreakAction::INDIRECT || a == BreakAction::COMBINING_INDIRECT ||
         a == BreakAction::EXPLICIT;
}

// Runs the scan line by line, as a text layout does: each call stops after a
// mandatory break and the next one starts behind it.
std::vector<BreakAction> line_actions(const std::vector<LineBreakClass>& cls) {
  const int n = static_cast<int>(cls.size());
  std::vector<BreakAction> act(n + 1, static_cast<BreakAction>(99));
  int start = 0;
  while (start < n) {
    const int done = CharData::find_line_breaks(act.data() + start, cls.data() + start, n - start);
    EXPECT_GE(done, 1);
    EXPECT_EQ(act[start + done - 1], BreakAction::EXPLICIT);
    if (done < 1) break;
    start += done;
  }
  for (int i = 0; i < n; ++i) EXPECT_LE(static_cast<int>(act[i]), 5) << "action " << i << " not written";
  EXPECT_EQ(static_cast<int>(act[n]), 99);
  act.pop_back();
  return act;
}

std::vector<bool> line_breaks(const std::vector<int32_t>& cp) {
  std::vector<LineBreakClass> cls;
  for (int32_t c : cp) cls.push_back(resolved_line_class(c));
  const auto act = line_actions(cls);
  std::vector<bool> out;
  for (size_t i = 0; i + 1 < act.size(); ++i) out.push_back(is_break(act[i]));
  return out;
}

std::string show(const std::vector<bool>& v) {
  std::string s;
  for (bool b : v) s += b ? "/" : "x";
  return s;
}

}  // namespace

TEST(Segmentation, GraphemeBreakTestPassesInFull) {
  const auto cases = ucd::read_break_test("auxiliary/GraphemeBreakTest.txt");
  ASSERT_GT(cases.size(), 250u);
  for (const auto& k : cases)
    EXPECT_EQ(show(grapheme_breaks(k._cp_arr)), show(k._break_arr)) << "line " << k._line << ": " << k._text;
}

TEST(Segmentation, WordBreakTestPassesInFull) {
  const auto cases = ucd::read_break_test("auxiliary/WordBreakTest.txt");
  ASSERT_GT(cases.size(), 900u);
  for (const auto& k : cases)
    EXPECT_EQ(show(word_breaks(k._cp_arr)), show(k._break_arr)) << "line " << k._line << ": " << k._text;
}

// Where the pair-table method is known to give another answer than the full
// rules of the 5.1 test file. Each listed case must still differ (so the list
// stays true), and nothing else may.
struct KnownLineDifference {
  const char* _case;  // as written in the test file
  const char* _reason;
};

const char* const kNumberPairs =
    "the pair table keeps these pairs of the number rule together on their own, while the full rule "
    "joins them only inside a number that starts with a digit";
const char* const kZwSpaces =
    "the pair table carries the zero-width space across the spaces that follow it and allows a break, "
    "while the full rules forbid a break before CL, EX, IS, SY and WJ even after spaces";

const KnownLineDifference kKnownLineDifferences[] = {
    {"\xC3\xB7 0029 \xC3\xB7 0025 \xC3\xB7", kNumberPairs},                      // CL PO
    {"\xC3\xB7 0029 \xC3\x97 0308 \xC3\xB7 0025 \xC3\xB7", kNumberPairs},        // CL CM PO
    {"\xC3\xB7 0029 \xC3\xB7 0024 \xC3\xB7", kNumberPairs},                      // CL PR
    {"\xC3\xB7 0029 \xC3\x97 0308 \xC3\xB7 0024 \xC3\xB7", kNumberPairs},        // CL CM PR
    {"\xC3\xB7 002C \xC3\xB7 0030 \xC3\xB7", kNumberPairs},                      // IS NU
    {"\xC3\xB7 002C \xC3\x97 0308 \xC3\xB7 0030 \xC3\xB7", kNumberPairs},        // IS CM NU
    {"\xC3\xB7 0025 \xC3\xB7 0028 \xC3\xB7", kNumberPairs},                      // PO OP
    {"\xC3\xB7 0025 \xC3\x97 0308 \xC3\xB7 0028 \xC3\xB7", kNumberPairs},        // PO CM OP
    {"\xC3\xB7 0024 \xC3\xB7 0028 \xC3\xB7", kNumberPairs},                      // PR OP
    {"\xC3\xB7 0024 \xC3\x97 0308 \xC3\xB7 0028 \xC3\xB7", kNumberPairs},        // PR CM OP
    {"\xC3\xB7 002F \xC3\xB7 0030 \xC3\xB7", kNumberPairs},                      // SY NU
    {"\xC3\xB7 002F \xC3\x97 0308 \xC3\xB7 0030 \xC3\xB7", kNumberPairs},        // SY CM NU
    {"\xC3\xB7 200B \xC3\x97 0020 \xC3\x97 0029 \xC3\xB7", kZwSpaces},           // ZW SP CL
    {"\xC3\xB7 200B \xC3\x97 0020 \xC3\x97 0021 \xC3\xB7", kZwSpaces},           // ZW SP EX
    {"\xC3\xB7 200B \xC3\x97 0020 \xC3\x97 002C \xC3\xB7", kZwSpaces},           // ZW SP IS
    {"\xC3\xB7 200B \xC3\x97 0020 \xC3\x97 002F \xC3\xB7", kZwSpaces},           // ZW SP SY
    {"\xC3\xB7 200B \xC3\x97 0020 \xC3\x97 2060 \xC3\xB7", kZwSpaces},           // ZW SP WJ
};

// U+FFFC OBJECT REPLACEMENT CHARACTER is the only CB character of the file.
// The pair table has no class for contingent breaks (which the full rules
// break on both sides of); the method takes them as alphabetic, so only
// the positions right before such a character, and right after it and its
// combining marks, may differ.
constexpr int32_t kContingent = 0xFFFC;

bool difference_is_contingent(const std::vector<int32_t>& cp, size_t pos) {
  if (cp[pos + 1] == kContingent) return true;
  size_t base = pos;
  while (base > 0 && CharData::get_line_break_class(cp[base]) == LineBreakClass::CM) --base;
  return cp[base] == kContingent;
}

TEST(Segmentation, LineBreakTestPassesBeyondTheKnownDifferences) {
  const auto cases = ucd::read_break_test("auxiliary/LineBreakTest.txt");
  ASSERT_GT(cases.size(), 4800u);
  std::set<std::string> listed_seen;
  int nbr_contingent = 0;
  for (const auto& k : cases) {
    const auto got = line_breaks(k._cp_arr);
    const KnownLineDifference* listed = nullptr;
    for (const auto& d : kKnownLineDifferences)
      if (k._text == d._case) listed = &d;
    if (listed != nullptr) {
      EXPECT_NE(got, k._break_arr) << "line " << k._line << " is listed as a known difference but passes";
      listed_seen.insert(listed->_case);
      continue;
    }
    if (got == k._break_arr) continue;
    bool explained = true;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != k._break_arr[i] && !difference_is_contingent(k._cp_arr, i)) explained = false;
    if (explained) {
      ++nbr_contingent;
      continue;
    }
    ADD_FAILURE() << "line " << k._line << ": " << k._text << "\n got " << show(got) << "\nwant "
                  << show(k._break_arr);
  }
  EXPECT_EQ(listed_seen.size(), std::size(kKnownLineDifferences)) << "a listed case is missing from the file";
  // Every pair next to U+FFFC that the full rules break is one the table joins.
  EXPECT_EQ(nbr_contingent, 46);
}

TEST(Segmentation, PartCases) {
  // Line: in "AB CD" no break before the space, an indirect break after it.
  {
    const std::vector<LineBreakClass> cls = {LineBreakClass::AL, LineBreakClass::AL, LineBreakClass::SP,
                                             LineBreakClass::AL, LineBreakClass::AL};
    const auto act = line_actions(cls);
    const std::vector<BreakAction> want = {BreakAction::PROHIBITED, BreakAction::PROHIBITED, BreakAction::INDIRECT,
                                           BreakAction::PROHIBITED, BreakAction::EXPLICIT};
    EXPECT_EQ(act, want);
  }
  // A single character gets only the explicit break.
  {
    BreakAction act[2] = {BreakAction::DIRECT, BreakAction::DIRECT};
    const LineBreakClass cls[1] = {LineBreakClass::AL};
    EXPECT_EQ(CharData::find_line_breaks(act, cls, 1), 1);
    EXPECT_EQ(act[0], BreakAction::EXPLICIT);
    EXPECT_EQ(act[1], BreakAction::DIRECT);
    EXPECT_EQ(CharData::find_line_breaks(act, cls, 0), 0);
  }
  // Complex-context runs: the default handler joins the run to its
  // neighbours, and the scan decides the pair right after what it handled.
  {
    using L = LineBreakClass;
    using A = BreakAction;
    EXPECT_EQ(line_actions({L::AL, L::SA, L::SA, L::AL, L::ID}),
              (std::vector<A>{A::PROHIBITED, A::PROHIBITED, A::PROHIBITED, A::DIRECT, A::EXPLICIT}));
    EXPECT_EQ(line_actions({L::AL, L::SA, L::SA, L::SP, L::AL}),
              (std::vector<A>{A::PROHIBITED, A::PROHIBITED, A::PROHIBITED, A::INDIRECT, A::EXPLICIT}));
    EXPECT_EQ(line_actions({L::SA, L::SA}), (std::vector<A>{A::PROHIBITED, A::EXPLICIT}));
    EXPECT_EQ(line_actions({L::SA, L::LF, L::SA}), (std::vector<A>{A::PROHIBITED, A::EXPLICIT, A::EXPLICIT}));
  }
  // A handler that answers nothing, or more than is left, still leaves
  // every position written and the end explicit.
  for (int answer : {-3, 0, 1, 2, 100}) {
    static int s_answer;
    s_answer = answer;
    auto handler = [](BreakAction act[], const LineBreakClass[], LineBreakClass, int nbr_pos) {
      for (int i = 0; i < s_answer && i < nbr_pos; ++i) act[i] = BreakAction::PROHIBITED;
      return s_answer;
    };
    using L = LineBreakClass;
    const std::vector<L> cls = {L::AL, L::SA, L::SA, L::SA, L::AL, L::ID};
    std::vector<BreakAction> act(cls.size() + 1, static_cast<BreakAction>(99));
    const int done = CharData::find_line_breaks(act.data(), cls.data(), static_cast<int>(cls.size()), handler);
    EXPECT_EQ(done, static_cast<int>(cls.size())) << answer;
    for (size_t i = 0; i < cls.size(); ++i) EXPECT_LE(static_cast<int>(act[i]), 5) << answer << " at " << i;
    EXPECT_EQ(act[cls.size() - 1], BreakAction::EXPLICIT);
    EXPECT_EQ(static_cast<int>(act[cls.size()]), 99);
  }
  // Classes the pair table has no row for are taken as letters.
  {
    using L = LineBreakClass;
    using A = BreakAction;
    EXPECT_EQ(line_actions({L::XX, L::AI, L::SG, L::ID, L::CB, static_cast<L>(200), L::OP}),
              (std::vector<A>{A::PROHIBITED, A::PROHIBITED, A::DIRECT, A::DIRECT, A::PROHIBITED, A::DIRECT,
                              A::EXPLICIT}));
  }
  // Graphemes.
  EXPECT_FALSE(CharData::is_grapheme_cluster_boundary(0x0D, 0x0A));
  EXPECT_TRUE(CharData::is_grapheme_cluster_boundary(0x0A, 0x0D));
  EXPECT_FALSE(CharData::is_grapheme_cluster_boundary(0x1100, 0x1161));
  EXPECT_FALSE(CharData::is_grapheme_cluster_boundary(0x0E40, 0x0E01));
  EXPECT_TRUE(CharData::is_grapheme_cluster_boundary('a', 'b'));
  EXPECT_FALSE(CharData::is_grapheme_cluster_boundary('a', 0x0301));
  // Words.
  auto words = [](const std::u32string& s) {
    return show(word_breaks(std::vector<int32_t>(s.begin(), s.end())));
  };
  EXPECT_EQ(words(U"can't"), "xxxx");
  EXPECT_EQ(words(U"3.14"), "xxx");
  EXPECT_EQ(words(U"a."), "/");
  EXPECT_EQ(words(U"a b"), "//");
  EXPECT_EQ(words(U"\r\n"), "x");
}
