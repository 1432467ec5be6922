// A word for the shell that system() and popen() start: quoted whole, so a
// path with spaces, letters of any script or the shell's own characters in
// it reaches the program as it is.
//
//   std::system((testsupport::shell_quote(program) + " --png " + testsupport::shell_quote(png)).c_str());
#pragma once

#include <string>

namespace testsupport {

inline std::string shell_quote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace testsupport
