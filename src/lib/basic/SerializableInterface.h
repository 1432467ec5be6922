// A binary record that an object writes itself into and reads itself back
// from: programs, banks and MIDI channel states travel as such records (host
// chunks, preset-bank files). Records are big-endian.
//
// The reader is always told how many bytes it may look at: records come from
// hosts and files, so every count inside them is checked against that length
// before use, and a refused record leaves the object as it was.
//
//   std::vector<uint8_t> buf(obj.size());
//   obj.write(buf.data());
//   int ret = other.read(buf.data(), int(buf.size()));  // 0: taken
#pragma once

namespace basic {

class SerializableInterface {
 public:
  virtual ~SerializableInterface() = default;

  // Replaces the content with the record at data_ptr, which holds len bytes.
  // 0 on success; otherwise nothing changed.
  virtual int read(const void* data_ptr, int len) = 0;
  // Writes the record into buf_ptr, which holds at least size() bytes. 0 on success.
  virtual int write(void* buf_ptr) const = 0;
  virtual int size() const = 0;
};

}  // namespace basic
