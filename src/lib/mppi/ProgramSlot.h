// One program: a named set of normalised parameter values in the DSP's
// internal order, opaque extra bytes for the DSP, and an attribute word that
// records carry along. Its big-endian record (the preset chunk) is
//   0 attribute u32 | 4 name field length L (64 when written) | 6 value count P
//   | 8 extra length E | 12 name | 12+L values (f32) | 12+L+4P extra bytes,
// 76 + 4P + E bytes as written.
//
//   mppi::ProgramSlot prog;          // no values, "Default"
//   prog.set_nbr_param(8);
//   prog[3] = 0.5f;
//   prog.set_name("Dark Comb");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basic/SerializableInterface.h"

namespace mppi {

class ProgramSlot : public basic::SerializableInterface {
 public:
  static constexpr int NAME_LEN = 64;  // name array, terminator included
  static constexpr int HEADER_LEN = 12;
  static constexpr int Err_RECORD = -1;  // a record that does not fit its data

  ProgramSlot();
  ProgramSlot(const ProgramSlot& other) = default;
  // Copies values, extra data and name; the attribute stays.
  ProgramSlot& operator=(const ProgramSlot& other);
  ~ProgramSlot() override = default;

  int get_nbr_param() const { return static_cast<int>(_val_arr.size()); }
  void set_nbr_param(int nbr) { _val_arr.resize(nbr > 0 ? static_cast<size_t>(nbr) : 0, 0.0f); }
  float& operator[](int index) { return _val_arr[index]; }
  const float& operator[](int index) const { return _val_arr[index]; }
  float get_val(int index) const { return _val_arr[index]; }
  void set_val(int index, float val) { _val_arr[index] = val; }
  void reserve_param(int nbr) { _val_arr.reserve(nbr > 0 ? static_cast<size_t>(nbr) : 0); }

  int get_extra_size() const { return static_cast<int>(_extra_arr.size()); }
  void set_extra_size(int nbr) { _extra_arr.resize(nbr > 0 ? static_cast<size_t>(nbr) : 0, 0); }
  uint8_t* use_extra_data() { return _extra_arr.data(); }
  const uint8_t* use_extra_data() const { return _extra_arr.data(); }
  uint8_t get_extra_byte(int index) const { return _extra_arr[index]; }
  void set_extra_byte(int index, uint8_t b) { _extra_arr[index] = b; }
  void reserve_extra(int nbr) { _extra_arr.reserve(nbr > 0 ? static_cast<size_t>(nbr) : 0); }

  const char* get_name() const { return _name; }
  // Copies up to the first zero, at most 63 characters.
  void set_name(const char* name_ptr);
  void set_name(const std::string& name) { set_name(name.c_str()); }

  uint32_t get_attribute() const { return _attribute; }
  void set_attribute(uint32_t attribute) { _attribute = attribute; }

  // basic::SerializableInterface
  int read(const void* data_ptr, int len) override;
  int write(void* buf_ptr) const override;
  int size() const override;

 private:
  std::vector<float> _val_arr;
  std::vector<uint8_t> _extra_arr;
  char _name[NAME_LEN];
  uint32_t _attribute = 0;
};

// The bounded name copy: up to and including the first zero byte, at most
// max_len bytes, then byte max_len - 1 is zero. Bytes after the copied zero
// stay as they were.
void copy_name_bounded(char* dst_ptr, const char* src_ptr, int max_len);

}  // namespace mppi
