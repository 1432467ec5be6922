// Makers of file references: from a UTF-8 path, a file URL, the bytes that
// FileRef::save wrote, or a special folder. Each answers a null pointer when
// the item does not exist.
//
//   nuv::sys::FileRefSPtr temp = nuv::sys::FileRefFactory::get_temporary();
//   nuv::sys::FileRefSPtr menu = nuv::sys::FileRefFactory::from_csidl(0x17);
#pragma once

#include <string>
#include <vector>

#include "nuv/sys/FileRef.h"

namespace nuv::sys::FileRefFactory {

// Kinds of get_dir.
enum DirKind {
  DirKind_SYSTEM = 0,
  DirKind_WORKING,
  DirKind_CUR_APPLICATION,
  DirKind_USER_DOCUMENTS,
  DirKind_USER_DESKTOP,
  DirKind_USER_APP_DATA,
  DirKind_USER_PREFS,
  DirKind_SYSTEM_TEMP,
  DirKind_FONTS,
  DirKind_SHARED_APP_DATA
};

// Throws for a path that is not UTF-8 or is empty once its trailing
// separators are gone (File::exist).
FileRefSPtr from_utf8_path(const std::string& path);
FileRefSPtr from_file_url(const std::string& url);
FileRefSPtr load(const std::vector<unsigned char>& data);
// Throws when the system has no such folder.
FileRefSPtr from_csidl(int csidl);

// Any other kind gives null.
FileRefSPtr get_dir(int kind);
FileRefSPtr get_system_dir();
FileRefSPtr get_working_dir();
FileRefSPtr get_cur_application();
FileRefSPtr get_user_documents();
FileRefSPtr get_user_desktop();
FileRefSPtr get_user_app_data();
FileRefSPtr get_user_prefs();
FileRefSPtr get_system_temp();
FileRefSPtr get_fonts_dir();
FileRefSPtr get_shared_app_data();
FileRefSPtr get_program_files();
FileRefSPtr get_shared_prefs();
FileRefSPtr get_shared_data();
FileRefSPtr get_temporary();

}  // namespace nuv::sys::FileRefFactory
