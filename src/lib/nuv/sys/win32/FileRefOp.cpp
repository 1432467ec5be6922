/*
 * Carries out file system operations on FileRefs through Win32 calls: listing folders, making,
 * moving, copying and deleting items, and walking to children and parents. Each result is a fresh
 * FileRef built by FileRefFactory::from_utf8_path, which reads the item again from disk. Failures
 * are logged and then either thrown as std::runtime_error or returned as an empty pointer. mkdir
 * and the move-or-copy helper also leave the system error set, so the caller can read why. rm_rec
 * depends on ls_rec listing each folder before its contents.
 */
#include "nuv/sys/FileRefOp.h"

#include <windows.h>

#include <stdexcept>

#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/FilesystemSpec.h"
#include "nuv/sys/win32/FileRefImpl.h"
#include "nuv/txt/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys::FileRefOp {

namespace {

unsigned last_error() { return static_cast<unsigned>(GetLastError()); }

// A path whose attributes cannot be read counts as no link.
bool is_link(const FileRef& ref) {
  const DWORD attributes = GetFileAttributesW(ref.get_impl().wpath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Lists one folder, and with `descend` the folders below it at once (never
// through a link); answers false after a failure that was logged.
void list(std::list<FileRef>& items, const FileRef& dir, bool descend) {
  if (!dir.is_dir()) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "FileRefOp::ls_rec(): Path \"%1%\" is not a directory.",
                  dir.get_impl().path.c_str());
    throw std::runtime_error("nuv::sys::FileRefOp::ls_rec(): Not a directory.");
  }
  // get_path refreshes the folder's descriptor and throws if the folder is gone.
  const std::string path = dir.get_path();
  std::u16string pattern;
  if (txt::conv_utf8_to_utf16(pattern, (path + "/*").c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "FileRefOp::ls_rec(): UTF-16 conversion error.");
    throw std::runtime_error("nuv::sys::FileRefOp::ls_rec(): UTF-16 conversion error.");
  }
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  // A folder whose search cannot start adds nothing and raises nothing.
  if (find == INVALID_HANDLE_VALUE) return;
  bool failed = false;
  std::string failure;
  for (;;) {
    const std::u16string name(data.cFileName);
    const bool is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Only the "." and ".." entries that are folders are skipped.
    if (!(is_dir && (name == u"." || name == u".."))) {
      std::string utf8_name;
      if (txt::conv_utf16_to_utf8(utf8_name, name.c_str()) != 0) {
        util::log_fmt(2, NUV_LOG_SRC, __LINE__, "FileRefOp::ls_rec(): UTF-16 conversion error.");
        failed = true;
        break;
      }
      // Each entry is looked up again, so one deleted since the search found it yields an empty
      // pointer and is skipped.
      FileRefSPtr item = FileRefFactory::from_utf8_path(path + "\\" + utf8_name);
      if (item) {
        // A folder is added before its own contents, so a full listing has every parent ahead of
        // its children.
        items.push_back(*item);
        const bool through_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // Reparse points are listed but never entered, so a link cannot lead the walk out of the
        // tree or round a loop.
        if (descend && item->is_dir() && !through_link) {
          try {
            list(items, *item, true);
          } catch (...) {
            // The search handle is closed before the inner failure passes on.
            FindClose(find);
            throw;
          }
        }
      }
    }
    // ERROR_NO_MORE_FILES is the normal end. Any other error marks the walk as failed, and it
    // throws once the handle is closed.
    if (!FindNextFileW(find, &data)) {
      if (GetLastError() != ERROR_NO_MORE_FILES) {
        util::log_fmt(2, NUV_LOG_SRC, __LINE__, "FileRefOp::ls_rec(): Cannot continue reading directory \"%1%\".",
                      path.c_str());
        failed = true;
      }
      break;
    }
  }
  if (!FindClose(find)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "FileRefOp::ls_rec(): Cannot close file handle \"%1%\".", path.c_str());
    throw std::runtime_error("nuv::sys::FileRefOp::ls_rec(): Cannot close handle.");
  }
  // The failure is thrown only after FindClose, so the handle is released either way; items found
  // so far stay in the list.
  if (failed) throw std::runtime_error("nuv::sys::FileRefOp::ls_rec(): Failed.");
}

FileRefSPtr move_or_copy(const FileRef& source, const FileRef& dest_dir, const std::string& name, bool move) {
  std::u16string wide_name;
  if (txt::conv_utf8_to_utf16(wide_name, name.c_str()) != 0) return FileRefSPtr();
  // Example: folder "C:\out" and name "a.txt" give the target "C:\out\a.txt".
  const std::u16string target = dest_dir.get_impl().wpath + u"\\" + wide_name;
  std::string target_utf8;
  // A conversion failure here returns an empty pointer with no log line.
  if (txt::conv_utf16_to_utf8(target_utf8, target.c_str()) != 0) return FileRefSPtr();
  const std::u16string& from = source.get_impl().wpath;
  // A move replaces an existing target and may copy across volumes. A copy also overwrites, since
  // its fail-if-exists flag is FALSE.
  const BOOL done = move ? MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
                         : CopyFileW(from.c_str(), target.c_str(), FALSE);
  if (!done) {
    const unsigned error = last_error();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  move ? "mv(): Failed to copy %1% to %2%. Returned Windows error code 0x%3lm8X%."
                       : "cp(): Failed to copy %1% to %2%. Returned Windows error code 0x%3lm8X%.",
                  source.get_impl().path.c_str(), target_utf8.c_str(), error);
    // The caller reads why (the log's own writing may have set another error).
    SetLastError(error);
    return FileRefSPtr();
  }
  return FileRefFactory::from_utf8_path(target_utf8);
}

}  // namespace

FileRefSPtr mkdir(const FileRef& parent, const std::string& name) {
  // The caller reads why from the system's error, as after a refused
  // CreateDirectoryW: a file at the parent's name is no folder to make one in.
  if (!parent.is_dir()) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir(): Path \"%1%\" is not a directory.", parent.get_impl().path.c_str());
    SetLastError(ERROR_DIRECTORY);
    throw std::runtime_error("nuv::sys::mkdir(): Not a directory.");
  }
  const std::string path = parent.get_impl().path + "\\" + name;
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, path.c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir(): UTF-8 conversion error.");
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    throw std::runtime_error("nuv::sys::mkdir(): UTF-8 conversion error.");
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    const unsigned error = last_error();
    // An item already at that path is not an error: it is logged at level 4, and a ref to whatever
    // stands there is returned.
    if (error == ERROR_ALREADY_EXISTS) {
      util::log_fmt(4, NUV_LOG_SRC, __LINE__, "mkdir(): Path %1% already exists.", path.c_str());
    } else {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "mkdir(): Failed to create directory \"%1%\". Returned Windows error code 0x%2lm8X%.",
                    path.c_str(), error);
      SetLastError(error);
      throw std::runtime_error("nuv::sys::FileRefOp::mkdir(): Failed to create directory.");
    }
  }
  // The result is empty if the new folder cannot be read back.
  return FileRefFactory::from_utf8_path(path);
}

// get_path throws if dir itself no longer exists; a missing child gives an empty pointer.
FileRefSPtr get_child(const FileRef& dir, const std::string& name) {
  return FileRefFactory::from_utf8_path(dir.get_path() + "\\" + name);
}

FileRefSPtr get_parent(const FileRefSPtr& ref) {
  if (!ref) return FileRefSPtr();
  std::string path = ref->get_path();
  // Example: "C:\a\b" is cut to "C:\a", and "C:\a" to "C:". When no separator is left, as in "C:",
  // the path stays whole and the parent is the item itself.
  const int last = find_last_separator(path);
  if (last >= 0) path.resize(static_cast<size_t>(last));
  return FileRefFactory::from_utf8_path(path);
}

// A levels value of 1 or less gives the parent, and the walk stops early at the first empty
// pointer. Example: levels 3 on "C:\a\b\c" gives "C:".
FileRefSPtr get_ancestor(const FileRefSPtr& ref, int levels) {
  FileRefSPtr current = get_parent(ref);
  for (int i = 1; i < levels && current; ++i) current = get_parent(current);
  return current;
}

void rm(const FileRef& ref) {
  const FileRefImpl& impl = ref.get_impl();
  // The call is chosen by the cached descriptor, and RemoveDirectoryW only removes an empty
  // folder.
  const bool dir = ref.is_dir();
  if (!(dir ? RemoveDirectoryW(impl.wpath.c_str()) : DeleteFileW(impl.wpath.c_str()))) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "rm(): Failed to delete %3% \"%1%\". Returned Windows error code 0x%2lm8X%.",
                  impl.path.c_str(), last_error(), dir ? "directory" : "file");
    throw std::runtime_error("nuv::sys::FileRefOp::rm(): Failed to delete file or directory.");
  }
}

void rm_rec(const FileRef& ref) {
  // A link given as the tree goes alone: what it points to is another tree.
  if (ref.is_dir() && !is_link(ref)) {
    std::list<FileRef> items;
    ls_rec(items, ref);
    // Reverse order deletes children before their folder: the listing [A, A\x, B] is removed as B,
    // A\x, A, so each folder is empty when its turn comes. The first failure throws and stops the
    // rest.
    for (auto it = items.rbegin(); it != items.rend(); ++it) rm(*it);
  }
  rm(ref);
}

FileRefSPtr mv(const FileRef& source, const FileRef& dest_dir, const std::string& name) {
  return move_or_copy(source, dest_dir, name, true);
}

FileRefSPtr cp(const FileRef& source, const FileRef& dest_dir, const std::string& name) {
  return move_or_copy(source, dest_dir, name, false);
}

void ls(std::list<FileRef>& items, const FileRef& dir) {
  // The list is cleared first, so it holds only this call's entries; after a throw it holds what
  // was found before it.
  items.clear();
  list(items, dir, false);
}

void ls_rec(std::list<FileRef>& items, const FileRef& dir) {
  items.clear();
  list(items, dir, true);
}

}  // namespace nuv::sys::FileRefOp
