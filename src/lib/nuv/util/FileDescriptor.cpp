/*
 * Copies the name, both times and both size halves as given, and turns each of the four Flag bits
 * of flags into its own boolean; any other bits are ignored.
 */
#include "nuv/util/FileDescriptor.h"

namespace nuv::util {

FileDescriptor::FileDescriptor(const std::string& name, const sys::UtcTime& creation_time,
                               const sys::UtcTime& last_write_time, uint32_t size_low, uint32_t size_high, int flags)
    : _name(name),
      _creation_time(creation_time),
      _last_write_time(last_write_time),
      _size_low(size_low),
      _size_high(size_high),
      _dir((flags & Flag_DIR) != 0),
      _read_only((flags & Flag_READ_ONLY) != 0),
      _hidden((flags & Flag_HIDDEN) != 0),
      _system((flags & Flag_SYSTEM) != 0) {}

}  // namespace nuv::util
