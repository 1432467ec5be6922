/*
 * Win32 file access for File. A Record holds the UTF-8 path, the handle and the stored flags; each
 * call works on that handle, logs failures with the Windows error and answers an error code
 * instead of throwing. open maps the flags to CreateFileW's access, sharing and creation modes;
 * read, write, get_pos, seek and truncate all move the handle's one file pointer, so truncate
 * saves it first. The date calls share one pair of helpers picked by a DateKind constant, and the
 * static exist throws on a path that is not valid UTF-8 or is empty.
 */
#include "nuv/sys/File.h"

#include <windows.h>

#include <stdexcept>

#include "nuv/sys/FileRef.h"
#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/UtcTime.h"
#include "nuv/txt/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

// handle is INVALID_HANDLE_VALUE while closed, which is what is_open tests; path keeps the UTF-8
// text for log lines and get_fileref; flags are those open stored, with Flag_READ added for
// writing.
struct File::Record {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  int flags = 0;
};

namespace {

unsigned last_error() { return static_cast<unsigned>(GetLastError()); }

// A 32-bit call answering 0xFFFFFFFF failed when the last error says so.
bool failed_low_half(DWORD low) { return low == 0xFFFFFFFF && GetLastError() != NO_ERROR; }

// Example: high 1 and low 0x10 give 0x100000010, that is 4294967312.
int64_t join(DWORD high, DWORD low) { return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low); }

}  // namespace

File::File() : _record_aptr(new Record) {}

File::~File() {
  // A close error met here is logged and otherwise dropped.
  if (is_open()) close();
}

int File::make_flags(bool read, bool write, bool create, bool erase) {
  return (read ? Flag_READ : 0) | (write ? Flag_WRITE : 0) | (create ? Flag_CREATE : 0) | (erase ? Flag_ERASE : 0);
}

bool File::is_open() const { return _record_aptr->handle != INVALID_HANDLE_VALUE; }

int File::get_flags() const { return _record_aptr->flags; }

int File::open(const char* path, int flags) {
  Record& r = *_record_aptr;
  if (!path) path = "";
  bool refused = false;
  DWORD access = 0, share = 0, creation = OPEN_EXISTING;
  // Writing implies reading: the handle gets both rights, Flag_READ is added, and others may read
  // but not write meanwhile. Creation takes the first flag set in the order exclusive, erase,
  // create: Flag_WRITE|Flag_CREATE|Flag_ERASE gives CREATE_ALWAYS, which empties an existing file.
  if (flags & Flag_WRITE) {
    access = GENERIC_READ | GENERIC_WRITE;
    share = FILE_SHARE_READ;
    flags |= Flag_READ;
    creation = (flags & Flag_EXCLUSIVE) ? CREATE_NEW
               : (flags & Flag_ERASE)   ? CREATE_ALWAYS
               : (flags & Flag_CREATE)  ? OPEN_ALWAYS
                                        : OPEN_EXISTING;
  } else if (flags & Flag_READ) {
    access = GENERIC_READ;
    // A read-only handle lets others both read and write the file.
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (flags & (Flag_CREATE | Flag_ERASE | Flag_EXCLUSIVE)) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "open(): We forbid opening a file with create or erase flags without write flag. Path: \"%1%\"",
                    path);
      refused = true;
    }
  } else {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "open(): Cannot open with no read and no write permission. Path: \"%1%\"", path);
    refused = true;
  }
  // This test comes after the flag checks, so a refused flag set on an open file logs both
  // messages; either way the open handle is kept.
  if (is_open()) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "open(): already opened.");
    return Err_OPEN;
  }
  if (refused) return Err_OPEN;
  // flags and then path are stored before CreateFileW, so they describe the last attempt even when
  // it fails; a failed UTF-8 conversion returns its own code without a log line here.
  r.flags = flags;
  try {
    std::u16string wide;
    const int converted = txt::conv_utf8_to_utf16(wide, path);
    if (converted != 0) return converted;
    r.path = path;
    r.handle = CreateFileW(wide.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (r.handle == INVALID_HANDLE_VALUE) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "open(): Cannot open or create file \"%1%\" with flags %2r8w0b%b. Returned Windows error code "
                    "0x%3rm8w0X%.",
                    path, r.flags, last_error());
      return Err_OPEN;
    }
  } catch (...) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "open(): Exception while trying to open or create file \"%1%\" with flags %2rm8w0b%b.", path,
                  r.flags);
    return Err_EXCEPTION;
  }
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "open(): file \"%1%\" opened successfully with flags %2rm8w0b%b.", path,
                r.flags);
  return 0;
}

int File::close() {
  Record& r = *_record_aptr;
  try {
    if (!CloseHandle(r.handle)) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "close(): Cannot close file \"%1%\" with flags %2rm8w0b%b. Returned Windows error code "
                    "0x%3rm8w0X%.",
                    r.path.c_str(), r.flags, last_error());
      return Err_CLOSE;
    }
  } catch (...) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "close(): Exception.");
    return Err_EXCEPTION;
  }
  util::log_fmt(4, NUV_LOG_SRC, __LINE__, "close(): file \"%1%\" successfully closed.", r.path.c_str());
  // The handle is reset only after CloseHandle succeeds, so after a failed close is_open stays
  // true and the destructor tries again.
  r.handle = INVALID_HANDLE_VALUE;
  return 0;
}

int File::read(void* buffer, int count) {
  const Record& r = *_record_aptr;
  DWORD done = 0;
  // A negative count would be a huge one for the system.
  if (count < 0) SetLastError(ERROR_INVALID_PARAMETER);
  if (count < 0 || !ReadFile(r.handle, buffer, static_cast<DWORD>(count), &done, nullptr)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "read(): Cannot read file \"%1%\" with flags %2rm8w0b%b. Returned Windows error code 0x%3rm8w0X%.",
                  r.path.c_str(), r.flags, last_error());
    return Err_READ;
  }
  // ReadFile succeeds with fewer bytes at the end of the file; that is Err_READ_PAST_END here,
  // though the bytes read stay in buffer and the pointer has moved past them. A count of 0
  // succeeds.
  if (done < static_cast<DWORD>(count)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "read(): Attempt to read file \"%1%\" past its end. Requested %2% bytes.",
                  r.path.c_str(), count);
    return Err_READ_PAST_END;
  }
  return 0;
}

int File::write(const void* buffer, int count) {
  const Record& r = *_record_aptr;
  DWORD done = 0;
  if (count < 0) SetLastError(ERROR_INVALID_PARAMETER);
  if (count < 0 || !WriteFile(r.handle, buffer, static_cast<DWORD>(count), &done, nullptr)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "write(): Cannot write file \"%1%\" with flags %2rm8w0b%b. Returned Windows error code 0x%3rm8w0X%.",
                  r.path.c_str(), r.flags, last_error());
    return Err_WRITE;
  }
  // A short write is an error too, so success means all count bytes went out.
  if (done < static_cast<DWORD>(count)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "write(): function mysteriously reported less bytes written as requested for file \"%1%\": %2% vs "
                  "%3%.",
                  r.path.c_str(), static_cast<unsigned>(done), count);
    return Err_WRITE;
  }
  return 0;
}

int File::get_pos(int64_t& pos) {
  const Record& r = *_record_aptr;
  LONG high = 0;
  // Moving by 0 from FILE_CURRENT leaves the pointer where it was and reports it, split into low
  // and high halves.
  const DWORD low = SetFilePointer(r.handle, 0, &high, FILE_CURRENT);
  if (failed_low_half(low)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "get_pos(): Cannot get position for file \"%1%\" Returned Windows error code 0x%2rm8w0X%.",
                  r.path.c_str(), last_error());
    pos = 0;
    return Err_GET_POS;
  }
  pos = join(static_cast<DWORD>(high), low);
  return 0;
}

int File::seek(int64_t pos) {
  const Record& r = *_record_aptr;
  // The 64-bit position is split for SetFilePointer, 0x100000010 giving high 1 and low 0x10; the
  // call writes the upper half of the reached position back into high.
  LONG high = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  const DWORD low = SetFilePointer(r.handle, static_cast<LONG>(static_cast<DWORD>(pos)), &high, FILE_BEGIN);
  if (failed_low_half(low)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "seek(): Cannot seek to position %1% on file \"%2%\" Returned Windows error code 0x%3rm8w0X%.",
                  static_cast<long long>(pos), r.path.c_str(), last_error());
    return Err_SEEK;
  }
  const int64_t reached = join(static_cast<DWORD>(high), low);
  if (reached != pos) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "seek(): New file position (%1%) differs of the requested one (%2%) for file \"%3%\" ",
                  static_cast<long long>(reached), static_cast<long long>(pos), r.path.c_str());
    return Err_SEEK;
  }
  return 0;
}

int File::get_length(int64_t& length) {
  const Record& r = *_record_aptr;
  DWORD high = 0;
  // GetFileSize answers the low 32 bits and stores the upper ones in high; on failure length is
  // set to 0.
  const DWORD low = GetFileSize(r.handle, &high);
  if (failed_low_half(low)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "get_length(): Cannot get length of file \"%1%\" with flags %2rm8w0b%b. Returned Windows error code "
                  "0x%3rm8w0X%.",
                  r.path.c_str(), r.flags, last_error());
    length = 0;
    return Err_GET_LENGTH;
  }
  length = join(high, low);
  return 0;
}

int File::truncate(int64_t length) {
  const Record& r = *_record_aptr;
  int64_t pos = 0;
  // SetEndOfFile cuts or extends the file at the pointer, so the old position is saved and the
  // pointer moved to length first; when SetEndOfFile fails the saved position is restored and
  // Err_TRUNCATE returned whatever that seek gives.
  int result = get_pos(pos);
  if (result != 0) return result;
  result = seek(length);
  if (result != 0) return result;
  int64_t back = pos > length ? pos : length;
  bool cut = true;
  if (!SetEndOfFile(r.handle)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "truncate(): Cannot truncate file \"%1%\" with flags %2rm8w0b%b. Returned Windows error code "
                  "0x%3rm8w0X%.",
                  r.path.c_str(), r.flags, last_error());
    back = pos;
    cut = false;
  }
  result = seek(back);
  return cut ? result : Err_TRUNCATE;
}

int File::get_fileref(mem::SharedPtr<FileRef>& ref) {
  const Record& r = *_record_aptr;
  ref = FileRefFactory::from_utf8_path(r.path);
  if (!ref) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "get_fileref(): Error for file \"%1%\" with flags %2rm8w0b%b.",
                  r.path.c_str(), r.flags);
    return Err_GET_FILEREF;
  }
  return 0;
}

namespace {

// The two dates of a file, set and read the same way.
struct DateKind {
  // creation picks which slot of SetFileTime and GetFileTime receives the time; the two other
  // slots, last access among them, are passed null, so those dates are left alone.
  bool creation;
  const char* convert_text;
  const char* set_text;
  const char* get_text;
  int set_error;
  int get_error;
};

const DateKind kCreation{true, "set_creation_date(): Cannot convert date.",
                         "set_creation_date(): Cannot set date. Returned Windows error code 0x%1rm8w0X%.",
                         "get_creation_date(): Cannot set date. Returned Windows error code 0x%1rm8w0X%.",
                         File::Err_SET_CREATION_DATE, File::Err_GET_CREATION_DATE};
const DateKind kModification{false, "set_modification_date(): Cannot convert date.",
                             "set_modification_date(): Cannot set date. Returned Windows error code 0x%1rm8w0X%.",
                             "get_modification_date(): Cannot set date. Returned Windows error code 0x%1rm8w0X%.",
                             File::Err_SET_MODIFICATION_DATE, File::Err_GET_MODIFICATION_DATE};

int set_date(HANDLE handle, const UtcTime& date, const DateKind& kind) {
  // A time that is not set would read as "leave the date as it is".
  if (!date.is_valid()) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, kind.convert_text);
    return File::Err_DATE_CONVERSION;
  }
  FILETIME time;
  date.to_filetime(time);
  if (!SetFileTime(handle, kind.creation ? &time : nullptr, nullptr, kind.creation ? nullptr : &time)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, kind.set_text, last_error());
    return kind.set_error;
  }
  return 0;
}

int get_date(HANDLE handle, UtcTime& date, const DateKind& kind) {
  FILETIME time{};
  if (!GetFileTime(handle, kind.creation ? &time : nullptr, nullptr, kind.creation ? nullptr : &time)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, kind.get_text, last_error());
    return kind.get_error;
  }
  date.set_from_filetime(time);
  return 0;
}

}  // namespace

int File::set_creation_date(const UtcTime& date) { return set_date(_record_aptr->handle, date, kCreation); }
int File::set_modification_date(const UtcTime& date) { return set_date(_record_aptr->handle, date, kModification); }
int File::get_creation_date(UtcTime& date) { return get_date(_record_aptr->handle, date, kCreation); }
int File::get_modification_date(UtcTime& date) { return get_date(_record_aptr->handle, date, kModification); }

bool File::exist(const char* path, int mask) {
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, path ? path : "") != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "exist(): invalid UTF-8 path.");
    throw std::runtime_error("nuv::sys::File::exist(): Invalid UTF-8 path.");
  }
  while (!wide.empty() && (wide.back() == u'/' || wide.back() == u'\\')) wide.pop_back();
  if (wide.empty()) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "exist(): Empty path (after trailing slash removal).");
    throw std::runtime_error("nuv::sys::File::exist(): Empty path (after trailing slash removal).");
  }
  // No access right is asked, only existence; FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a
  // directory, and all share modes keep other open handles from blocking the test. Any open
  // failure, access denial included, answers false.
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool result = false;
  // True only when the kind found is in mask: a directory needs Kind_DIR, anything else Kind_FILE;
  // a failed information call answers false, and the handle is closed either way.
  if (GetFileInformationByHandle(handle, &info))
    result = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? (mask & Kind_DIR) != 0 : (mask & Kind_FILE) != 0;
  CloseHandle(handle);
  return result;
}

}  // namespace nuv::sys
