// A desktop trash as a trash reader takes it back: each entry's name, the
// original path its info gives (percent-decoded, as the info stores it),
// its item and what the item holds, and what keeps a reader from listing it.
//
//   for (const testsupport::TrashEntry& e : testsupport::trash_entries(home / ".local/share/Trash"))
//     if (e.path == plugin.string()) ...
//
//   std::string faults;
//   for (const testsupport::TrashEntry& e : testsupport::listed_entries(trash, faults)) ...
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// A path as a trash info's Path= value holds it: bytes other than ASCII
// letters, digits, '/', '-', '_', '.' and '~' as '%' and two hex digits.
inline std::string percent_encoded(const std::string& path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x80 && std::isalnum(byte) != 0) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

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
// Path=)" without one, "(no info)" without an info), its info file (empty
// without one), its item below "files" and what the item holds ("(none)"
// without one, "" for anything but a file or a link to one, which is never
// opened: a FIFO there would hold the reader).
struct TrashEntry {
  std::string name;
  std::string path;
  std::string content;
  std::filesystem::path info;
  std::filesystem::path item;
  // Why a trash reader would not list the entry, empty when it would or
  // when the entry has no info: an info file not named ".trashinfo" or not
  // of the form a reader takes (its header, an absolute Path= and a
  // DeletionDate= to the second), or an info naming no item.
  std::string fault;
};

inline std::vector<TrashEntry> trash_entries(const std::filesystem::path& trash) {
  namespace fs = std::filesystem;
  static const std::regex info_form("\\[Trash Info\\]\nPath=/[^\n]*\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T"
                                    "[0-9]{2}:[0-9]{2}:[0-9]{2}\n");
  const std::string suffix = ".trashinfo";
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const auto content_of = [&](const fs::path& item) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(item, error))) return std::string("(none)");
    return fs::is_regular_file(fs::status(item, error)) ? read(item) : std::string();
  };
  std::vector<TrashEntry> entries;
  std::set<std::string> named;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "info", error)) {
    const std::string file_name = e.path().filename().string();
    const bool info_named = file_name.size() > suffix.size() &&
                            file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string name = info_named ? file_name.substr(0, file_name.size() - suffix.size()) : file_name;
    const std::string info = read(e.path());
    const size_t at = info.find("\nPath=");
    const size_t end = at == std::string::npos ? at : info.find('\n', at + 6);
    named.insert(name);
    TrashEntry entry{name,
                     end == std::string::npos ? "(no Path=)" : percent_decoded(info.substr(at + 6, end - at - 6)),
                     content_of(trash / "files" / name),
                     e.path(),
                     trash / "files" / name,
                     ""};
    if (!info_named || !std::regex_match(info, info_form)) {
      entry.fault = file_name + " is no trash info: " + info;
    } else if (std::error_code missing; !fs::exists(fs::symlink_status(entry.item, missing))) {
      entry.fault = file_name + " names no item";
    }
    entries.push_back(std::move(entry));
  }
  for (const fs::directory_entry& e : fs::directory_iterator(trash / "files", error)) {
    const std::string name = e.path().filename().string();
    if (!named.count(name))
      entries.push_back({name, "(no info)", content_of(e.path()), {}, e.path(), ""});
  }
  return entries;
}

// The entries a trash reader lists: each with an info of the reader's form
// naming an item that is there. Why each other info is not listed goes to
// `faults`, a line each; an item without an info is no entry to a reader.
inline std::vector<TrashEntry> listed_entries(const std::filesystem::path& trash, std::string& faults) {
  std::vector<TrashEntry> listed;
  for (TrashEntry& e : trash_entries(trash)) {
    if (e.info.empty()) continue;
    if (e.fault.empty()) {
      listed.push_back(std::move(e));
    } else {
      faults += e.fault + "\n";
    }
  }
  return listed;
}

}  // namespace testsupport
