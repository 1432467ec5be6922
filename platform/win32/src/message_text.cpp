// The system's texts for Windows error codes, worded for this stand-in.
#include <cstdio>
#include <cstring>

#include "stand_in.h"

namespace {

// One table row: a Windows error code and the text FormatMessageA hands out for it, stored without
// the line break that the lookup appends.
struct ErrorText {
  DWORD code;
  const char* text;
};

// The lookup scans every row and keeps the last match. Row order would matter only if a code were
// listed twice, in which case the later text wins. A code absent from the table has no text at
// all.
constexpr ErrorText kTexts[] = {
    {ERROR_SUCCESS, "The operation succeeded."},
    {ERROR_INVALID_FUNCTION, "The function is not valid here."},
    {ERROR_FILE_NOT_FOUND, "The file was not found."},
    {ERROR_PATH_NOT_FOUND, "The path was not found."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access was denied."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this operation."},
    {ERROR_INVALID_DATA, "The data is not valid."},
    {ERROR_OUTOFMEMORY, "Memory ran out."},
    {ERROR_SHARING_VIOLATION, "Another process is using the file."},
    {ERROR_HANDLE_EOF, "The end of the file was reached."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file already exists."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_DISK_FULL, "The disk is full."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not available on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer given is too small."},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is not valid."},
    {ERROR_MOD_NOT_FOUND, "The module was not found."},
    {ERROR_PROC_NOT_FOUND, "The procedure was not found."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_ALREADY_EXISTS, "The file cannot be created because it already exists."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "There are no more items."},
    {ERROR_OPERATION_ABORTED, "The operation was aborted."},
    {ERROR_INVALID_FLAGS, "The flags are not valid."},
    {ERROR_NO_UNICODE_TRANSLATION, "The text has characters that cannot be translated."},
    {ERROR_INVALID_WINDOW_HANDLE, "The window handle is not valid."},
    {ERROR_INVALID_MENU_HANDLE, "The menu handle is not valid."},
    {ERROR_INVALID_CURSOR_HANDLE, "The cursor handle is not valid."},
    {ERROR_CANNOT_FIND_WND_CLASS, "The window class was not found."},
    {ERROR_CLASS_ALREADY_EXISTS, "The window class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "The window class does not exist."},
    {ERROR_CLASS_HAS_WINDOWS, "The window class still has windows."},
    {ERROR_INVALID_INDEX, "The index is not valid."},
    {ERROR_INVALID_THREAD_ID, "The thread identifier is not valid."},
    {ERROR_TIMEOUT, "The wait timed out."},
    // What a file operation can meet on Linux (errno as error_from_errno maps it).
    {ERROR_NOT_SAME_DEVICE, "The item cannot be moved to a different disk."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The disk is read-only: nothing can be written on it."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_LOCK_VIOLATION, "Another process has locked a part of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_TOO_MANY_NAMES,
     "Every private name tried beside the item was taken by something else: nothing could be made there."},
    {ERROR_FILE_INVALID,
     "Another file was put where the install's copy was being put in place: the install puts in place only the "
     "file it wrote."},
    {ERROR_CANNOT_MAKE, "The file cannot be put in place: no trash on its disk can keep the old one."},
    {ERROR_BROKEN_PIPE, "The other end of the pipe was closed."},
    {ERROR_NEGATIVE_SEEK, "The position asked for is before the start of the file."},
    {ERROR_PATH_BUSY,
     "Another folder was put where the install was making its own, and the install puts nothing into a folder "
     "it did not make there."},
    {ERROR_BAD_PATHNAME, "The path is not valid."},
    {ERROR_BUSY, "The item is in use."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or path is too long."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_DIRECTORY, "Something that is not a folder stands where a folder is needed."},
    {ERROR_NOT_OWNER, "The caller does not own it."},
    {ERROR_STOPPED_ON_SYMLINK,
     "A link stands where the install needs a folder or a file of its own; links below the chosen folder are not "
     "followed."},
    {ERROR_NOACCESS, "The memory given cannot be accessed."},
    {ERROR_CANTOPEN, "The item cannot be opened."},
    {ERROR_CANTREAD, "The item cannot be read."},
    {ERROR_CANTWRITE, "The item cannot be written."},
    {ERROR_ENVVAR_NOT_FOUND, "The environment variable was not found."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name cannot be resolved: it leads through too many links."},
};

}  // namespace

extern "C" {

// Serves only system-table lookups into the caller's own buffer. The source, language and argument
// parameters are unnamed and never read, so every language gets the same English text and no
// inserts are filled in. Returns the characters written, not counting the terminating zero, or 0
// with the last error set.
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD code, DWORD, LPSTR buffer, DWORD size, void*) {
  // Only the system table, copied into the caller's buffer.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER)) ||
      !buffer || size == 0) {
    // Each of these fails here, before the table is searched: a missing FROM_SYSTEM flag, a
    // request to format from a string, a request to allocate the buffer, a null buffer or a zero
    // size. Other flags are accepted and have no effect.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = nullptr;
  for (const ErrorText& entry : kTexts)
    if (entry.code == code) text = entry.text;
  if (!text) {
    // An unlisted code fails with ERROR_MR_MID_NOT_FOUND and leaves the buffer untouched.
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // The system's texts end with a line break, as callers expect.
  std::string line = std::string(text) + "\r\n";
  // size counts characters including the terminating zero. Example: "The disk is full." is 17
  // characters, 19 with "\r\n", so size must be at least 20; a size of 19 fails here.
  if (line.size() + 1 > size) {
    // A buffer that is too small receives nothing at all, not a cut-off text.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The copy takes the terminating zero too, which the size check above made room for.
  std::memcpy(buffer, line.c_str(), line.size() + 1);
  // For the disk-full text this returns 19, the length without the zero.
  return static_cast<DWORD>(line.size());
}

}  // extern "C"
