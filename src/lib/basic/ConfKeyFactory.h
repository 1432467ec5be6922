// Reads settings texts into key trees: the text is cut into tokens line by
// line (comments dropped, '=', '{' and '}' set apart, double quotes grouping),
// then a key tree is built from the tokens by recursive descent.
//
//   auto key = basic::ConfKeyFactory::use_instance().create_from_string(text);
//   int error = basic::ConfKeyFactory::use_instance().get_last_error();
//
// A non-null key may come with an error: it then holds what was read before
// the failing point. Every read works on its own token list; the last error
// is kept per thread, so reads on several threads do not disturb each other.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "basic/ConfKeyInterface.h"

namespace basic {

class ConfKeyContentInterface;

class ConfKeyFactory {
 public:
  enum Error {
    kErrTrailing = -1015,       // tokens after the top-level key, or no key first
    kErrStringEnd = -1016,      // the tokens end where a text value is expected
    kErrListEnd = -1017,        // the tokens end before a list's closing brace
    kErrNoValue = -1018,        // no value after "="
    kErrMultiEnd = -1019,       // a section ends early, or holds something else than keys
    kErrTokenizer = -1020,      // the text could not be cut into tokens
    kErrOpenQuote = -1021,      // a double quote left open at a line end
    kErrTooManyClosing = -1022, // more closing than opening braces
    kErrOpenBraces = -1023,     // braces left open at the end
    kErrKind = -1024,           // a key or value of an unexpected kind
    kErrTooDeep = -1025         // keys or lists nested deeper than kMaxNesting
  };
  // Deeper nesting than any settings file needs; it bounds the reader's
  // recursion and the depth of the trees it builds.
  static constexpr int kMaxNesting = 64;

  virtual ~ConfKeyFactory() = default;

  static ConfKeyFactory& use_instance();

  // Throws std::runtime_error for a key name holding '/' or '\'.
  std::unique_ptr<ConfKeyInterface> create_from_string(const std::string& text);
  // The result of the calling thread's last create_from_string (0: clean).
  int get_last_error() const;

  // Cuts a text into tokens; 0, -1021, -1022 or -1023.
  static int tokenize(std::vector<std::string>& tokens, const std::string& text);

 private:
  class Reader;
};

}  // namespace basic
