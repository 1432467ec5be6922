/*
 * Keeps the record behind each FileRef: its absolute UTF-8 path, the UTF-16 form passed to Win32,
 * and a shared FileDescriptor read from the file system. init_data_path must run before
 * update_info, which opens the item by wpath. A FileRef owns one record and deep-copies it through
 * clone on copy and assignment; its flags and name come from the cached descriptor. Equality and
 * order compare paths code point by code point after upper-casing, so they ignore case and never
 * touch the disk.
 */
#include "nuv/sys/win32/FileRefImpl.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "nuv/sys/FileRef.h"
#include "nuv/sys/UtcTime.h"
#include "nuv/txt/fnc.h"
#include "nuv/txt/unicode/CharData.h"
#include "nuv/txt/utf8/Codec8.h"
#include "nuv/util/FileOp.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

int FileRefImpl::make_absolute(std::string& path) {
  // GetFullPathNameW would turn "C:" into that drive's current folder, so the bare drive is
  // returned untouched.
  if (!path.empty() && path.back() == ':') return 0;  // a bare drive
  std::u16string wide;
  int result = txt::conv_utf8_to_utf16(wide, path.c_str());
  if (result != 0) return result;
  // A path of 32768 or more UTF-16 units is refused with -2978, and so is a call that fails and
  // answers 0.
  constexpr DWORD kBuffer = 0x8000;
  std::vector<WCHAR> buffer(kBuffer);
  const DWORD length = GetFullPathNameW(wide.c_str(), kBuffer, buffer.data(), nullptr);
  if (length == 0 || length >= kBuffer) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "make_absolute(): invalid path %1%", path.c_str());
    return -2978;
  }
  std::string absolute;
  result = txt::conv_utf16_to_utf8(absolute, buffer.data());
  if (result != 0) return result;
  // The caller's path changes only after every step has succeeded.
  path = absolute;
  return 0;
}

// Example: "C:\data\" loses its separator and becomes "C:\data" before make_absolute. "C:\"
// becomes "C:" and is kept as a bare drive. A path of nothing but separators ends up empty and
// throws.
void FileRefImpl::init_data_path(const std::string& given) {
  std::string absolute = given;
  while (!absolute.empty() && (absolute.back() == '/' || absolute.back() == '\\')) absolute.pop_back();
  if (absolute.empty() || make_absolute(absolute) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "init_data_path(): Invalid path.");
    throw std::runtime_error("nuv::sys::FileRefImpl::init_data_path(): Invalid path.");
  }
  // The full path of a folder given with a separator keeps it: drop it again.
  while (absolute.size() > 1 && (absolute.back() == '/' || absolute.back() == '\\') &&
         absolute[absolute.size() - 2] != ':')
    absolute.pop_back();
  // Example: "C:\" of three characters loses its last separator and becomes "C:".
  if (absolute.size() == 3 && absolute[1] == ':') absolute.pop_back();  // "C:\" is "C:"
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, absolute.c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "init_data_path(): Invalid path format.");
    throw std::runtime_error("nuv::sys::FileRefImpl::init_data_path(): Invalid path format.");
  }
  // The members change only here at the end, so a throw above leaves the record as it was.
  path = absolute;
  wpath = wide;
}

void FileRefImpl::update_info() {
  // Access 0 asks only for attributes, FILE_FLAG_BACKUP_SEMANTICS lets the call open folders as
  // well as files, and full sharing keeps it from clashing with other openers.
  HANDLE handle = CreateFileW(wpath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "update_info(): Inexistent path. Error 0x%1rm8w0X%",
                  static_cast<unsigned>(GetLastError()));
    throw std::runtime_error("nuv::sys::FileRefImpl::update_info(): Inexistent path.");
  }
  BY_HANDLE_FILE_INFORMATION data;
  const BOOL ok = GetFileInformationByHandle(handle, &data);
  // The handle is closed before the check, so it is not leaked when the next step throws.
  CloseHandle(handle);
  if (!ok) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "update_info(): Inexistent path. Cannot retrieve path information.");
    throw std::runtime_error("nuv::sys::FileRefImpl::update_info(): Cannot retrieve path information.");
  }
  const bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  int flags = 0;
  if (dir) flags |= util::FileDescriptor::Flag_DIR;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) flags |= util::FileDescriptor::Flag_READ_ONLY;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) flags |= util::FileDescriptor::Flag_HIDDEN;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) flags |= util::FileDescriptor::Flag_SYSTEM;
  UtcTime created, written;
  created.set_from_filetime(data.ftCreationTime);
  written.set_from_filetime(data.ftLastWriteTime);
  std::string folder, name;
  util::FileOp::split_dir_and_name(folder, name, path);
  // The size is 0 for a folder. Each call puts a new descriptor in info, so refs that held the old
  // one keep it unchanged.
  info = mem::SharedPtr<util::FileDescriptor>(new util::FileDescriptor(
      name, created, written, dir ? 0 : data.nFileSizeLow, dir ? 0 : data.nFileSizeHigh, flags));
}

// The descriptor is copied, not shared, so updating the clone leaves the original's description
// alone. On a failure the partial copy is freed and the exception passes on.
FileRefImpl* FileRefImpl::clone() const {
  std::unique_ptr<FileRefImpl> copy;
  try {
    copy.reset(new FileRefImpl);
    copy->path = path;
    copy->wpath = wpath;
    if (info) copy->info = mem::SharedPtr<util::FileDescriptor>(new util::FileDescriptor(*info));
  } catch (...) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "clone(): Exception.");
    throw;
  }
  return copy.release();
}

namespace {

// The next code point of a path mapped to upper case, 0 at its end. A byte
// that does not decode stands for itself.
int next_upper(const char*& p) {
  if (*p == '\0') return 0;
  int c = 0, length = 1;
  if (txt::utf8::Codec8::decode_char(c, p, length) != 0) {
    c = static_cast<unsigned char>(*p);
    length = 1;
  }
  p += length;
  return static_cast<int>(txt::unicode::CharData::to_upper(c));
}

// <0, 0 or >0 as the first path compares with the second.
int compare_paths(const std::string& a, const std::string& b) {
  const char* p = a.c_str();
  const char* q = b.c_str();
  for (;;) {
    const int x = next_upper(p), y = next_upper(q);
    // Example: "C:\a" against "c:\B" meets 'A' < 'B' and gives -1. A path that is a prefix of
    // another reaches its terminator first (0 against a larger code point), so it sorts first.
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

}  // namespace

FileRef::FileRef(FileRefImpl* impl) : _impl_aptr(impl) {}

// A copy gets its own record through clone and never shares the original's.
FileRef::FileRef(const FileRef& other) : _impl_aptr(other._impl_aptr->clone()) {}

FileRef& FileRef::operator=(const FileRef& other) {
  // clone runs before reset, so a throw leaves this object unchanged; the self check skips a
  // needless clone.
  if (this != &other) _impl_aptr.reset(other._impl_aptr->clone());
  return *this;
}

FileRef::~FileRef() = default;

// These answer from the descriptor cached by the last update_info, not from the disk.
bool FileRef::is_dir() const { return _impl_aptr->info->is_dir(); }
bool FileRef::is_read_only() const { return _impl_aptr->info->is_read_only(); }
bool FileRef::is_hidden() const { return _impl_aptr->info->is_hidden(); }
const util::FileDescriptor& FileRef::get_descriptor() const { return *_impl_aptr->info; }
std::string FileRef::get_name() const { return _impl_aptr->info->get_name(); }

void FileRef::update_info() const { _impl_aptr->update_info(); }

// Refreshes the descriptor first, so it throws std::runtime_error once the item is gone.
std::string FileRef::get_path() const {
  _impl_aptr->update_info();
  return _impl_aptr->path;
}

// Stores the raw UTF-8 path bytes with no terminator; FileRefFactory::load reads them back.
void FileRef::save(std::vector<unsigned char>& data) const {
  data.assign(_impl_aptr->path.begin(), _impl_aptr->path.end());
}

// Compares the stored paths only, ignoring case; the descriptors are not looked at.
bool FileRef::operator==(const FileRef& other) const {
  return compare_paths(_impl_aptr->path, other._impl_aptr->path) == 0;
}

bool FileRef::operator<(const FileRef& other) const {
  return compare_paths(_impl_aptr->path, other._impl_aptr->path) < 0;
}

}  // namespace nuv::sys
