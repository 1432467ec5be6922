/*
 * Implements the Windows module, module-file-name and resource calls on the ELF loader. A module
 * handle is the load address of an object's lowest loadable segment, found by walking the loaded
 * objects with dl_iterate_phdr, where the first object reported is taken as the executable.
 * Resources come only from the table velbrin_module_resources gives for the module this code is
 * linked into. A resource handle, its data handle and its table entry are one pointer. Paths move
 * between host and Windows form through drive folders, with Z: as the host root; DllMain, when
 * defined, runs on load and unload.
 */
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "home_folders.h"
#include "stand_in.h"
#include "win32_resources.h"

// Modules without embedded files link this empty table.
extern "C" __attribute__((weak, visibility("hidden"))) const VelbrinResource* velbrin_module_resources(size_t* count) {
  *count = 0;
  // A count of 0 makes every lookup in a module without its own table fail with
  // ERROR_RESOURCE_TYPE_NOT_FOUND.
  return nullptr;
}

// A weak reference: it is null when no linked object defines DllMain, and attach_module and
// detach_module test for that.
extern "C" __attribute__((weak)) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

// Null for an address inside no loaded object. Otherwise the base of the object holding it, which
// is how GetModuleHandleExA maps an address to a module.
HMODULE module_of_address(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || !info.dli_fbase) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// The module this copy of the stand-in is linked into.
HMODULE this_module() {
  // Computed once, on the first call, from the address of this very function, so it names the
  // module this code is linked into.
  static HMODULE module = module_of_address(reinterpret_cast<const void*>(&this_module));
  return module;
}

// With neither wanted nor wanted_name set, the search matches the executable. first marks the
// first object that dl_iterate_phdr reports.
struct ModuleSearch {
  HMODULE wanted = nullptr;       // find by base address, or
  const char* wanted_name = nullptr;  // by file name
  HMODULE found = nullptr;
  std::string path;
  bool first = true;
};

// The load bias plus the smallest p_vaddr of the PT_LOAD segments. An object with no loadable
// segment gets null.
HMODULE base_of(const dl_phdr_info* info) {
  ElfW(Addr) lowest = ~ElfW(Addr)(0);
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_LOAD) lowest = std::min(lowest, info->dlpi_phdr[i].p_vaddr);
  if (lowest == ~ElfW(Addr)(0)) return nullptr;
  return reinterpret_cast<HMODULE>(info->dlpi_addr + lowest);
}

std::string executable_path() {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so its length is used. On failure the path is empty and
  // module_file_name reports ERROR_MOD_NOT_FOUND.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Compares bytes with ASCII case folding and is true only when both strings end together:
// "LIBA.SO" equals "liba.so", but not "liba.so.1".
bool iequal(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Returning 1 stops the walk at the first match. The executable's path comes from /proc/self/exe
// rather than from dlpi_name.
int search_callback(dl_phdr_info* info, size_t, void* raw) {
  auto* search = static_cast<ModuleSearch*>(raw);
  bool is_exe = search->first;
  search->first = false;
  HMODULE base = base_of(info);
  std::string path = is_exe ? executable_path() : std::string(info->dlpi_name ? info->dlpi_name : "");
  bool match = false;
  if (search->wanted) {
    match = base == search->wanted;
  } else if (search->wanted_name) {
    const char* slash = std::strrchr(path.c_str(), '/');
    // Only the part after the last '/' is compared, so a wanted name that holds a folder never
    // matches.
    match = !path.empty() && iequal(slash ? slash + 1 : path.c_str(), search->wanted_name);
  } else {
    match = is_exe;
  }
  if (!match) return 0;
  search->found = base;
  search->path = path;
  return 1;
}

// found stays null when no object matched.
ModuleSearch find_module(HMODULE wanted, const char* name) {
  ModuleSearch search;
  search.wanted = wanted;
  search.wanted_name = name;
  dl_iterate_phdr(search_callback, &search);
  return search;
}

// "#10" for integer identifiers, the upper-cased text otherwise.
std::string resource_key(const char* id) {
  if (IS_INTRESOURCE(id)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(id));
  std::string key(id);
  // Table names must be stored in this upper-case form; an entry with lower-case letters could
  // never be found.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string resource_key(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(id));
  // Wide names become UTF-8 first, so the A and W calls build the same key for the same text.
  std::string key = win32::utf16_to_utf8(win32::wide_view(id));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// A null module means the executable. Only the module this code is linked into has a reachable
// table, so any other module, including the executable when this code is in a library, gets an
// empty one.
const VelbrinResource* table_for(HMODULE module, size_t& count) {
  count = 0;
  HMODULE self = this_module();
  // The executable is looked up on every call, even when a module is given.
  HMODULE exe = find_module(nullptr, nullptr).found;
  if (module == nullptr) module = exe;
  if (module != self) return nullptr;  // another module's table is not reachable from here
  return velbrin_module_resources(&count);
}

template <typename Id>
HRSRC find_resource(HMODULE module, Id name, Id type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t count;
  const VelbrinResource* table = table_for(module, count);
  std::string type_key = resource_key(type), name_key = resource_key(name);
  bool type_seen = false;
  for (size_t i = 0; i < count; ++i) {
    // The type is matched first. type_seen separates the two failures: a type that is present
    // without the name gives ERROR_RESOURCE_NAME_NOT_FOUND.
    if (type_key != table[i].type) continue;
    type_seen = true;
    // The handle is the address of the table entry itself, which LoadResource, LockResource and
    // SizeofResource read back.
    if (name_key == table[i].name) return reinterpret_cast<HRSRC>(const_cast<VelbrinResource*>(&table[i]));
  }
  SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// Calls `callback` for every resource of `type`, with the name made by
// `make_id` (an integer identifier or the upper-case text).
template <typename Type, typename Callback, typename MakeId>
BOOL enum_resource_names(HMODULE module, Type type, Callback callback, LONG_PTR param, MakeId make_id) {
  if (!type || !callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t count;
  const VelbrinResource* table = table_for(module, count);
  std::string type_key = resource_key(type);
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    if (type_key != table[i].type) continue;
    any = true;
    // The callback gets the executable's handle when module is null. A FALSE return stops the
    // walk, and the result is still TRUE because the type was found.
    if (!callback(module ? module : GetModuleHandleA(nullptr), type, make_id(table[i].name), param)) break;
  }
  if (!any) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return any ? TRUE : FALSE;
}

// Reads a resource handle back as the table entry it points to.
const VelbrinResource* entry(HRSRC resource) { return reinterpret_cast<const VelbrinResource*>(resource); }

template <typename Char>
DWORD copy_path(const std::string& utf8, Char* out, DWORD size);

template <>
DWORD copy_path<char>(const std::string& utf8, char* out, DWORD size) {
  // The UTF-8 path goes through UTF-16 to the ANSI form.
  const std::string ansi = win32::wide_to_ansi(win32::utf8_to_utf16(utf8));
  // A size of 0 writes nothing.
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path that does not fit is cut to size - 1 characters plus a zero, and the call returns size.
  // Example: a 10-character path with size 8 writes 7 characters and returns 8.
  if (ansi.size() >= size) {
    std::memcpy(out, ansi.data(), size - 1);
    out[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  // When it fits, the call returns the length without the zero.
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return static_cast<DWORD>(ansi.size());
}

template <>
DWORD copy_path<WCHAR>(const std::string& utf8, WCHAR* out, DWORD size) {
  std::u16string wide = win32::utf8_to_utf16(utf8);
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Same rule as the ANSI copy, counted in UTF-16 units.
  if (wide.size() >= size) {
    std::memcpy(out, wide.data(), (size - 1) * sizeof(WCHAR));
    out[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(wide.size());
}

template <typename Char>
DWORD module_file_name(HMODULE module, Char* out, DWORD size) {
  // A null module matches the executable, as in find_module's default.
  ModuleSearch search = find_module(module, nullptr);
  if (!search.found || search.path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // A module whose file the Windows form cannot name has no file name here,
  // rather than the name of another file (and another folder beside it).
  const win32::HostPathFault fault = win32::fault_of_host_path(search.path);
  if (fault != win32::HostPathFault::kNone) {
    // The caller gets an empty string rather than stale bytes.
    if (size > 0) out[0] = 0;
    SetLastError(fault == win32::HostPathFault::kNotUtf8 ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_NAME);
    return 0;
  }
  return copy_path(win32::to_windows_path(search.path), out, size);
}

// Runs when this module is loaded and calls DllMain with DLL_PROCESS_ATTACH and a null reserved
// pointer.
__attribute__((constructor)) void attach_module() {
  if (DllMain) DllMain(reinterpret_cast<HINSTANCE>(this_module()), DLL_PROCESS_ATTACH, nullptr);
}

// Runs when this module is unloaded or the process exits, and calls DllMain with
// DLL_PROCESS_DETACH.
__attribute__((destructor)) void detach_module() {
  if (DllMain) DllMain(reinterpret_cast<HINSTANCE>(this_module()), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace

namespace win32 {

namespace {

// The host folder of a drive ("" for Z:, which is "/"); false when the
// drive lies in the home folder and there is none.
bool drive_root(char letter, std::string& root) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  root.clear();
  // Z: maps to the host root through an empty root. Every other letter maps to a folder of the
  // world or of the home data folder, e.g. D: to "<world>/drive_d", whether or not that folder
  // exists.
  if (letter == 'Z') return true;
  std::string world = win32::world_folder();
  if (world.empty()) {
    // in_home gives an empty result when it finds no home folder.
    world = in_home(".local/share/velbrin");
    if (world.empty()) return false;
  }
  root = world + "/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return true;
}

}  // namespace

// Examples with world "/w": "C:\\a\\b" gives "/w/drive_c/a/b", "C:a" gives "/w/drive_c/a",
// "Z:\\etc" gives "/etc". Without a drive letter only the separators change: "a\\b" gives "a/b".
std::string to_host_path(std::string_view path) {
  std::string out;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    // No folder rather than another one: an empty path names nothing.
    if (!drive_root(path[0], out)) return {};
    path.remove_prefix(2);
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) out += '/';
  }
  for (char c : path) out += c == '\\' ? '/' : c;
  if (out.empty() && !path.empty()) out = "/";
  return out;
}

// A path that does not survive the trip to Windows form and back is kChanged. Example:
// "/w/drive_c" becomes "C:\\" and returns as "/w/drive_c/", and a relative "c:x" returns under
// drive_c. A backslash would come back as a separator.
HostPathFault fault_of_host_path(std::string_view path) {
  if (!is_valid_ansi(path)) return HostPathFault::kNotUtf8;
  if (path.find('\\') != std::string_view::npos) return HostPathFault::kBackslash;
  return to_host_path(to_windows_path(path)) == path ? HostPathFault::kNone : HostPathFault::kChanged;
}

std::string expand_home(const std::string& typed) {
  // Expands only "~" and "~/..." forms, and only when there is no world folder. "~user" is left
  // alone, and so is any path when in_home finds no home folder.
  if (!win32::world_folder().empty() || (typed != "~" && typed.rfind("~/", 0) != 0)) return typed;
  const std::string expanded = in_home(std::string_view(typed).substr(typed.size() > 1 ? 2 : 1));
  return expanded.empty() ? typed : expanded;
}

// Absolute paths under C:'s folder become C: paths; other absolute paths become Z: paths. Example:
// "/w/drive_c" gives "C:\\" and "/tmp/a" gives "Z:\\tmp\\a". Relative paths only have their
// separators swapped.
std::string to_windows_path(std::string_view path) {
  std::string out;
  if (!path.empty() && path[0] == '/') {
    std::string c_root;
    // The check on the following character keeps "/w/drive_cx" from counting as a path under
    // "/w/drive_c".
    if (drive_root('C', c_root) && path.substr(0, c_root.size()) == c_root &&
        (path.size() == c_root.size() || path[c_root.size()] == '/')) {
      out = "C:";
      path.remove_prefix(c_root.size());
      if (path.empty()) out += '\\';
    } else {
      out = "Z:";
    }
  }
  for (char c : path) out += c == '/' ? '\\' : c;
  return out;
}

}  // namespace win32

extern "C" {

// A null name gives the executable. A name is compared case-insensitively with each file name, and
// no extension is added to it.
HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  ModuleSearch search = find_module(nullptr, name);
  if (!search.found) SetLastError(ERROR_MOD_NOT_FOUND);
  return search.found;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  // A null wide name asks for the executable, as in the A form.
  if (!name) return GetModuleHandleA(nullptr);
  return GetModuleHandleA(win32::utf16_to_utf8(win32::wide_view(name)).c_str());
}

BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? module_of_address(name) : GetModuleHandleA(name);
  if (!*module) SetLastError(ERROR_MOD_NOT_FOUND);
  return *module ? TRUE : FALSE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) { return module_file_name(module, out, size); }
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size) {
  return module_file_name(module, out, size);
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return find_resource(module, name, type); }
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return find_resource(module, name, type); }

// The module is ignored. The data handle is the resource handle itself.
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID WINAPI LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  // Returns a pointer into the module's embedded bytes.
  return const_cast<unsigned char*>(entry(reinterpret_cast<HRSRC>(data))->begin);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The size in bytes, from the entry's end and begin pointers.
  return static_cast<DWORD>(entry(resource)->end - entry(resource)->begin);
}

// Releases nothing and always returns FALSE.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

BOOL WINAPI EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA callback, LONG_PTR param) {
  return enum_resource_names(module, type, callback, param, [](const char* name) {
    // "#10" is passed back as MAKEINTRESOURCEA(10), so integer names reach the callback as
    // integers. Text names are passed as the table's own upper-case strings.
    return name[0] == '#' ? MAKEINTRESOURCEA(std::atoi(name + 1)) : const_cast<LPSTR>(name);
  });
}

BOOL WINAPI EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param) {
  // The buffer is reused for each name, so a text name's pointer stays valid only until the next
  // name is made or the call returns.
  std::u16string wide;
  return enum_resource_names(module, type, callback, param, [&wide](const char* name) {
    wide = win32::utf8_to_utf16(name);
    return name[0] == '#' ? MAKEINTRESOURCEW(std::atoi(name + 1)) : wide.data();
  });
}

}  // extern "C"
