// Turns a bank's readable source (one program per line: a name, then its
// normalised values separated by '|'; '#' starts a comment line) into a
// preset-bank file, with the plug-in's own bank code.
//
//   bankwriter static_presets.txt static_presets.pbk
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mppi/BankFile.h"
#include "mppi/BankManager.h"

namespace {

// Strips spaces, tabs and carriage returns at both ends, so a source with CRLF line ends reads
// like one with LF; an all-blank line becomes empty.
std::string trim(const std::string& txt) {
  const size_t first = txt.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = txt.find_last_not_of(" \t\r");
  return txt.substr(first, last - first + 1);
}

int fail(const std::string& source, int line_nbr, const std::string& what) {
  std::fprintf(stderr, "bankwriter: %s:%d: %s\n", source.c_str(), line_nbr, what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bankwriter <bank source .txt> <bank file .pbk>\n");
    return 2;
  }
  const std::string source = argv[1];
  std::ifstream in(source);
  if (!in) return fail(source, 0, "cannot open");
  std::vector<mppi::ProgramSlot> prog_arr;
  std::string line;
  int line_nbr = 0;
  while (std::getline(in, line)) {
    // The counter advances before blank and comment lines are skipped, so each message names the
    // line as it stands in the file.
    ++line_nbr;
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> field_arr;
    std::stringstream fields(text);
    std::string field;
    while (std::getline(fields, field, '|')) field_arr.push_back(trim(field));
    // getline makes no field after a trailing '|', so 'Lead|' has one field and fails here, while
    // 'Lead||0.5' has an empty field that the value check rejects.
    if (field_arr.size() < 2) return fail(source, line_nbr, "a program needs a name and values");
    const std::string& name = field_arr[0];
    if (name.empty() || name.size() > 63) return fail(source, line_nbr, "a name holds 1 to 63 characters");
    mppi::ProgramSlot prog;
    prog.set_name(name);
    prog.set_nbr_param(static_cast<int>(field_arr.size() - 1));
    for (size_t index = 1; index < field_arr.size(); ++index) {
      char* end_ptr = nullptr;
      const double val = std::strtod(field_arr[index].c_str(), &end_ptr);
      // strtod reads an empty field as 0, hence the separate empty check. end_ptr catches trailing
      // text such as '0.5x', and the negated range test also rejects NaN, since every comparison
      // with NaN is false.
      if (field_arr[index].empty() || *end_ptr != '\0' || !(val >= 0.0 && val <= 1.0)) {
        return fail(source, line_nbr, "value '" + field_arr[index] + "' is no number from 0 to 1");
      }
      prog[static_cast<int>(index - 1)] = static_cast<float>(val);
    }
    // The first program fixes the number of values for the whole bank.
    if (!prog_arr.empty() && prog.get_nbr_param() != prog_arr.front().get_nbr_param()) {
      return fail(source, line_nbr, "every program holds the same number of values");
    }
    prog_arr.push_back(prog);
  }
  if (prog_arr.empty()) return fail(source, line_nbr, "no program");
  mppi::BankManager bank(static_cast<int>(prog_arr.size()));
  for (size_t index = 0; index < prog_arr.size(); ++index) bank.set_program(static_cast<int>(index), prog_arr[index]);
  const int ret = mppi::write_bank_file(argv[2], bank);
  if (ret != 0) {
    std::fprintf(stderr, "bankwriter: cannot write %s (%d)\n", argv[2], ret);
    return 1;
  }
  return 0;
}
