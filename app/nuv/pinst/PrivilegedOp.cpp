#include "PrivilegedOp.h"

#include <windows.h>
#include <aclapi.h>
#include <shellapi.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "nuv/sys/File.h"
#include "nuv/sys/FileRefFactory.h"
#include "nuv/sys/FileRefOp.h"
#include "nuv/sys/FilesystemSpec.h"
#include "nuv/txt/fnc.h"
#include "nuv/util/FileOp.h"
#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

class PrivilegedOpImpl {
 public:
  virtual ~PrivilegedOpImpl() = default;
};

PrivilegedOp::PrivilegedOp() = default;
PrivilegedOp::~PrivilegedOp() = default;

namespace {

// The path by name (util::FileOp::plain_path), simplified: 0 or the
// simplifier's code. What is reached is the item the path names, never one
// the system finds by climbing back out of a link or a missing folder.
int cleaned(std::string& out, const std::string& path) {
  out = util::FileOp::plain_path(path);
  return sys::FilesystemSpec::get_instance().simplify_path(out);
}

sys::FileRefSPtr ref_of(const std::string& path) {
  try {
    return sys::FileRefFactory::from_utf8_path(path);
  } catch (const std::exception&) {
    return sys::FileRefSPtr();
  }
}

// The folder and those missing above it, each through the system's
// CreateDirectoryW, which notes a folder as made only where it is certainly
// the one its call made; false with the system's error set (a path whose
// root the system cannot reach sets none of its own).
bool create_folder_chain(const std::string& folder) {
  SetLastError(ERROR_SUCCESS);
  bool made = false;
  try {
    made = !folder.empty() && util::FileOp::create_dir_and_enter(folder);
  } catch (const std::exception&) {
  }
  if (!made && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_BAD_PATHNAME);
  return made;
}

// Folders by path, each standing for itself and all below it.
class FolderList {
 public:
  void add(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const std::string& listed : _folder_arr)
      if (listed == folder) return;
    _folder_arr.push_back(folder);
  }
  void remove(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase(_folder_arr, folder);
  }
  bool holds(const std::string& path) const { return !at_or_above(path).empty(); }
  // The listed folders that are `path` or hold it, shallowest first.
  std::vector<std::string> at_or_above(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> found;
    for (const std::string& folder : _folder_arr) {
      if (path.compare(0, folder.size(), folder) == 0 &&
          (path.size() == folder.size() || sys::is_separator(path[folder.size()]))) {
        found.push_back(folder);
      }
    }
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return found;
  }

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _folder_arr;
};

// Folders that stood at a name the install had just found free and was
// making, and whose rights were refused as another's: someone else put them
// there (a shared folder lets another user rename a folder of theirs, or of
// ours, to that name). Nothing of the install goes below them for the rest
// of the run. This is the install's own early word for the rule the system
// keeps on every call that puts something below a folder it made (the
// stand-in's made_folders.cpp, which CreateDirectoryW and MoveFileExW ask):
// a file of the install is refused here before it is moved or replaces
// anything, also where the shell's move with undo would replace an item
// found there.
FolderList& refused_folders() {
  static FolderList folders;
  return folders;
}

// Folders the install made whose opening to everyone failed for another
// reason (a disk that refuses to change modes): each later file below one
// asks again, and fails with the answer it gets, or goes on once the
// folder is opened.
FolderList& unopened_folders() {
  static FolderList folders;
  return folders;
}

}  // namespace

int PrivilegedOp::mkdir_shared(const std::string& path, uint32_t mask) {
  std::u16string wide;
  if (int result = txt::conv_utf8_to_utf16(wide, path.c_str()); result != 0) return result;
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(wide.c_str()));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir_shared(): %1% is a link, its rights are left alone.", path.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return Err_READ_ACL;
  }
  PACL old_acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD status = GetNamedSecurityInfoW(reinterpret_cast<LPCWSTR>(wide.c_str()), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION, nullptr, nullptr, &old_acl, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir_shared(): cannot retrieve access rights, returned 0x%1rm8w0X%.",
                  static_cast<unsigned long>(status));
    SetLastError(status);
    return Err_READ_ACL;
  }
  alignas(8) unsigned char sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD sid_size = sizeof sid;
  if (!CreateWellKnownSid(WinWorldSid, nullptr, sid, &sid_size)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir_shared(): cannot create SID");
    LocalFree(descriptor);
    return Err_SID;
  }
  EXPLICIT_ACCESS_A entry = {};
  entry.grfAccessPermissions = mask;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = CONTAINER_INHERIT_ACE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
  entry.Trustee.ptstrName = reinterpret_cast<LPSTR>(sid);
  PACL new_acl = nullptr;
  status = SetEntriesInAclA(1, &entry, old_acl, &new_acl);
  if (status != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir_shared(): cannot set entry in ACL, returned 0x%1rm8w0X%.",
                  static_cast<unsigned long>(status));
    SetLastError(status);
    LocalFree(descriptor);
    return Err_SID;
  }
  status = SetNamedSecurityInfoW(reinterpret_cast<LPWSTR>(wide.data()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, new_acl, nullptr);
  LocalFree(new_acl);
  LocalFree(descriptor);
  if (status != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir_shared(): cannot write DACL, returned 0x%1rm8w0X%.",
                  static_cast<unsigned long>(status));
    SetLastError(status);
    return Err_WRITE_ACL;
  }
  return 0;
}

int PrivilegedOp::mkdir(const std::string& path) {
  std::string clean;
  if (int result = cleaned(clean, path); result != 0) return result;
  std::string dir, name;
  util::FileOp::split_dir_and_name(dir, name, clean);
  sys::FileRefSPtr parent = dir.empty() ? sys::FileRefSPtr() : ref_of(dir);
  if (!parent) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir(): parent of %1% does not exist", path.c_str());
    return Err_MISSING;
  }
  try {
    if (sys::FileRefOp::mkdir(*parent, name)) return 0;
  } catch (const std::exception&) {
  }
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "mkdir(): cannot create %1%", path.c_str());
  return Err_MKDIR;
}

int PrivilegedOp::mkdir_all(const std::string& path) {
  const int result = mkdir(path);
  return result == 0 ? mkdir_shared(path, kAll) : result;
}

int PrivilegedOp::create_parent_dirs(const std::string& file_path) {
  std::string dir, name;
  // The folders the path names: a ".." takes back its folder by name, so a
  // missing one before it is neither looked at nor made.
  util::FileOp::split_dir_and_name(dir, name, util::FileOp::plain_path(file_path));
  // The folders missing now, deepest first: those this call makes.
  std::vector<std::string> missing;
  for (std::string folder = util::FileOp::remove_trailing_separators(dir);
       !folder.empty() && missing.size() < 256 && !occupied(folder);) {
    missing.push_back(folder);
    std::string parent, leaf;
    util::FileOp::split_dir_and_name(parent, leaf, folder);
    parent = util::FileOp::remove_trailing_separators(parent);
    if (parent.size() >= folder.size()) break;
    folder = parent;
  }
  const std::string folder_of_file = util::FileOp::remove_trailing_separators(dir);
  if (refused_folders().holds(folder_of_file)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "create_parent_dirs(): the folder of %1% is not the install's own",
                  file_path.c_str());
    SetLastError(ERROR_PATH_BUSY);
    return Err_MKDIR;
  }
  // Others read the installed files through these folders: false with the
  // error set where one could not be opened to them.
  const auto opened_to_everyone = [](const std::string& folder) {
    if (mkdir_shared(folder, kReadExecute) == 0) {
      unopened_folders().remove(folder);
      return true;
    }
    const DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "create_parent_dirs(): cannot open %1% to everyone", folder.c_str());
    if (error == ERROR_ACCESS_DENIED) {
      // Refused as another's: someone put it where the install was making its own.
      unopened_folders().remove(folder);
      refused_folders().add(folder);
      SetLastError(ERROR_PATH_BUSY);
    } else {
      unopened_folders().add(folder);
      SetLastError(error);
    }
    return false;
  };
  // Folders made for an earlier file that could not be opened then: asked
  // again for this one (one gone since is made again below).
  for (const std::string& folder : unopened_folders().at_or_above(folder_of_file)) {
    if (occupied(folder) && !opened_to_everyone(folder)) return Err_MKDIR;
  }
  // Shallowest first, each made and opened to others before the next is made
  // inside it: a folder put at the name in between is refused its rights
  // before anything of the install goes into it.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!create_folder_chain(*it)) {
      const DWORD error = GetLastError();
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "create_parent_dirs(): cannot create the folder of %1%", file_path.c_str());
      SetLastError(error);
      return Err_MKDIR;
    }
    if (!opened_to_everyone(*it)) return Err_MKDIR;
  }
  if (missing.empty() && !create_folder_chain(dir)) {
    const DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "create_parent_dirs(): cannot create the folder of %1%", file_path.c_str());
    SetLastError(error);
    return Err_MKDIR;
  }
  return 0;
}

int PrivilegedOp::create_parent_dirs_all(const std::string& file_path) {
  const int result = create_parent_dirs(file_path);
  if (result != 0) return result;
  std::string dir, name;
  util::FileOp::split_dir_and_name(dir, name, file_path);
  return mkdir_shared(util::FileOp::remove_trailing_separators(dir), kAll);
}

int PrivilegedOp::move(const std::string& target, const std::string& source) {
  sys::FileRefSPtr from;
  try {
    if (sys::File::exist(source.c_str(), sys::File::Kind_FILE | sys::File::Kind_DIR)) from = ref_of(source);
  } catch (const std::exception&) {
  }
  if (!from) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "move(): source %1% does not exist", source.c_str());
    return Err_MISSING;
  }
  std::string clean, dir, name;
  sys::FileRefSPtr folder;
  if (cleaned(clean, target) == 0) {
    util::FileOp::split_dir_and_name(dir, name, clean);
    if (!dir.empty() && !name.empty()) folder = ref_of(dir);
  }
  if (!folder || !sys::FileRefOp::mv(*from, *folder, name)) {
    const DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "move(): cannot move %1% to %2%", source.c_str(), target.c_str());
    SetLastError(error);
    return Err_MOVE;
  }
  return 0;
}

int PrivilegedOp::remove(const std::string& path) {
  sys::FileRefSPtr ref = ref_of(path);
  if (!ref) return 0;
  try {
    sys::FileRefOp::rm(*ref);
  } catch (const std::exception&) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "remove(): cannot delete %1%", path.c_str());
    return Err_REMOVE;
  }
  return 0;
}

namespace {

// A path for the shell: wide, with backslashes, as a list of one.
int shell_list(std::u16string& list, const std::string& path) {
  std::string clean;
  if (int result = cleaned(clean, path); result != 0) return result;
  // The wide path names exactly this item whatever characters it holds.
  if (int result = txt::conv_utf8_to_utf16(list, clean.c_str()); result != 0) return result;
  for (char16_t& c : list)
    if (c == u'/') c = u'\\';
  list.push_back(u'\0');
  list.push_back(u'\0');
  return 0;
}

}  // namespace

// One shell move with undo rather than a recycle followed by a move: between
// those two the plug-in would be missing from its folder, and a program ended
// there would leave the user with none. The shell keeps what it replaces
// where the user can get it back (the desktop trash here, see the stand-in's
// shell_trash.cpp) and puts the new one in place in the same step. The
// target is the new file's name itself (FOF_MULTIDESTFILES): a folder there
// is replaced, never moved into.
int PrivilegedOp::replace(const std::string& target, const std::string& source) {
  if (!ref_of(source)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "replace(): source %1% does not exist", source.c_str());
    return Err_MISSING;
  }
  std::u16string from, to;
  if (int result = shell_list(from, source); result != 0) return result;
  if (int result = shell_list(to, target); result != 0) return result;
  SHFILEOPSTRUCTW op = {};
  op.hwnd = nullptr;
  op.wFunc = FO_MOVE;
  op.pFrom = reinterpret_cast<LPCWSTR>(from.c_str());
  op.pTo = reinterpret_cast<LPCWSTR>(to.c_str());
  op.fFlags = FOF_MULTIDESTFILES | FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
  const int result = SHFileOperationW(&op);
  if (result != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "replace(): cannot move %1% to %2%", source.c_str(), target.c_str());
    SetLastError(static_cast<DWORD>(result));
    return result;
  }
  if (op.fAnyOperationsAborted) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "replace(): operation aborted moving %1% to %2%", source.c_str(),
                  target.c_str());
    return -1;
  }
  return 0;
}

int PrivilegedOp::trash(const std::string& path) {
  if (!ref_of(path)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "trash(): %1% does not exist", path.c_str());
    return Err_MISSING;
  }
  std::u16string list;
  if (int result = shell_list(list, path); result != 0) return result;
  SHFILEOPSTRUCTW op = {};
  op.hwnd = nullptr;
  op.wFunc = FO_DELETE;
  op.pFrom = reinterpret_cast<LPCWSTR>(list.c_str());
  op.pTo = nullptr;
  op.fFlags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO;
  const int result = SHFileOperationW(&op);
  if (result != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "failed trashing %1%", path.c_str());
    return result;
  }
  if (op.fAnyOperationsAborted) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "operation oborted trashing %1%", path.c_str());
    return -1;
  }
  return 0;
}

// Both look at the item the path names: through the system, a ".." would
// climb back from wherever a link or a file before it led.
bool PrivilegedOp::occupied(const std::string& path) {
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, util::FileOp::plain_path(path).c_str()) != 0) return false;
  return GetFileAttributesW(reinterpret_cast<LPCWSTR>(wide.c_str())) != INVALID_FILE_ATTRIBUTES;
}

bool PrivilegedOp::read_only(const std::string& path) {
  std::u16string wide;
  if (txt::conv_utf8_to_utf16(wide, util::FileOp::plain_path(path).c_str()) != 0) return false;
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(wide.c_str()));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

unsigned long PrivilegedOp::last_system_error() { return GetLastError(); }

std::string PrivilegedOp::system_reason(unsigned long code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  for (char& c : reason)
    if (c == '\r' || c == '\n') c = ' ';
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  if (reason.empty()) reason = "system error " + std::to_string(code);
  return reason;
}

}  // namespace nuv::pinst
