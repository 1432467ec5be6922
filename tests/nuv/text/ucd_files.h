// Readers of the Unicode Character Database files, written independently of
// the table generator so that the tests check the tables against the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ucd {

constexpr int NBR_CODE_POINTS = 0x110000;

struct UnicodeDataEntry {
  bool _assigned = false;
  std::string _categ;  // two letters, as in the file
  int32_t _upper = 0;
  int32_t _lower = 0;
  int32_t _title = 0;
  int _digit = 0;
};

std::string data_path(const std::string& name);

// One entry per code point 0..0x10FFFF.
std::vector<UnicodeDataEntry> read_unicode_data();

// A "range ; value" property file: the value name of every code point, or
// `fallback` where the file lists none.
std::vector<std::string> read_property(const std::string& name, const std::string& fallback);

// One line of a break test: the code points and whether the test allows a
// break between character i and i + 1 (one flag fewer than characters).
struct BreakCase {
  int _line = 0;
  std::vector<int32_t> _cp_arr;
  std::vector<bool> _break_arr;
  std::string _text;  // the line as written, for messages
};

std::vector<BreakCase> read_break_test(const std::string& name);

}  // namespace ucd
