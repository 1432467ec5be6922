/*
 * Reads Unicode Character Database text files from UCD_DATA_DIR into tables indexed by code point
 * 0 to 0x10FFFF, for tests to check against. Each reader opens its file through data_path and
 * throws std::runtime_error when the file cannot be opened. It then splits lines on ';', and the
 * property and break-test readers first drop everything from '#' on. read_unicode_data fills one
 * entry per code point, read_property lays listed ranges over a fallback value, and
 * read_break_test turns each test line into code points and the break flags between them.
 */
#include "ucd_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ucd {

namespace {

// std::getline yields no empty field after a trailing separator, so one is added back: "a;" gives
// {"a", ""}. Empty text gives no parts.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

// Text of only spaces, tabs or carriage returns gives an empty string. Stripping '\r' handles
// lines with Windows line ends.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// std::stol throws std::invalid_argument when the text starts with no hex digit.
int32_t hex(const std::string& s) { return static_cast<int32_t>(std::stol(s, nullptr, 16)); }

std::ifstream open(const std::string& name) {
  std::ifstream in(data_path(name));
  if (!in) throw std::runtime_error("cannot open " + data_path(name));
  return in;
}

}  // namespace

std::string data_path(const std::string& name) { return std::string(UCD_DATA_DIR) + "/" + name; }

// Only rows with exactly 15 fields count. A "First>" row just records where a range starts, and
// the following "Last>" row marks every code point up to itself as assigned with the category,
// without mappings. Other rows also fill _digit and the upper, lower and title mappings, and an
// empty field leaves 0.
std::vector<UnicodeDataEntry> read_unicode_data() {
  std::vector<UnicodeDataEntry> table(NBR_CODE_POINTS);
  std::ifstream in = open("UnicodeData.txt");
  std::string line;
  int32_t range_first = -1;
  while (std::getline(in, line)) {
    const auto f = split(line, ';');
    if (f.size() != 15) continue;
    const int32_t cp = hex(f[0]);
    const std::string& name = f[1];
    if (name.find(", First>") != std::string::npos) {
      range_first = cp;
      continue;
    }
    if (name.find(", Last>") != std::string::npos) {
      for (int32_t c = range_first; c <= cp; ++c) {
        table[c]._assigned = true;
        table[c]._categ = f[2];
      }
      continue;
    }
    UnicodeDataEntry& e = table[cp];
    e._assigned = true;
    e._categ = f[2];
    if (!f[6].empty()) e._digit = std::stoi(f[6]);
    if (!f[12].empty()) e._upper = hex(f[12]);
    if (!f[13].empty()) e._lower = hex(f[13]);
    if (!f[14].empty()) e._title = hex(f[14]);
  }
  return table;
}

// A line holds a single code point or "first..last", then ';' and the value, for example
// "0041..005A ; Lu". Later lines overwrite earlier ones for the same code point. f.at throws
// std::out_of_range on a line without ';'.
std::vector<std::string> read_property(const std::string& name, const std::string& fallback) {
  std::vector<std::string> values(NBR_CODE_POINTS, fallback);
  std::ifstream in = open(name);
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto f = split(line, ';');
    const std::string range = trim(f.at(0));
    const auto dots = range.find("..");
    const int32_t first = hex(range.substr(0, dots));
    const int32_t last = (dots == std::string::npos) ? first : hex(range.substr(dots + 2));
    const std::string value = trim(f.at(1));
    for (int32_t c = first; c <= last; ++c) values[c] = value;
  }
  return values;
}

// Marks and hex code points alternate, as in "÷ 0041 × 0308 ÷". The leading mark is skipped, the
// next two give {false, true}, and the final flag for the text's end is then removed, leaving
// {false} for two code points.
std::vector<BreakCase> read_break_test(const std::string& name) {
  static const std::string kBreak = "\xC3\xB7";     // ÷
  static const std::string kNoBreak = "\xC3\x97";   // ×
  std::vector<BreakCase> cases;
  std::ifstream in = open(name);
  std::string line;
  int line_nbr = 0;
  while (std::getline(in, line)) {
    ++line_nbr;
    const std::string body = trim(line.substr(0, line.find('#')));
    if (body.empty()) continue;
    BreakCase bc;
    bc._line = line_nbr;
    bc._text = body;
    std::istringstream words(body);
    std::string w;
    bool first_mark = true;
    while (words >> w) {
      if (w == kBreak || w == kNoBreak) {
        if (!first_mark && !bc._cp_arr.empty()) bc._break_arr.push_back(w == kBreak);
        first_mark = false;
      } else {
        bc._cp_arr.push_back(hex(w));
      }
    }
    // The mark after the last character is the end of the text.
    if (!bc._break_arr.empty()) bc._break_arr.pop_back();
    // Any line whose flag count is not one less than its character count throws, naming the line.
    if (bc._break_arr.size() + 1 != bc._cp_arr.size()) throw std::runtime_error("bad test line: " + line);
    cases.push_back(std::move(bc));
  }
  return cases;
}

}  // namespace ucd
