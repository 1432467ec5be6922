// The character table against the Unicode Character Database files it was
// generated from, code point by code point, and the generator against its
// committed output.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "nuv/txt/unicode/CharData.h"
#include "program_end.h"
#include "ucd_files.h"

using namespace nuv::txt::unicode;

namespace {

// Returns a name's position in a space-separated list, which is the number the table stores for
// that value; an unknown name fails the test and returns -1, which then cannot match any stored
// field.
int index_of(const std::string& names, const std::string& name) {
  std::istringstream in(names);
  std::string n;
  for (int i = 0; in >> n; ++i)
    if (n == name) return i;
  ADD_FAILURE() << "unknown value " << name;
  return -1;
}

// Positions count every token, so the placeholder '-' still holds slot 28 and keeps the names
// after it at their numbers; XX lands on 36, the default that unassigned code points expect.
const std::string kLineBreakNames =
    "OP CL QU GL NS EX SY IS PR PO NU AL ID IN HY BA BB B2 ZW CM WJ H2 H3 JL JV JT SA SP - BK CR LF NL CB SG AI XX";
const std::string kGraphemeNames = "Other CR LF Control Extend Prepend SpacingMark L V T LV LVT";
const std::string kWordNames =
    "Other CR LF Newline Extend Format Katakana ALetter MidLetter MidNum MidNumLet Numeric ExtendNumLet";
const std::string kBidiNames = "L LRE LRO R AL RLE RLO PDF EN ES ET AN CS NSM BN B S WS ON";
// The high bits step by 16 per major class (L 0, M 16, N 32, P 48, S 64, Z 80, C 96) and the low
// bits pick the subclass, so Cn is 100, the default category.
const std::map<std::string, int> kCategCodes = {
    {"Lu", 0},  {"Ll", 1},  {"Lt", 2},  {"Lm", 3},  {"Lo", 4},  {"Mn", 16}, {"Mc", 17}, {"Me", 18},
    {"Nd", 32}, {"Nl", 33}, {"No", 34}, {"Pc", 48}, {"Pd", 49}, {"Ps", 50}, {"Pe", 51}, {"Pi", 52},
    {"Pf", 53}, {"Po", 54}, {"Sm", 64}, {"Sc", 65}, {"Sk", 66}, {"So", 67}, {"Zs", 80}, {"Zl", 81},
    {"Zp", 82}, {"Cc", 96}, {"Cf", 97}, {"Cs", 98}, {"Co", 99}, {"Cn", 100}};

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(CharData, EveryCodePointMatchesTheDatabase) {
  const auto data = ucd::read_unicode_data();
  const auto lb = ucd::read_property("LineBreak.txt", "XX");
  const auto gr = ucd::read_property("auxiliary/GraphemeBreakProperty.txt", "Other");
  const auto wo = ucd::read_property("auxiliary/WordBreakProperty.txt", "Other");
  const auto bi = ucd::read_property("extracted/DerivedBidiClass.txt", "L");

  int nbr_bad = 0;
  // The loop stops after 20 mismatching fields so a wrong table gives a short report rather than a
  // flood of failures.
  for (int32_t c = 0; c < ucd::NBR_CODE_POINTS && nbr_bad < 20; ++c) {
    const CharInfo& info = CharData::find_char_info(c);
    const ucd::UnicodeDataEntry& e = data[c];
    // Unassigned code points share the default record, whatever the
    // property files give them.
    const bool a = e._assigned;
    // Expected fields follow the order of the got array; the two reserved fields must be zero, and
    // unassigned code points expect Cn 100, line break XX 36 and bidi ON 18.
    const int want[] = {a ? e._upper : 0,
                        a ? e._lower : 0,
                        a ? e._title : 0,
                        a ? e._digit : 0,
                        a ? kCategCodes.at(e._categ) : 100,
                        a ? index_of(kGraphemeNames, gr[c]) : 0,
                        a ? index_of(kLineBreakNames, lb[c]) : 36,
                        a ? index_of(kWordNames, wo[c]) : 0,
                        a ? index_of(kBidiNames, bi[c]) : 18,
                        0,
                        0};
    const int got[] = {info._upper,          info._lower,      info._title,           info._digit,
                       info._categ,          info._grapheme_class, info._line_break_class, info._word_class,
                       info._bidi_class,     info._reserved_0, info._reserved_1};
    for (size_t f = 0; f < std::size(want); ++f) {
      if (want[f] != got[f]) {
        ADD_FAILURE() << std::hex << "U+" << c << " field " << std::dec << f << ": " << got[f] << " instead of "
                      << want[f];
        ++nbr_bad;
      }
    }
  }
  EXPECT_EQ(nbr_bad, 0);
}

TEST(CharData, TableShape) {
  // Every record is used and unique, every index entry is in range, and the
  // second stage holds no duplicate or uniform block.
  std::set<int> used;
  for (int b = 0; b < CharData::NBR_INDEX_1; ++b) {
    const uint16_t e = CharData::_index_1[b];
    // A first-stage entry with UNIFORM_FLAG gives one record number in its low 15 bits for a whole
    // block; otherwise it is a block number in the second stage.
    if (e & CharData::UNIFORM_FLAG) {
      ASSERT_LT(e & 0x7FFF, CharData::NBR_RECORDS);
      used.insert(e & 0x7FFF);
    } else {
      ASSERT_LT(e, CharData::NBR_BLOCKS);
    }
  }
  std::set<std::vector<int16_t>> blocks;
  std::set<int> referenced_blocks;
  for (int b = 0; b < CharData::NBR_INDEX_1; ++b)
    if (!(CharData::_index_1[b] & CharData::UNIFORM_FLAG)) referenced_blocks.insert(CharData::_index_1[b]);
  // Every block is referenced from the first stage, so none is unreachable.
  EXPECT_EQ(static_cast<int>(referenced_blocks.size()), CharData::NBR_BLOCKS);
  for (int k = 0; k < CharData::NBR_BLOCKS; ++k) {
    std::vector<int16_t> block(CharData::_index_2[k], CharData::_index_2[k] + CharData::BLOCK_SIZE);
    std::set<int16_t> distinct(block.begin(), block.end());
    // A block of a single record would have been a uniform first-stage entry instead.
    EXPECT_GT(distinct.size(), 1u) << "block " << k;
    for (int16_t r : block) {
      ASSERT_GE(r, 0);
      ASSERT_LT(r, CharData::NBR_RECORDS);
      used.insert(r);
    }
    EXPECT_TRUE(blocks.insert(block).second) << "block " << k << " repeats another";
  }
  // All 2283 records are reached from one stage or the other.
  EXPECT_EQ(static_cast<int>(used.size()), 2283);
  EXPECT_EQ(CharData::NBR_BLOCKS, 94);
  EXPECT_EQ(CharData::NBR_INDEX_1, 4352);

  std::set<std::vector<uint8_t>> records;
  for (const CharInfo& info : CharData::_info_arr) {
    // Each record is taken as its raw bytes, and the set's size shows that no two of the 2283
    // records are identical.
    const auto* p = reinterpret_cast<const uint8_t*>(&info);
    records.insert(std::vector<uint8_t>(p, p + sizeof(info)));
  }
  EXPECT_EQ(records.size(), 2283u);
}

TEST(CharData, DefaultRecordAndLookups) {
  const CharInfo& def = CharData::_info_arr[0];
  EXPECT_EQ(def._upper | def._lower | def._title | def._digit, 0);
  EXPECT_EQ(def._categ, 100);
  EXPECT_EQ(def._line_break_class, 36);
  EXPECT_EQ(def._grapheme_class, 0);
  EXPECT_EQ(def._word_class, 0);
  EXPECT_EQ(def._bidi_class, 18);

  // Code points the table leaves unassigned and values outside 0 to 0x10FFFF, negatives included,
  // all land on record 0, and case mapping returns them unchanged.
  for (int32_t c : {0x1F600, 0x0800, 0x110000, 0x7FFFFFFF, -1, INT32_MIN}) {
    EXPECT_EQ(&CharData::find_char_info(c), &CharData::_info_arr[0]) << std::hex << c;
    EXPECT_EQ(CharData::get_categ(c), Categ::CN);
    EXPECT_EQ(CharData::get_line_break_class(c), LineBreakClass::XX);
    EXPECT_EQ(CharData::get_bidi_class(c), BidiClass::ON);
    EXPECT_EQ(CharData::to_upper(c), c);
  }
  EXPECT_EQ(CharData::get_categ(0xA640), Categ::LU);  // assigned in 5.1

  struct Case {
    int32_t c, upper, lower, title;
  };
  // Each mapping is one code point: sharp s has no upper form and stays itself, capital sharp s
  // lowers to it, the digraph U+01C5 maps to its own upper and lower forms and is its own title
  // form, and dotless i raises to plain I.
  const Case cases[] = {
      {0x00DF, 0x00DF, 0x00DF, 0x00DF},  // no single upper-case letter
      {0x1E9E, 0x1E9E, 0x00DF, 0x1E9E},
      {0x01C5, 0x01C4, 0x01C6, 0x01C5},
      {'a', 'A', 'a', 'A'},
      {'A', 'A', 'a', 'A'},
      {0x0131, 0x0049, 0x0131, 0x0049},
      {0x10428, 0x10400, 0x10428, 0x10400},  // beyond the first plane
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CharData::to_upper(k.c), k.upper) << std::hex << k.c;
    EXPECT_EQ(CharData::to_lower(k.c), k.lower) << std::hex << k.c;
    EXPECT_EQ(CharData::to_title(k.c), k.title) << std::hex << k.c;
  }
  EXPECT_EQ(CharData::get_categ('7'), Categ::ND);
  EXPECT_EQ(CharData::find_char_info('7')._digit, 7);
  EXPECT_EQ(CharData::find_char_info(0x0669)._digit, 9);  // Arabic-Indic nine
  EXPECT_EQ(CharData::get_bidi_class(0x05D0), BidiClass::R);
  EXPECT_EQ(CharData::get_word_class(0x30A2), WordClass::KATAKANA);
  EXPECT_EQ(CharData::get_grapheme_class(0xAC00), GraphemeClass::LV);
}

TEST(CharData, GeneratorReproducesTheCommittedTables) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-ucd-XXXXXX").string();
  // mkdtemp fills in the six X's and creates the folder, which is also registered for removal at
  // exit so an assertion that returns early leaves nothing behind.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  testsupport::remove_when_the_program_ends(pattern);
  const std::filesystem::path out = pattern;
  // The generator writes its files into the temporary folder; the paths are single-quoted for the
  // shell so blanks in them survive.
  const std::string cmd = std::string("python3 '") + UCD_GENERATOR + "' --out '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* name : {"CharDataRecords.cpp", "CharDataIndex.cpp"}) {
    const std::string fresh = read_file(out / name);
    // An empty fresh file is refused so that two missing files, both read as empty, cannot pass as
    // equal.
    EXPECT_FALSE(fresh.empty()) << name;
    EXPECT_TRUE(fresh == read_file(std::filesystem::path(CHAR_DATA_DIR) / name))
        << name << " differs from what tools/ucd/gen_char_data.py writes";
  }
  std::filesystem::remove_all(out);
}
