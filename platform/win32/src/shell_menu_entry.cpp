// Links into the programs menu outside the emulated world: the desktop's own
// menu, as freedesktop menus read it. The programs menu's folder is then
// $XDG_DATA_HOME/applications (shell_folders.cpp), and a link saved as
// "<programs menu>\Tarvel\Velbrin VST2\Release notes.lnk" becomes
// - the desktop entry $XDG_DATA_HOME/applications/tarvel-velbrin-vst2-release-notes.desktop,
//   which opens the link's target (runs it when it is a program);
// - a directory entry per submenu in $XDG_DATA_HOME/desktop-directories
//   ("tarvel.directory", "tarvel-velbrin-vst2.directory") naming it;
// - a merged menu $XDG_CONFIG_HOME/menus/applications-merged/<entry>.menu
//   filing the entry under those submenus.
// Each file is written whole and renamed over its place, so a new install
// replaces them whole (write_whole). The folders of the link's way are the
// submenus, which those entries make: none is made below the menu's folder
// (see "Submenu folders" below).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "confined_path.h"
#include "file_internal.h"
#include "home_folders.h"
#include "shlobj.h"

namespace win32 {
namespace {

// Lower-case letters and digits, every other run of bytes one '-'.
std::string slug(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) {
      out += static_cast<char>(std::tolower(byte));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "entry" : out;
}

// A value of a desktop entry's key: backslash and control characters escaped.
std::string entry_value(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// One argument of an Exec line, before the value's own escaping: quoted
// when it holds a reserved character, with '"', '`', '$' and '\' escaped
// inside the quotes; '%' doubled, as it starts a field code.
std::string exec_argument(const std::string& argument) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  bool quote = argument.empty();
  for (char c : argument) quote = quote || reserved.find(c) != std::string::npos;
  std::string out = quote ? "\"" : "";
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

// The arguments of a Windows command line: split at blanks outside quotes.
std::vector<std::string> split_arguments(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  bool in_quotes = false, any = false;
  for (char c : line) {
    if (c == '"') {
      in_quotes = !in_quotes;
      any = true;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

// What a write names its file before renaming it over `leaf`: the leaf
// and this, then a private name part. A write locks its file before it
// names it and keeps the lock until the name is gone, so the next write of
// the leaf clears what an ended run left (clear_ended_leftovers).
constexpr const char* kWriting = ".velbrin-";

// A file being written for `leaf` (open_locked_temporary): unnamed until it
// is whole, then named beside the leaf for the rename.
int open_writing(const ItemPlace& place, LockedFile& file) {
  return open_locked_temporary(place.dir(), place.dir(), place.leaf() + kWriting, file);
}

// Names the whole file beside the leaf, where it is renamed from.
int name_writing(const ItemPlace& place, LockedFile& file) {
  if (!file.named.empty()) return 0;
  return name_locked_file(file.fd, place.dir(), place.leaf() + kWriting, file.named);
}

bool is_program_file(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

bool below(const std::string& path, const std::string& folder, std::string& rest) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != '/')
    return false;
  rest = path.substr(folder.size() + 1);
  return true;
}

}  // namespace

int write_whole(const std::string& host, const std::string& content, bool make_parent) {
  const size_t slash = host.rfind('/');
  if (make_parent && slash != std::string::npos && !make_plain_folders(host.substr(0, slash)))
    return errno ? errno : ENOENT;
  // Reached as every write is (confined_path.h): a link swapped into the
  // path below a chosen folder cannot take the file elsewhere.
  ItemPlace place;
  if (int err = place.reach(host)) return err;
  clear_ended_leftovers(place.dir(), LeftoverKind::kFile, place.leaf() + kWriting);
  LockedFile file;
  if (int err = open_writing(place, file)) return err;
  exit_point(StepKind::kEntry);
  int err = ::write(file.fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) ? 0
            : errno                                                                                 ? errno
                                                                                                    : ENOSPC;
  if (!err && fchmod(file.fd, 0644) != 0) err = errno;
  // Like every replace: the data on the disk before the name, the name after.
  if (!err) err = sync_data(file.fd);
  if (!err) err = name_writing(place, file);
  if (!err) {
    exit_point(StepKind::kEntry);
    if (renameat(place.dir(), file.named.c_str(), place.dir(), place.leaf().c_str()) == 0) {
      file.named.clear();
    } else {
      err = errno;
    }
  }
  drop_locked(file);
  if (!err) sync_folder_of(place);
  return err;
}

namespace {

// The programs menu's folder (the user's or the common one) that holds
// `host` strictly below it, and the rest of the path below it.
bool in_programs_menu(const std::string& host, std::string& menu_folder, std::string& rest) {
  if (in_emulated_world()) return false;
  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    menu_folder = special_folder_host(csidl);
    if (below(host, menu_folder, rest)) return true;
  }
  return false;
}

// Submenu folders. The scripts make the link's folder before they save the
// link, and check that they could, as they must where the menu is folders.
// Here the submenus are directory entries, written with the link, and the
// menu's folder holds desktop entries only: a folder of the link's way is
// made for this process alone, in its memory, and is a folder to every look
// of this process until it ends (CreateDirectoryW, CreateFileW,
// GetFileAttributesW). Nothing is made on the disk for it, so no run, ended
// at any moment or failed, leaves a folder in the user's menu; a folder the
// user has there is a folder as it is, and stays as it is.
struct SubmenuFolders {
  std::mutex mutex;
  std::set<std::string> made;  // host paths, by name
};

SubmenuFolders& submenu_folders() {
  static SubmenuFolders* folders = new SubmenuFolders;
  return *folders;
}

bool is_folder_on_disk(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool is_in_programs_menu(const std::string& host) {
  std::string menu_folder, rest;
  return in_programs_menu(named_path(host), menu_folder, rest);
}

int make_submenu_folder(const std::string& host) {
  const std::string named = named_path(host);
  std::string menu_folder, rest;
  if (!in_programs_menu(named, menu_folder, rest)) return EINVAL;
  struct stat st;
  if (lstat(named.c_str(), &st) == 0) return EEXIST;
  const std::string parent = named.substr(0, named.rfind('/'));
  SubmenuFolders& folders = submenu_folders();
  std::lock_guard<std::mutex> lock(folders.mutex);
  if (!is_folder_on_disk(parent) && !folders.made.count(parent)) return ENOENT;
  return folders.made.insert(named).second ? 0 : EEXIST;
}

bool is_submenu_folder(const std::string& host) {
  const std::string named = named_path(host);
  struct stat st;
  if (lstat(named.c_str(), &st) == 0) return false;
  SubmenuFolders& folders = submenu_folders();
  std::lock_guard<std::mutex> lock(folders.mutex);
  return folders.made.count(named) != 0;
}

int open_submenu_folder(const std::string& host) {
  if (!is_submenu_folder(host)) {
    errno = ENOENT;
    return -1;
  }
  std::string menu_folder, rest;
  in_programs_menu(named_path(host), menu_folder, rest);
  return ::open(menu_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

namespace {

// The entry, its directory entries and its merged menu for a link named
// `rest` below the programs menu's folder: 0 or an errno. Where one cannot
// be written, those this call added before it go again: a failed save
// leaves the menu as it was (an entry it replaced stays replaced, whole).
int write_menu_entry(std::string rest, const MenuLink& link) {
  // The submenus and the entry's name (the link's file name less ".lnk").
  std::vector<std::string> menus;
  for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
    if (slash > 0) menus.push_back(rest.substr(0, slash));
  std::string name = rest;
  if (name.size() > 4) {
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".lnk") name.resize(name.size() - 4);
  }
  std::string menu_path;
  for (const std::string& menu : menus) menu_path += menu + "/";
  const std::string id = slug(menu_path + name);

  const std::string data = xdg_base_folder("XDG_DATA_HOME", ".local/share");
  const std::string config = xdg_base_folder("XDG_CONFIG_HOME", ".config");
  if (data.empty() || config.empty()) return ENOENT;

  std::string xml =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n  <Name>Applications</Name>\n";
  std::string indent = "  ";
  std::string prefix;
  std::vector<std::pair<std::string, std::string>> files;  // path and content, in the order written
  for (const std::string& menu : menus) {
    prefix += menu + "/";
    const std::string directory = slug(prefix) + ".directory";
    files.push_back({data + "/desktop-directories/" + directory,
                     "[Desktop Entry]\nVersion=1.0\nType=Directory\nName=" + entry_value(menu) + "\n"});
    std::string shown;
    for (char c : menu) {
      if (c == '<') shown += "&lt;";
      else if (c == '>') shown += "&gt;";
      else if (c == '&') shown += "&amp;";
      else shown += c;
    }
    xml += indent + "<Menu>\n" + indent + "  <Name>" + shown + "</Name>\n" + indent + "  <Directory>" + directory +
           "</Directory>\n";
    indent += "  ";
  }
  xml += indent + "<Include>\n" + indent + "  <Filename>" + id + ".desktop</Filename>\n" + indent + "</Include>\n";
  for (size_t i = menus.size(); i > 0; --i) {
    indent.resize(indent.size() - 2);
    xml += indent + "</Menu>\n";
  }
  xml += "</Menu>\n";

  // A document opens in the user's program for it; a program runs.
  const std::string target = host_path_of_utf8(link.target);
  std::string exec;
  if (is_program_file(target)) {
    exec = exec_argument(target);
    for (const std::string& argument : split_arguments(link.arguments)) exec += " " + exec_argument(argument);
  } else {
    exec = "xdg-open " + exec_argument(target);
  }
  std::string entry = "[Desktop Entry]\nVersion=1.0\nType=Application\nName=" + entry_value(name) + "\n";
  if (!link.description.empty()) entry += "Comment=" + entry_value(link.description) + "\n";
  entry += "Exec=" + entry_value(exec) + "\n";
  if (!link.directory.empty()) entry += "Path=" + entry_value(host_path_of_utf8(link.directory)) + "\n";
  entry += "Terminal=false\n";

  // The entry last: a menu never names an entry that is not there yet.
  files.push_back({config + "/menus/applications-merged/" + id + ".menu", xml});
  files.push_back({data + "/applications/" + id + ".desktop", entry});
  std::vector<std::string> added;
  for (const auto& [path, content] : files) {
    struct stat st;
    const bool was_there = lstat(path.c_str(), &st) == 0;
    if (const int err = write_whole(path, content, true)) {
      for (const std::string& made : added) unlink(made.c_str());
      return err;
    }
    if (!was_there) added.push_back(path);
  }
  return 0;
}

}  // namespace

int save_menu_entry(const std::string& link_host, const MenuLink& link) {
  std::string menu_folder, rest;
  if (!in_programs_menu(named_path(link_host), menu_folder, rest)) return EINVAL;
  return write_menu_entry(rest, link);
}

}  // namespace win32
