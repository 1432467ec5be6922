// The payload list the build writes beside DECLARE.JS: one line per file,
// "<rc_id>|<pack>|<path pattern>|<built file>", in install order.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace install_test {

struct PayloadFile {
  std::string rc_id, pack, pattern, built;
};

inline std::vector<PayloadFile> payload(const std::string& list_path) {
  std::vector<PayloadFile> files;
  std::ifstream in(list_path);
  std::string line;
  while (std::getline(in, line)) {
    PayloadFile f;
    std::stringstream fields(line);
    std::getline(fields, f.rc_id, '|');
    std::getline(fields, f.pack, '|');
    std::getline(fields, f.pattern, '|');
    std::getline(fields, f.built, '|');
    files.push_back(f);
  }
  return files;
}

// The pattern with its "!plugin_path!" replaced by `folder`.
inline std::string resolved(const std::string& pattern, const std::string& folder) {
  std::string out = pattern;
  const std::string token = "!plugin_path!";
  const size_t at = out.find(token);
  if (at != std::string::npos) out.replace(at, token.size(), folder);
  return out;
}

// A Windows path on drive C: relative to the drive's root, with slashes.
inline std::string below_drive_c(const std::string& windows_path) {
  std::string rest = windows_path.substr(3);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return rest;
}

}  // namespace install_test
