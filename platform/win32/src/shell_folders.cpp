// Special folders and the temporary folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "file_internal.h"
#include "home_folders.h"
#include "stand_in.h"
#include "shlobj.h"
#include "win32/user_paths.h"

namespace win32 {
namespace {

// Where a special folder lies: on the emulated drive C:, or, outside a
// world, in the user's XDG or home folder when it has one there.
struct FolderPlace {
  int csidl;
  const char* on_drive;     // below C:
  const char* xdg_variable;  // may be null
  const char* below_home;    // may be null: then the drive place
};

constexpr const char* kUser = "Users\\user\\";
constexpr FolderPlace kFolders[] = {
    {CSIDL_DESKTOP, "Users\\user\\Desktop", "XDG_DESKTOP_DIR", "Desktop"},
    {CSIDL_DESKTOPDIRECTORY, "Users\\user\\Desktop", "XDG_DESKTOP_DIR", "Desktop"},
    {CSIDL_PROGRAMS, "Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", nullptr, nullptr},
    {CSIDL_PERSONAL, "Users\\user\\Documents", "XDG_DOCUMENTS_DIR", "Documents"},
    {CSIDL_STARTUP, "Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup", nullptr,
     nullptr},
    {CSIDL_STARTMENU, "Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu", nullptr, nullptr},
    {CSIDL_MYMUSIC, "Users\\user\\Music", "XDG_MUSIC_DIR", "Music"},
    {CSIDL_MYVIDEO, "Users\\user\\Videos", "XDG_VIDEOS_DIR", "Videos"},
    {CSIDL_FONTS, "Windows\\Fonts", nullptr, ".local/share/fonts"},
    {CSIDL_TEMPLATES, "Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Templates", "XDG_TEMPLATES_DIR",
     "Templates"},
    {CSIDL_COMMON_STARTMENU, "ProgramData\\Microsoft\\Windows\\Start Menu", nullptr, nullptr},
    {CSIDL_COMMON_PROGRAMS, "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", nullptr, nullptr},
    {CSIDL_COMMON_STARTUP, "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup", nullptr, nullptr},
    {CSIDL_COMMON_DESKTOPDIRECTORY, "Users\\Public\\Desktop", nullptr, nullptr},
    {CSIDL_APPDATA, "Users\\user\\AppData\\Roaming", "XDG_CONFIG_HOME", ".config"},
    {CSIDL_LOCAL_APPDATA, "Users\\user\\AppData\\Local", "XDG_DATA_HOME", ".local/share"},
    {CSIDL_COMMON_APPDATA, "ProgramData", nullptr, nullptr},
    {CSIDL_WINDOWS, "Windows", nullptr, nullptr},
    {CSIDL_SYSTEM, "Windows\\System32", nullptr, nullptr},
    // Outside a world, the folder Linux hosts scan for plug-ins.
    {CSIDL_PROGRAM_FILES, "Program Files", nullptr, ".vst"},
    {CSIDL_MYPICTURES, "Users\\user\\Pictures", "XDG_PICTURES_DIR", "Pictures"},
    {CSIDL_PROFILE, "Users\\user", nullptr, ""},
    {CSIDL_SYSTEMX86, "Windows\\SysWOW64", nullptr, nullptr},
    {CSIDL_PROGRAM_FILESX86, "Program Files (x86)", nullptr, nullptr},
    {CSIDL_PROGRAM_FILES_COMMON, "Program Files\\Common Files", nullptr, nullptr},
    {CSIDL_PROGRAM_FILES_COMMONX86, "Program Files (x86)\\Common Files", nullptr, nullptr},
    {CSIDL_COMMON_TEMPLATES, "ProgramData\\Microsoft\\Windows\\Templates", nullptr, nullptr},
    {CSIDL_COMMON_DOCUMENTS, "Users\\Public\\Documents", nullptr, nullptr},
    {CSIDL_COMMON_MUSIC, "Users\\Public\\Music", nullptr, nullptr},
    {CSIDL_COMMON_PICTURES, "Users\\Public\\Pictures", nullptr, nullptr},
    {CSIDL_COMMON_VIDEO, "Users\\Public\\Videos", nullptr, nullptr},
};

const FolderPlace* place_of(int csidl) {
  for (const FolderPlace& place : kFolders)
    if (place.csidl == csidl) return &place;
  return nullptr;
}

std::string fold_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool in_world() { return !win32::world_folder().empty(); }

bool is_programs_menu(int csidl) { return csidl == CSIDL_PROGRAMS || csidl == CSIDL_COMMON_PROGRAMS; }

// Outside a world the programs menu is the desktop's own: its folder is the
// data folder's "applications", where a link saved below it becomes a
// desktop entry (shell_menu_entry.cpp), rather than a folder on an emulated
// drive in the home that no menu reads. A home the system's form cannot
// name keeps the menu's folder on the emulated drive, which it can name:
// its links are desktop entries all the same.
std::string programs_menu_host() {
  const std::string data = xdg_base_folder("XDG_DATA_HOME", ".local/share");
  if (data.empty()) return {};
  const std::string applications = data + "/applications";
  return fault_of_host_path(applications) == HostPathFault::kNone ? applications : std::string();
}

// The host path of a special folder (empty for an unknown number, and
// where it lies in a home folder that the user has not).
std::string folder_host_path(int csidl) {
  const FolderPlace* place = place_of(csidl);
  if (!place) return {};
  if (!in_world() && is_programs_menu(csidl)) {
    const std::string menu = programs_menu_host();
    if (!menu.empty()) return menu;
  }
  if (!in_world() && place->below_home)
    return place->xdg_variable ? xdg_base_folder(place->xdg_variable, place->below_home) : in_home(place->below_home);
  return host_path_of_utf8(std::string("C:\\") + place->on_drive);
}

// The program-files folder outside a world (~/.vst) is made 0755 when
// missing, whatever the umask, like every folder the install makes. It is
// made as the install makes its folders (make_own_folder) and gets that
// mode on the descriptor opened at its name only when that is the folder
// this run made; a folder that was already there, or was put there
// meanwhile, keeps its mode.
bool make_shared_folder(const std::string& host) {
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos || slash + 1 == host.size()) return make_plain_folders(host);
  const std::string parent = slash == 0 ? "/" : host.substr(0, slash), leaf = host.substr(slash + 1);
  if (!make_plain_folders(parent)) return false;
  const int dir = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  if (make_own_folder(dir, leaf) == 0) {
    const int fd = openat(dir, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && made_here(fd, st)) fchmod(fd, 0755);
    if (fd >= 0) close(fd);
  }
  close(dir);
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Fills `out` (MAX_PATH characters) with the folder's Windows path; the
// folder is made when asked to, and always in the emulated world, where
// every standard folder exists.
DWORD special_folder(int csidl, bool create, LPWSTR out) {
  if (!place_of(csidl & ~CSIDL_FLAG_MASK)) return ERROR_INVALID_PARAMETER;
  std::string host = folder_host_path(csidl & ~CSIDL_FLAG_MASK);
  if (host.empty()) return ERROR_PATH_NOT_FOUND;
  // A folder whose Windows form reads back as another path is no answer:
  // what the caller made or wrote there would land in that other folder. (A
  // place on the emulated drive is carried whole by the drive's root, even
  // in a home whose own path could not be.)
  const std::string windows = to_windows_path(host);
  if (!is_valid_ansi(windows)) return ERROR_NO_UNICODE_TRANSLATION;
  if (to_host_path(windows) != host) return ERROR_BAD_PATHNAME;
  std::u16string path = utf8_to_utf16(windows);
  if (path.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (!exists && (create || in_world()))
    exists = !in_world() && (csidl & ~CSIDL_FLAG_MASK) == CSIDL_PROGRAM_FILES ? make_shared_folder(host)
                                                                            : make_plain_folders(host);
  if (!exists) return ERROR_FILE_NOT_FOUND;
  std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return ERROR_SUCCESS;
}

}  // namespace

bool in_emulated_world() { return in_world(); }

std::string special_folder_host(int csidl) { return folder_host_path(csidl); }

std::string temp_folder_host() {
  if (in_world()) {
    std::string host = host_path_of_utf8(std::string("C:\\") + kUser + "AppData\\Local\\Temp");
    make_plain_folders(host);
    return host;
  }
  // A TMPDIR the system's form would read as another folder is passed over.
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' && fault_of_host_path(tmp) == HostPathFault::kNone ? tmp : "/tmp";
}

std::string home_fault_text() {
  if (in_world()) return {};
  const std::string home = home_folder();
  if (home.empty()) return "No home folder is known: HOME is not an absolute path and the user's account names none.";
  switch (fault_of_host_path(home)) {
    case HostPathFault::kNone: return {};
    case HostPathFault::kBackslash:
      return "A name in the path of your home folder, " + ansi_to_utf8(home) +
             ", holds a backslash (\\), which this system reads as a folder separator: it cannot name the folders "
             "in your home.";
    case HostPathFault::kNotUtf8:
      return "The path of your home folder, " + ansi_to_utf8(home) +
             ", is not valid UTF-8 text: this system cannot name the folders in your home.";
    default:
      return "The path of your home folder, " + ansi_to_utf8(home) + ", cannot be named as it is on this system.";
  }
}

}  // namespace win32

using namespace win32;

extern "C" {

BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
  if (injected_failure("SHGetSpecialFolderPathW")) return FALSE;
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD error = special_folder(csidl, create != FALSE, path);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string narrow_name;
  for (const WCHAR* p = name; *p; ++p) narrow_name += *p < 0x80 ? static_cast<char>(*p) : '?';
  std::u16string value;
  if (const char* found = std::getenv(narrow_name.c_str())) {
    value = utf8_to_utf16(found);
  } else if (fold_ascii(narrow_name) == "programw6432") {
    // 64-bit Windows always sets it; here it is the program-files folder.
    WCHAR folder[MAX_PATH];
    if (special_folder(CSIDL_PROGRAM_FILES, true, folder) != ERROR_SUCCESS) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    value = folder;
  } else {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const DWORD needed = static_cast<DWORD>(value.size() + 1);
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, value.c_str(), needed * sizeof(WCHAR));
  return needed - 1;
}

HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (injected_failure("SHGetFolderPathW")) return HRESULT_FROM_WIN32(GetLastError());
  if (!path) return E_INVALIDARG;
  DWORD error = special_folder(csidl, (csidl & CSIDL_FLAG_CREATE) != 0, path);
  if (error == ERROR_INVALID_PARAMETER) return E_INVALIDARG;
  return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

}  // extern "C"
