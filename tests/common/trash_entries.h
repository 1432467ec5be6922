// A desktop trash as a trash reader takes it back: each entry's name, the
// original path its info gives (percent-decoded, as the info stores it) and
// what its item holds.
//
//   for (const testsupport::TrashEntry& e : testsupport::trash_entries(home / ".local/share/Trash"))
//     if (e.path == plugin.string()) ...
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// A trash info's Path= value as the path it names.
inline std::string percent_decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// An entry of a trash: its name, the path its info gives (decoded; "(no
// Path=)" without one, "(no info)" without an info) and what its file holds
// ("(none)" without one).
struct TrashEntry {
  std::string name;
  std::string path;
  std::string content;
};

inline std::vector<TrashEntry> trash_entries(const std::filesystem::path& trash) {
  namespace fs = std::filesystem;
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::vector<TrashEntry> entries;
  std::set<std::string> named;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "info", error)) {
    const std::string info = read(e.path());
    const size_t at = info.find("\nPath=");
    const size_t end = at == std::string::npos ? at : info.find('\n', at + 6);
    std::string name = e.path().filename().string();
    if (name.size() > 10) name.resize(name.size() - 10);
    named.insert(name);
    const fs::path file = trash / "files" / name;
    entries.push_back({name, end == std::string::npos ? "(no Path=)" : percent_decoded(info.substr(at + 6, end - at - 6)),
                       fs::exists(fs::symlink_status(file)) ? read(file) : "(none)"});
  }
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "files", error))
    if (!named.count(e.path().filename().string())) entries.push_back({e.path().filename().string(), "(no info)", read(e.path())});
  return entries;
}

}  // namespace testsupport
