/*
 * Splits a line character by character, tracking whether it is inside quotes or inside a word,
 * then points the `char*` vector at the stored strings.
 */
#include "nuv/util/ArgcArgvParser.h"

#include <cstring>

namespace nuv::util {

void ArgcArgvParser::parse(const char* line, bool has_program_name, const char* separators) {
  _args.clear();
  _argv.clear();
  // The empty placeholder takes index 0 when the line has no program name.
  if (!has_program_name) _args.emplace_back();
  if (!line) line = "";
  if (!separators) separators = "";

  bool in_quotes = false;
  bool in_word = false;
  std::string current;
  for (const char* p = line; *p; ++p) {
    const char c = *p;
    if (in_quotes) {
      if (c == '"') {
        _args.push_back(std::move(current));  // stored even when empty
        current.clear();
        in_quotes = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      // A quote right after a word ends that word. With a space separator, `say "hi there"x` gives
      // "say", "hi there" and "x".
      if (in_word) _args.push_back(std::move(current));
      current.clear();
      in_word = false;
      in_quotes = true;
    } else if (std::strchr(separators, c)) {
      if (in_word) _args.push_back(std::move(current));
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  // A word in progress counts, an unclosed quoted one too; an opening quote
  // with nothing after it stores nothing.
  if (in_word || (in_quotes && !current.empty())) _args.push_back(std::move(current));

  // The pointers are taken only after every `push_back`, so no reallocation moves the strings.
  // They stay valid until the next `parse` clears `_args`.
  for (std::string& arg : _args) _argv.push_back(arg.data());
  _parsed = true;
}

void ArgcArgvParser::get(int& argc, char**& argv) {
  argc = static_cast<int>(_argv.size());
  argv = _argv.empty() ? nullptr : _argv.data();
}

}  // namespace nuv::util
