/*
 * Builds FileRef objects from UTF-8 paths, file URLs, saved bytes and the platform's known
 * folders. Every route ends in from_utf8_path. It checks that the item exists, sets up a
 * FileRefImpl with its absolute path and description, and hands it to a new FileRef held by a
 * shared pointer; a failure there comes back as an empty pointer. The working, temporary and
 * application folders are read through read_system_path, which grows its buffer to the size the
 * system asks for. It throws std::runtime_error if the read or the UTF-8 conversion fails, so
 * those three getters can throw.
 */
#include "nuv/sys/FileRefFactory.h"

#include <windows.h>
#include <shlwapi.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "nuv/sys/File.h"
#include "nuv/sys/win32/FileRefImpl.h"
#include "nuv/sys/win32/fnc_win32.h"
#include "nuv/txt/fnc.h"
#include "nuv/util/log_fmt.h"
#include "nuv/util/log_text.h"

namespace nuv::sys::FileRefFactory {

namespace {

constexpr int kCsidlPersonal = 0x05;
constexpr int kCsidlDesktop = 0x10;
constexpr int kCsidlFonts = 0x14;
constexpr int kCsidlLocalAppData = 0x1C;
constexpr int kCsidlCommonAppData = 0x23;
constexpr int kCsidlWindows = 0x24;
constexpr int kCsidlProgramFiles = 0x26;

// A path read into a buffer that grows to the length the call asks for.
// `call` answers the length written, or the size needed with its
// terminator, or 0 on failure.
template <class Call>
std::string read_system_path(Call call, const char* failure_log, const char* failure_throw,
                             const char* convert_log, const char* convert_throw) {
  // The buffer starts at 261 WCHARs. Example: a working folder of 299 characters first answers 300
  // (its size with terminator), the buffer grows to 301, and the second call answers 299, which
  // ends the loop.
  std::vector<WCHAR> buffer(261);
  DWORD length = call(static_cast<DWORD>(buffer.size()), buffer.data());
  // The loop repeats for as long as the answer does not fit, because the path may change between
  // calls; a failure answers 0 and leaves the loop at once.
  while (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = call(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, failure_log, static_cast<unsigned>(GetLastError()));
    throw std::runtime_error(failure_throw);
  }
  // The terminator goes at the reported length, so the conversion sees only what the call wrote.
  buffer[length] = 0;
  std::string path;
  if (txt::conv_utf16_to_utf8(path, buffer.data()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, convert_log);
    throw std::runtime_error(convert_throw);
  }
  return path;
}

}  // namespace

// Returns an empty pointer for a path that names neither a file nor a folder. It does the same for
// any exception while building, which is logged with the path.
FileRefSPtr from_utf8_path(const std::string& path) {
  if (!File::exist(path.c_str(), File::Kind_FILE | File::Kind_DIR)) return FileRefSPtr();
  // Each object stays owned by a unique_ptr until its next owner holds it: impl until the FileRef
  // takes it, and the FileRef until `shared` is built. A throw before a hand-off therefore frees
  // it.
  std::unique_ptr<FileRefImpl> impl;
  try {
    impl.reset(new FileRefImpl);
    impl->init_data_path(path);
    impl->update_info();
    std::unique_ptr<FileRef> ref(new FileRef(impl.release()));
    FileRefSPtr shared(ref.get());
    ref.release();
    return shared;
  } catch (...) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "from_utf8_path(): exception with path \"%1%\"", path.c_str());
    return FileRefSPtr();
  }
}

// Only URLs that PathCreateFromUrlW turns into a path of at most MAX_PATH characters are accepted;
// if that call fails, an empty pointer comes back with no log entry.
FileRefSPtr from_file_url(const std::string& url) {
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, url.c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "from_file_url(): invalid UTF-8 string.");
    return FileRefSPtr();
  }
  WCHAR buffer[MAX_PATH];
  DWORD length = MAX_PATH;
  if (PathCreateFromUrlW(wide.c_str(), buffer, &length, 0) != S_OK) return FileRefSPtr();
  std::string path;
  if (txt::conv_utf16_to_utf8(path, buffer) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "from_file_url(): invalid UTF-8 path.");
    return FileRefSPtr();
  }
  return from_utf8_path(path);
}

// Reads the bytes written by FileRef::save as a UTF-8 path. An item no longer there gives an empty
// pointer and a log line with a printable excerpt of the bytes, cut to fit 1024 chars.
FileRefSPtr load(const std::vector<unsigned char>& data) {
  const std::string path(data.begin(), data.end());
  FileRefSPtr ref = from_utf8_path(path);
  if (!ref) {
    char printable[1024];
    util::make_printable_excerpt(printable, sizeof printable, path.data(), static_cast<int>(path.size()));
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "load(): data is not a valid path - \"%1%\"", printable);
  }
  return ref;
}

FileRefSPtr from_csidl(int csidl) { return from_utf8_path(FileRefFactory_get_csidl_path(csidl)); }

// An unknown kind gives an empty pointer.
FileRefSPtr get_dir(int kind) {
  switch (kind) {
    case DirKind_SYSTEM: return get_system_dir();
    case DirKind_WORKING: return get_working_dir();
    case DirKind_CUR_APPLICATION: return get_cur_application();
    case DirKind_USER_DOCUMENTS: return get_user_documents();
    case DirKind_USER_DESKTOP: return get_user_desktop();
    case DirKind_USER_APP_DATA: return get_user_app_data();
    case DirKind_USER_PREFS: return get_user_prefs();
    case DirKind_SYSTEM_TEMP: return get_system_temp();
    case DirKind_FONTS: return get_fonts_dir();
    case DirKind_SHARED_APP_DATA: return get_shared_app_data();
    default: return FileRefSPtr();
  }
}

FileRefSPtr get_system_dir() { return from_csidl(kCsidlWindows); }
FileRefSPtr get_user_documents() { return from_csidl(kCsidlPersonal); }
FileRefSPtr get_user_desktop() { return from_csidl(kCsidlDesktop); }
FileRefSPtr get_user_app_data() { return from_csidl(kCsidlLocalAppData); }
// User prefs share the local app-data folder with get_user_app_data. The shared prefs, shared data
// and shared app-data getters below all use the common app-data folder.
FileRefSPtr get_user_prefs() { return from_csidl(kCsidlLocalAppData); }
FileRefSPtr get_fonts_dir() { return from_csidl(kCsidlFonts); }
FileRefSPtr get_shared_app_data() { return from_csidl(kCsidlCommonAppData); }
FileRefSPtr get_program_files() { return from_csidl(kCsidlProgramFiles); }
FileRefSPtr get_shared_prefs() { return from_csidl(kCsidlCommonAppData); }
FileRefSPtr get_shared_data() { return from_csidl(kCsidlCommonAppData); }

// The temp folder here is "Temp" under the Windows folder, not the temporary path that
// get_temporary reads from the system.
FileRefSPtr get_system_temp() { return from_utf8_path(FileRefFactory_get_csidl_path(kCsidlWindows) + "/Temp"); }

// Exceptions from read_system_path are raised before from_utf8_path runs, so they reach the caller
// instead of turning into an empty pointer.
FileRefSPtr get_working_dir() {
  return from_utf8_path(read_system_path(
      [](DWORD size, WCHAR* buffer) { return GetCurrentDirectoryW(size, buffer); },
      "get_working_dir(): Cannot retrieve current working directory. Returned Windows error code 0x%1rm8w0X%.",
      "nuv::sys::FileRefFactory::get_working_dir(): Cannot retrieve current working directory.",
      "get_working_dir(): Cannot convert path to UTF-8.",
      "nuv::sys::FileRefFactory::get_working_dir(): Cannot convert path to UTF-8."));
}

FileRefSPtr get_temporary() {
  return from_utf8_path(read_system_path(
      [](DWORD size, WCHAR* buffer) { return GetTempPathW(size, buffer); },
      "get_temporary(): Cannot retrieve temporary directory. Returned Windows error code 0x%1rm8w0X%.",
      "nuv::sys::FileRefFactory::get_temporary(): Cannot retrieve current working directory.",
      "get_temporary(): Cannot convert path to UTF-8.",
      "nuv::sys::FileRefFactory::get_temporary(): Cannot convert path to UTF-8."));
}

FileRefSPtr get_cur_application() {
  // The module's file name fills the whole buffer when it is cut: then ask
  // again with twice the room.
  auto call = [](DWORD size, WCHAR* buffer) -> DWORD {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    // Example: a 300-character name in the first 261-slot buffer is cut to 261 and the lambda
    // answers 522. The buffer then grows to 523 and the next call fits.
    if (length == size && GetLastError() == ERROR_INSUFFICIENT_BUFFER) return size * 2;
    return length;
  };
  return from_utf8_path(read_system_path(
      call,
      "get_cur_application(): Cannot retrieve current application path. Returned Windows error code 0x%1rm8w0X%.",
      "nuv::sys::FileRefFactory::get_cur_application(): Cannot retrieve current working directory.",
      "get_cur_application(): Cannot convert path to UTF-8.",
      "nuv::sys::FileRefFactory::get_cur_application(): Cannot convert path to UTF-8."));
}

}  // namespace nuv::sys::FileRefFactory
