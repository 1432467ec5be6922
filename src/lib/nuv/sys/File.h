// One open file: opened by its UTF-8 path with a few flags, read and written
// in blocks, positioned, sized, cut and dated. Every operation answers 0 or
// a negative code of its own and logs its failure; only the existence test
// throws (for a path that is no path at all).
//
//   nuv::sys::File file;
//   if (file.open(path.c_str(), nuv::sys::File::make_flags(false, true, true, true)) == 0) {
//     file.write(data, size);
//     file.close();
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "nuv/mem/SharedPtr.h"

namespace nuv::sys {

class FileRef;
class UtcTime;

class File {
 public:
  enum Err {
    Err_OPEN = -2998,
    Err_CLOSE = -2997,
    Err_READ = -2996,
    Err_READ_PAST_END = -2995,
    Err_WRITE = -2994,
    Err_GET_POS = -2993,
    Err_SEEK = -2992,
    Err_GET_LENGTH = -2991,
    Err_TRUNCATE = -2990,
    Err_GET_FILEREF = -2989,
    Err_SET_CREATION_DATE = -2987,
    Err_SET_MODIFICATION_DATE = -2986,
    Err_GET_CREATION_DATE = -2985,
    Err_GET_MODIFICATION_DATE = -2984,
    Err_DATE_CONVERSION = -2980,
    Err_EXCEPTION = -3000
  };
  // Exclusive (with write): creates a file that must not exist yet, readable
  // by its owner only, and never through a link.
  enum Flag { Flag_READ = 1, Flag_WRITE = 2, Flag_CREATE = 4, Flag_ERASE = 8, Flag_EXCLUSIVE = 16 };
  // Masks of `exist`.
  enum Kind { Kind_FILE = 1, Kind_DIR = 2 };

  File();
  // Closes the file when it is still open.
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static int make_flags(bool read, bool write, bool create, bool erase);

  // Write opens for reading too. With write: create without erase opens or
  // creates, erase creates or empties, neither opens an existing file only.
  int open(const char* path, int flags);
  int close();

  // Reading fewer bytes than asked (the end of the file) answers -2995 with
  // those bytes in the buffer.
  int read(void* buffer, int count);
  int write(const void* buffer, int count);

  int get_pos(int64_t& pos);
  int seek(int64_t pos);
  int get_length(int64_t& length);
  // Cuts (or extends) the file; the position stays, or moves to the new
  // length when it was beyond it.
  int truncate(int64_t length);

  int get_fileref(mem::SharedPtr<FileRef>& ref);

  int set_creation_date(const UtcTime& date);
  int set_modification_date(const UtcTime& date);
  int get_creation_date(UtcTime& date);
  int get_modification_date(UtcTime& date);

  bool is_open() const;
  int get_flags() const;

  // Whether the path names an existing file (mask bit 0) or directory (bit
  // 1); trailing separators do not count. Throws std::runtime_error for a
  // path that is not UTF-8 or is empty once they are gone.
  static bool exist(const char* path, int mask);

 private:
  struct Record;
  std::unique_ptr<Record> _record_aptr;
};

}  // namespace nuv::sys
