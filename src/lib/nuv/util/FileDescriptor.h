// The cached description of one file or folder, as a file reference keeps
// it: its name (without its folder), creation and last-write times, size (0
// for a folder) and the flags directory, read-only, hidden and system. A
// snapshot: it never changes once made.
//
//   nuv::util::FileDescriptor d("a.txt", created, written, size_low, size_high,
//                               nuv::util::FileDescriptor::Flag_READ_ONLY);
//   if (!d.is_dir()) total += d.get_size();
#pragma once

#include <cstdint>
#include <string>

#include "nuv/sys/UtcTime.h"

namespace nuv::util {

class FileDescriptor {
 public:
  enum Flag { Flag_DIR = 1, Flag_READ_ONLY = 2, Flag_HIDDEN = 4, Flag_SYSTEM = 8 };

  FileDescriptor(const std::string& name, const sys::UtcTime& creation_time, const sys::UtcTime& last_write_time,
                 uint32_t size_low, uint32_t size_high, int flags);
  FileDescriptor(const FileDescriptor&) = default;
  FileDescriptor& operator=(const FileDescriptor&) = default;
  virtual ~FileDescriptor() = default;

  std::string get_name() const { return _name; }
  const sys::UtcTime& get_creation_time() const { return _creation_time; }
  const sys::UtcTime& get_last_write_time() const { return _last_write_time; }
  uint32_t get_size_low() const { return _size_low; }
  uint32_t get_size_high() const { return _size_high; }
  uint64_t get_size() const { return (uint64_t(_size_high) << 32) | _size_low; }
  bool is_dir() const { return _dir; }
  bool is_read_only() const { return _read_only; }
  bool is_hidden() const { return _hidden; }
  bool is_system() const { return _system; }

 private:
  std::string _name;
  sys::UtcTime _creation_time;
  sys::UtcTime _last_write_time;
  uint32_t _size_low;
  uint32_t _size_high;
  bool _dir;
  bool _read_only;
  bool _hidden;
  bool _system;
};

}  // namespace nuv::util
