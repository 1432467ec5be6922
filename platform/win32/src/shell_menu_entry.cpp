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
// Each file is written beside its place and renamed over it, so a new
// install replaces them whole. The folders of the link's own path that the
// run made below the menu's folder are not left there (remove_made_folders).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdlib>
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
  static std::atomic<unsigned> g_serial{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = place.leaf() + ".velbrin-" + std::to_string(getpid()) + "-" + std::to_string(g_serial++);
    fd = openat(place.dir(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  int err = ok ? 0 : errno ? errno : ENOSPC;
  fchmod(fd, 0644);
  // Like every replace: the data on the disk before the name, the name after.
  if (ok && (err = sync_data(fd)) != 0) ok = false;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && renameat(place.dir(), temporary.c_str(), place.dir(), place.leaf().c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) unlinkat(place.dir(), temporary.c_str(), 0);
  if (ok) sync_folder_of(place);
  return err;
}

bool is_programs_menu_link(const std::string& link_host) {
  if (in_emulated_world()) return false;
  std::string rest;
  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS})
    if (below(link_host, special_folder_host(csidl), rest)) return true;
  return false;
}

namespace {

// The entry, its directory entries and its merged menu for a link named
// `rest` below the programs menu's folder: 0 or an errno.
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
  for (const std::string& menu : menus) {
    prefix += menu + "/";
    const std::string directory = slug(prefix) + ".directory";
    const int err = write_whole(data + "/desktop-directories/" + directory,
                                "[Desktop Entry]\nVersion=1.0\nType=Directory\nName=" + entry_value(menu) + "\n", true);
    if (err != 0) return err;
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
  int err = write_whole(config + "/menus/applications-merged/" + id + ".menu", xml, true);
  if (err == 0) err = write_whole(data + "/applications/" + id + ".desktop", entry, true);
  return err;
}

// The scripts make the link's folder before they save the link, and check
// that they could, as they must where the folder is the menu itself. Here
// the submenus are directory entries and saving needs no folder of the
// link's way, so the folders that this run made there and left empty go
// once the link is its entries, deepest first: only the desktop entries
// stay below the menu's folder. Making them and removing them after,
// rather than making none, keeps every answer the scripts check true. A
// folder the run did not make, or one holding anything, stays, and so does
// every folder above it; a later link saved there needs none of them (its
// folders, made again, go the same way).
void remove_made_folders(const std::string& menu_folder, const std::string& rest) {
  std::vector<std::string> way;
  for (size_t start = 0, slash; (slash = rest.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string name = rest.substr(start, slash - start);
    // A folder spelled with "." or ".." is not the submenu's own.
    if (name == "." || name == "..") return;
    if (!name.empty()) way.push_back(name);
  }
  for (size_t depth = way.size(); depth > 0; --depth) {
    std::string host = menu_folder;
    for (size_t i = 0; i < depth; ++i) host += "/" + way[i];
    ItemPlace place;
    struct stat st;
    if (place.reach(host) != 0) return;
    const int fd = place.open(O_PATH | O_NOFOLLOW | O_DIRECTORY);
    const bool made = fd >= 0 && fstat(fd, &st) == 0 && made_here(fd, st);
    if (fd >= 0) close(fd);
    if (!made || unlinkat(place.dir(), place.leaf().c_str(), AT_REMOVEDIR) != 0) return;
    forget_made_folder(st);
  }
}

}  // namespace

int save_menu_entry(const std::string& link_host, const MenuLink& link) {
  std::string menu_folder, rest;
  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    menu_folder = special_folder_host(csidl);
    if (below(link_host, menu_folder, rest)) break;
  }
  const int err = write_menu_entry(rest, link);
  if (err == 0) remove_made_folders(menu_folder, rest);
  return err;
}

}  // namespace win32
