// Splits a command line into an argument vector. Arguments are separated by
// any of the given separator characters; a double quote starts an argument
// that runs to the next double quote (separators included), and there is no
// escape, so a double quote is never part of an argument. Without the
// program name in the line, an empty first argument takes its place, so the
// first real argument has index 1.
//
//   nuv::util::ArgcArgvParser parser;
//   parser.parse(command_line, false, " \n\t\b\v");
//   int argc; char** argv;
//   parser.get(argc, argv);   // valid until the next parse
#pragma once

#include <string>
#include <vector>

namespace nuv::util {

class ArgcArgvParser {
 public:
  ArgcArgvParser() = default;
  virtual ~ArgcArgvParser() = default;
  ArgcArgvParser(const ArgcArgvParser&) = delete;
  ArgcArgvParser& operator=(const ArgcArgvParser&) = delete;

  void parse(const char* line, bool has_program_name, const char* separators);
  // The number of arguments and pointers to their texts (null when there are
  // none); the array has no terminating null entry.
  void get(int& argc, char**& argv);
  bool is_parsed() const { return _parsed; }

 private:
  bool _parsed = false;
  std::vector<std::string> _args;
  std::vector<char*> _argv;
};

}  // namespace nuv::util
