// A reference to a file or folder that exists: its absolute UTF-8 path (no
// trailing separator; a drive's root is "C:"), the same path in UTF-16 for
// the wide Windows functions, and a cached description (name, dates, size,
// flags) that changes only when update_info runs. References are made by
// FileRefFactory and handed around as shared pointers, null meaning "no
// such item"; copying one copies its description.
//
//   nuv::sys::FileRefSPtr dir = nuv::sys::FileRefFactory::from_utf8_path("C:\\Plugins");
//   if (dir && dir->is_dir()) {
//     nuv::sys::FileRefSPtr file = nuv::sys::FileRefOp::get_child(*dir, "readme.txt");
//   }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuv/mem/SharedPtr.h"
#include "nuv/util/FileDescriptor.h"

namespace nuv::sys {

class FileRefImpl;

class FileRef {
 public:
  // Takes the record (made by the factory).
  explicit FileRef(FileRefImpl* impl);
  FileRef(const FileRef& other);
  FileRef& operator=(const FileRef& other);
  virtual ~FileRef();

  bool is_dir() const;
  bool is_read_only() const;
  bool is_hidden() const;
  const util::FileDescriptor& get_descriptor() const;
  std::string get_name() const;

  // Refreshes the description; throws std::runtime_error when the item has
  // gone.
  void update_info() const;
  // Refreshes the description (throwing as update_info), then the path.
  std::string get_path() const;
  // The path's bytes, without terminator (FileRefFactory::load reads them).
  void save(std::vector<unsigned char>& data) const;

  // Paths compared without regard to case (Unicode upper case).
  bool operator==(const FileRef& other) const;
  bool operator!=(const FileRef& other) const { return !(*this == other); }
  bool operator<(const FileRef& other) const;

  // The record, for the file-system operations.
  const FileRefImpl& get_impl() const { return *_impl_aptr; }

 private:
  std::unique_ptr<FileRefImpl> _impl_aptr;
};

typedef mem::SharedPtr<FileRef> FileRefSPtr;

}  // namespace nuv::sys
