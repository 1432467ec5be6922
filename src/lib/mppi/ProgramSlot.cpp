#include "mppi/ProgramSlot.h"

#include <cstring>

#include "mppi/RecordReader.h"

namespace mppi {

void copy_name_bounded(char* dst_ptr, const char* src_ptr, int max_len) {
  if (max_len <= 0) return;
  // Nothing past the terminator is touched: hosts may give less room than
  // max_len when the text is short.
  for (int pos = 0; pos < max_len; ++pos) {
    dst_ptr[pos] = src_ptr[pos];
    if (src_ptr[pos] == '\0') return;
  }
  dst_ptr[max_len - 1] = '\0';
}

ProgramSlot::ProgramSlot() {
  std::memset(_name, 0, sizeof _name);
  set_name("Default");
}

ProgramSlot& ProgramSlot::operator=(const ProgramSlot& other) {
  if (this != &other) {
    _val_arr = other._val_arr;
    _extra_arr = other._extra_arr;
    copy_name_bounded(_name, other._name, NAME_LEN);
  }
  return *this;
}

void ProgramSlot::set_name(const char* name_ptr) { copy_name_bounded(_name, name_ptr ? name_ptr : "", NAME_LEN); }

int ProgramSlot::size() const { return HEADER_LEN + NAME_LEN + 4 * get_nbr_param() + get_extra_size(); }

int ProgramSlot::write(void* buf_ptr) const {
  auto* dst_ptr = static_cast<uint8_t*>(buf_ptr);
  store_u32_be(dst_ptr, _attribute);
  store_u16_be(dst_ptr + 4, NAME_LEN);
  store_u16_be(dst_ptr + 6, static_cast<uint16_t>(_val_arr.size()));
  store_u32_be(dst_ptr + 8, static_cast<uint32_t>(_extra_arr.size()));
  // The whole name field is written, zeros after the name, so that a record
  // depends on nothing but the program.
  const size_t name_len = ::strnlen(_name, NAME_LEN - 1);
  std::memcpy(dst_ptr + HEADER_LEN, _name, name_len);
  std::memset(dst_ptr + HEADER_LEN + name_len, 0, NAME_LEN - name_len);
  uint8_t* val_ptr = dst_ptr + HEADER_LEN + NAME_LEN;
  for (float val : _val_arr) {
    store_f32_be(val_ptr, val);
    val_ptr += 4;
  }
  if (!_extra_arr.empty()) std::memcpy(val_ptr, _extra_arr.data(), _extra_arr.size());
  return 0;
}

int ProgramSlot::read(const void* data_ptr, int len) {
  if (data_ptr == nullptr || len < HEADER_LEN) return Err_RECORD;
  RecordReader rd(data_ptr, static_cast<size_t>(len));
  uint32_t attribute = 0;
  int16_t name_field_len = 0;
  int16_t nbr_param = 0;
  int32_t extra_len = 0;
  if (!rd.read_u32(attribute) || !rd.read_i16(name_field_len) || !rd.read_i16(nbr_param) ||
      !rd.read_i32(extra_len)) {
    return Err_RECORD;
  }
  if (name_field_len < 0 || nbr_param < 0 || extra_len < 0) return Err_RECORD;
  const size_t val_pos = HEADER_LEN + static_cast<size_t>(name_field_len);
  const size_t val_len = 4 * static_cast<size_t>(nbr_param);
  const size_t extra_pos = val_pos + val_len;
  if (!rd.has(val_pos, val_len) || !rd.has(extra_pos, static_cast<size_t>(extra_len))) return Err_RECORD;

  // The name is read up to its zero within 64 bytes of offset 12, whatever the
  // name field length says, but never beyond the data.
  char name[NAME_LEN] = {};
  const size_t name_avail = rd.get_len() - HEADER_LEN < size_t(NAME_LEN) ? rd.get_len() - HEADER_LEN : NAME_LEN;
  rd.seek(HEADER_LEN);
  rd.read_bytes(name, name_avail);
  name[NAME_LEN - 1] = '\0';

  std::vector<float> val_arr(static_cast<size_t>(nbr_param));
  rd.seek(val_pos);
  for (float& val : val_arr) rd.read_f32(val);
  std::vector<uint8_t> extra_arr(static_cast<size_t>(extra_len));
  rd.read_bytes(extra_arr.data(), extra_arr.size());

  _attribute = attribute;
  copy_name_bounded(_name, name, NAME_LEN);
  _val_arr.swap(val_arr);
  _extra_arr.swap(extra_arr);
  return 0;
}

}  // namespace mppi
