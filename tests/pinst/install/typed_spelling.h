// Typed spellings of an install folder, made by a seeded generator, and the
// folder each one names read by name, as the system reads a path: ".." takes
// back the name before it whatever that name is (a link, a file, a name
// that does not exist), never climbs above the root, and "." and empty
// names are nothing. Only the folder that is left is then looked up, links
// and all.
//
// The forms are built in a scene of folders, files and links below a base
// folder, whose items the model knows; the generator walks it by name,
// stepping into folders, links, files and missing names, adding "." and
// empty names, runs of one to four "..", runs above the root, and a
// trailing "/" or "/.". A seed gives one form, on any machine.
//
//   const spelling::Form form = spelling::generate(seed, base_parts);
//   const spelling::Named named = spelling::name_of(form.typed, base_parts);
//   if (named.folder) { ... the install's targets go below named.real ... }
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace spelling {

// The plug-in's file name in the chosen folder, and the folders of the
// install's documents below it.
inline const std::string kPlugin = "Velbrin_vstwin_x64.so";
inline const std::vector<std::string> kDocumentFolders = {"Tarvel", "Velbrin VST2"};

enum class Kind { kMissing, kFolder, kFile, kLink };

struct Item {
  std::string path;  // below the base folder
  Kind kind = Kind::kFolder;
  std::string text;  // a file's content, a link's target below the base folder
};

// The scene below the base folder, in the order it is made. Old plug-ins
// lie where a reading of ".." through a link or by a path cleaner that
// keeps an empty name would land; one folder already holds the install's
// folders with a link at the product's name, which a chosen folder must
// confine however it was typed.
inline const std::vector<Item>& scene() {
  static const std::vector<Item> items = {
      {"S", Kind::kFolder, ""},
      {"S/" + kPlugin, Kind::kFile, "old plug-in of S\n"},
      {"S/sub", Kind::kFolder, ""},
      {"S/sub/" + kPlugin, Kind::kFile, "old plug-in of S/sub\n"},
      {"S/sub/deep", Kind::kFolder, ""},
      {"X", Kind::kFolder, ""},
      {"X/Y", Kind::kFolder, ""},
      {"X/Y/Z", Kind::kFolder, ""},
      {"X/S", Kind::kFolder, ""},
      {"X/S/" + kPlugin, Kind::kFile, "old plug-in of X/S\n"},
      {"X/Tarvel", Kind::kFolder, ""},
      {"X/Tarvel/Velbrin VST2", Kind::kLink, "elsewhere/decoy"},
      {"E", Kind::kFolder, ""},
      {"notes.txt", Kind::kFile, "notes\n"},
      {"LS", Kind::kLink, "elsewhere/T"},
      {"LF", Kind::kLink, "elsewhere/file.txt"},
      {"LN", Kind::kLink, "elsewhere/gone"},
      {"elsewhere", Kind::kFolder, ""},
      {"elsewhere/T", Kind::kFolder, ""},
      {"elsewhere/T/" + kPlugin, Kind::kFile, "old plug-in of elsewhere/T\n"},
      {"elsewhere/T/U", Kind::kFolder, ""},
      {"elsewhere/S", Kind::kFolder, ""},
      {"elsewhere/S/" + kPlugin, Kind::kFile, "old plug-in of elsewhere/S\n"},
      {"elsewhere/file.txt", Kind::kFile, "a file elsewhere\n"},
      {"elsewhere/decoy", Kind::kFolder, ""},
      {"elsewhere/decoy/readme.txt", Kind::kFile, "the decoy's own readme\n"},
  };
  return items;
}

// Names that exist nowhere below the base folder, or only elsewhere than
// where they are typed (what a kernel's reading of ".." would find).
inline const std::vector<std::string>& stray_names() {
  static const std::vector<std::string> names = {"N", "M", "T", "U", "S", "Y", "sub"};
  return names;
}

inline const Item* item_at(const std::string& path) {
  for (const Item& item : scene())
    if (item.path == path) return &item;
  return nullptr;
}

inline std::string below(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Makes the scene below `base` (which must not exist yet); links hold
// absolute targets.
inline void make_scene(const std::filesystem::path& base) {
  namespace fs = std::filesystem;
  fs::create_directories(base);
  for (const Item& item : scene()) {
    const fs::path path = base / item.path;
    if (item.kind == Kind::kFolder) {
      fs::create_directory(path);
    } else if (item.kind == Kind::kFile) {
      std::ofstream(path, std::ios::binary) << item.text;
    } else {
      fs::create_symlink(base / item.text, path);
    }
  }
}

// --- The model -------------------------------------------------------------

// The names of a typed path read by name.
inline std::vector<std::string> named_parts(const std::string& typed) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= typed.size(); ++i) {
    if (i < typed.size() && typed[i] != '/') {
      part += typed[i];
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  return parts;
}

inline std::string plain_path(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// What a path below the base folder names, links followed: its kind and,
// for a folder or file, where it really is below the base folder.
struct Found {
  Kind kind = Kind::kMissing;
  std::string real;
};

inline Found look_up(const std::vector<std::string>& names) {
  std::string real;
  for (size_t i = 0; i < names.size(); ++i) {
    const Item* item = item_at(below(real, names[i]));
    if (item && item->kind == Kind::kLink) item = item_at(item->text);
    if (!item) return {};
    if (item->kind == Kind::kFile) return i + 1 == names.size() ? Found{Kind::kFile, item->path} : Found{};
    real = item->path;
  }
  return {Kind::kFolder, real};
}

// What the item at a path below the base folder is, its own name not
// followed.
inline Kind kind_of(const std::vector<std::string>& names) {
  if (names.empty()) return Kind::kFolder;
  const std::vector<std::string> folder(names.begin(), names.end() - 1);
  const Found above = look_up(folder);
  if (above.kind != Kind::kFolder) return Kind::kMissing;
  const Item* item = item_at(below(above.real, names.back()));
  return item ? item->kind : Kind::kMissing;
}

// What a typed form names.
struct Named {
  bool folder = false;  // an existing folder (through a link, too)
  bool inside = false;  // at or below the base folder
  std::string path;     // the plain path, by name
  std::string real;     // the folder below the base folder where the install goes
};

inline Named name_of(const std::string& typed, const std::vector<std::string>& base_parts) {
  Named named;
  const std::vector<std::string> parts = named_parts(typed);
  named.path = plain_path(parts);
  if (parts.size() < base_parts.size() || !std::equal(base_parts.begin(), base_parts.end(), parts.begin()))
    return named;
  named.inside = true;
  const Found found = look_up(std::vector<std::string>(parts.begin() + base_parts.size(), parts.end()));
  named.folder = found.kind == Kind::kFolder;
  named.real = found.real;
  return named;
}

// --- The generator ---------------------------------------------------------

// A small generator of its own (splitmix64): the same seed gives the same
// form with any standard library.
class Draw {
 public:
  explicit Draw(uint64_t seed) : _state(seed) {}
  uint64_t next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
  bool percent(int p) { return below(100) < static_cast<size_t>(p); }

 private:
  uint64_t _state;
};

struct Form {
  uint64_t seed = 0;
  std::vector<std::string> tokens;  // the names between the separators
  std::string typed;                // "/" and the tokens joined by "/"
};

// What a form holds that a path reading can get wrong.
enum class Feature {
  kTwoUp,            // ".." twice or more in a row
  kUpAfterMissing,   // ".." after a name that does not exist
  kUpAfterLink,      // ".." after a link
  kUpAfterFolderLink,  // ".." after a link to a folder elsewhere
  kUpAfterFile,      // ".." after a file
  kAboveRoot,        // ".." at the root
  kEmptyName,        // an empty name ("//") before the end
  kTrailingSlash,    // ends in "/"
  kTrailingDot,      // ends in "/."
  kUpThenTrailingDot,
  kNamesNoFolder,
};

inline const char* feature_name(Feature f) {
  switch (f) {
    case Feature::kTwoUp: return "two or more \"..\" in a row";
    case Feature::kUpAfterMissing: return "\"..\" after a missing name";
    case Feature::kUpAfterLink: return "\"..\" after a link";
    case Feature::kUpAfterFolderLink: return "\"..\" after a link to a folder elsewhere";
    case Feature::kUpAfterFile: return "\"..\" after a file";
    case Feature::kAboveRoot: return "\"..\" above the root";
    case Feature::kEmptyName: return "an empty name";
    case Feature::kTrailingSlash: return "a trailing \"/\"";
    case Feature::kTrailingDot: return "a trailing \"/.\"";
    case Feature::kUpThenTrailingDot: return "\"..\" and a trailing \"/.\"";
    case Feature::kNamesNoFolder: return "names no folder";
  }
  return "?";
}

inline std::set<Feature> features_of(const Form& form, const std::vector<std::string>& base_parts) {
  std::set<Feature> found;
  std::vector<std::string> parts;
  bool up = false;
  for (size_t i = 0; i < form.tokens.size(); ++i) {
    const std::string& t = form.tokens[i];
    const bool last = i + 1 == form.tokens.size();
    if (t == "..") {
      up = true;
      if (i > 0 && form.tokens[i - 1] == "..") found.insert(Feature::kTwoUp);
      if (parts.empty()) found.insert(Feature::kAboveRoot);
      const bool based = parts.size() > base_parts.size() &&
                         std::equal(base_parts.begin(), base_parts.end(), parts.begin());
      if (based) {
        const std::vector<std::string> names(parts.begin() + base_parts.size(), parts.end());
        const Kind kind = kind_of(names);
        if (kind == Kind::kMissing) found.insert(Feature::kUpAfterMissing);
        if (kind == Kind::kLink) found.insert(Feature::kUpAfterLink);
        if (kind == Kind::kLink && look_up(names).kind == Kind::kFolder) found.insert(Feature::kUpAfterFolderLink);
        if (kind == Kind::kFile) found.insert(Feature::kUpAfterFile);
      }
      if (!parts.empty()) parts.pop_back();
    } else if (t.empty()) {
      found.insert(last ? Feature::kTrailingSlash : Feature::kEmptyName);
    } else if (t == ".") {
      if (last) found.insert(Feature::kTrailingDot);
      if (last && up) found.insert(Feature::kUpThenTrailingDot);
    } else {
      parts.push_back(t);
    }
  }
  if (!name_of(form.typed, base_parts).folder) found.insert(Feature::kNamesNoFolder);
  return found;
}

// The form of a seed, below the base folder named by `base_parts` (its
// names from the root). Every form names a place at or below the base
// folder; on the way it may climb above it, by at most two names or above
// the root, and come back. At most three runs of ".." are made, so a reader
// that takes back one name per run lands at most three names above the base
// folder.
inline Form generate(uint64_t seed, const std::vector<std::string>& base_parts) {
  Draw draw(seed);
  Form form;
  form.seed = seed;
  std::vector<std::string>& tokens = form.tokens;
  int runs = 0;
  // The base folder's names, now and then with a "." or an empty name.
  for (const std::string& part : base_parts) {
    if (draw.percent(4)) tokens.push_back(draw.percent(50) ? "" : ".");
    tokens.push_back(part);
  }
  std::vector<std::string> at;  // where the form is now, by name, below the base folder
  // Steps into an item of the folder it is at (when it is at one), or into
  // a stray name.
  const auto step_in = [&]() {
    std::vector<std::string> names;
    const Found here = look_up(at);
    if (here.kind == Kind::kFolder && draw.percent(70)) {
      const std::string prefix = here.real.empty() ? "" : here.real + "/";
      for (const Item& item : scene()) {
        if (item.path.rfind(prefix, 0) != 0) continue;
        const std::string rest = item.path.substr(prefix.size());
        if (rest.find('/') == std::string::npos) names.push_back(rest);
      }
    }
    if (names.empty()) names = stray_names();
    const std::string name = names[draw.below(names.size())];
    tokens.push_back(name);
    at.push_back(name);
  };
  // ".." `count` times from where the form is; above the base folder the
  // base folder's own names lead back.
  const auto climb = [&](size_t count) {
    ++runs;
    for (size_t i = 0; i < count; ++i) tokens.push_back("..");
    if (count <= at.size()) {
      at.resize(at.size() - count);
      return;
    }
    const size_t above = count - at.size();
    const size_t from = above > base_parts.size() ? 0 : base_parts.size() - above;
    for (size_t i = from; i < base_parts.size(); ++i) tokens.push_back(base_parts[i]);
    at.clear();
  };
  // Into what is no folder of its own here (a link, a file, a missing
  // name) and straight back out.
  const auto detour = [&]() {
    std::vector<std::string> names = {"N", "M"};
    const Found here = look_up(at);
    if (here.kind == Kind::kFolder) {
      const std::string prefix = here.real.empty() ? "" : here.real + "/";
      for (const Item& item : scene())
        if (item.path.rfind(prefix, 0) == 0 && item.path.find('/', prefix.size()) == std::string::npos &&
            item.kind != Kind::kFolder)
          names.push_back(item.path.substr(prefix.size()));
    }
    tokens.push_back(names[draw.below(names.size())]);
    at.push_back(tokens.back());
    climb(1);
  };
  const size_t steps = 1 + draw.below(5);
  for (size_t s = 0; s < steps; ++s) {
    const size_t choice = draw.below(100);
    if (choice < 40 || runs >= 2) {
      step_in();
    } else if (choice < 48) {
      tokens.push_back(".");
    } else if (choice < 55) {
      tokens.push_back("");
    } else if (choice < 70) {
      detour();
    } else if (choice < 92) {
      size_t count = 1 + draw.below(4);
      // Above the base folder by at most two names, and then only right
      // back into it.
      if (count > at.size() + 2) count = at.size() + 2;
      climb(count);
    } else {
      // Above the root: one to three more ".." than there are names.
      climb(base_parts.size() + at.size() + 1 + draw.below(3));
    }
  }
  // Most forms end at a folder: what is no folder is climbed out of and a
  // folder beside it taken; at the base folder, often one of its folders.
  const bool at_base = at.empty() && draw.percent(60);
  if (at_base || (runs < 3 && look_up(at).kind != Kind::kFolder && draw.percent(75))) {
    size_t count = 0;
    std::vector<std::string> up = at;
    while (!up.empty() && look_up(up).kind != Kind::kFolder) {
      up.pop_back();
      ++count;
    }
    if (count > 0) climb(count);
    std::vector<std::string> folders;
    const Found here = look_up(at);
    for (const Item& item : scene()) {
      const std::string prefix = here.real.empty() ? "" : here.real + "/";
      if (item.path.rfind(prefix, 0) != 0 || item.path.find('/', prefix.size()) != std::string::npos) continue;
      std::vector<std::string> next = at;
      next.push_back(item.path.substr(prefix.size()));
      if (look_up(next).kind == Kind::kFolder) folders.push_back(next.back());
    }
    if (!folders.empty()) {
      tokens.push_back(folders[draw.below(folders.size())]);
      at.push_back(tokens.back());
    }
  }
  const size_t end = draw.below(100);
  if (end < 20) {
    tokens.push_back("");
  } else if (end < 40) {
    tokens.push_back(".");
  }
  for (const std::string& token : tokens) form.typed += "/" + token;
  return form;
}

// --- What the install did --------------------------------------------------

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An item as a snapshot holds it: kind, mode and content (a file's by its
// size and a digest, a link's target).
inline std::string described(Kind kind, unsigned mode, const std::string& text) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", mode);
  switch (kind) {
    case Kind::kFolder: return std::string("folder ") + octal;
    case Kind::kFile:
      return std::string("file ") + octal + " " + std::to_string(text.size()) + ":" +
             std::to_string(std::hash<std::string>()(text));
    case Kind::kLink: return "link -> " + text;
    case Kind::kMissing: break;
  }
  return "missing";
}

// Every item below `root` (links not followed), by its path below it.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> items;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    struct stat st {};
    if (lstat(it->path().c_str(), &st) != 0) continue;
    const std::string key = it->path().lexically_relative(root).string();
    const unsigned mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode)) {
      items[key] = described(Kind::kFolder, mode, "");
    } else if (S_ISLNK(st.st_mode)) {
      items[key] = described(Kind::kLink, 0, fs::read_symlink(it->path()).string());
    } else {
      items[key] = described(Kind::kFile, mode, read_all(it->path()));
    }
  }
  return items;
}

// What differs between the snapshot expected and the one found, a line each.
inline std::string differences(const std::map<std::string, std::string>& expected,
                               const std::map<std::string, std::string>& found) {
  std::string out;
  for (const auto& [path, item] : expected) {
    auto it = found.find(path);
    if (it == found.end()) {
      out += "  " + path + ": missing, expected " + item + "\n";
    } else if (it->second != item) {
      out += "  " + path + ": " + it->second + ", expected " + item + "\n";
    }
  }
  for (const auto& [path, item] : found)
    if (!expected.count(path)) out += "  " + path + ": unexpected " + item + "\n";
  return out;
}

}  // namespace spelling
