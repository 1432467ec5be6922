// The record behind a FileRef.
#pragma once

#include <string>

#include "nuv/mem/SharedPtr.h"
#include "nuv/util/FileDescriptor.h"

namespace nuv::sys {

class FileRefImpl {
 public:
  FileRefImpl() = default;
  FileRefImpl(const FileRefImpl&) = delete;
  FileRefImpl& operator=(const FileRefImpl&) = delete;

  // Sets the absolute path (and its UTF-16 form) of a UTF-8 path; throws
  // std::runtime_error for an invalid one.
  void init_data_path(const std::string& path);
  // Reads the item's description; throws std::runtime_error when it is gone.
  void update_info();
  // A new record with the same paths and a copy of the description.
  FileRefImpl* clone() const;

  // The absolute form of a path (a bare drive "C:" stays); 0, -2978 or a
  // conversion's code.
  static int make_absolute(std::string& path);

  std::string path;
  std::u16string wpath;
  mem::SharedPtr<util::FileDescriptor> info;
};

}  // namespace nuv::sys
