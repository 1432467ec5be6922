/*
 * Holds a bank's programs in a vector and serialises them as one record: the count, a common slot
 * length taken from the longest program, then the slots. Reading parses into a new vector and
 * swaps it in only when every slot was read, so a refused record leaves the bank as it was.
 */
#include "mppi/BankManager.h"

#include <algorithm>
#include <cstring>

#include "mppi/RecordReader.h"

namespace mppi {

BankManager::BankManager() : _prog_arr(1) {}

// A count of zero or less gives an empty bank.
BankManager::BankManager(int nbr_programs) : _prog_arr(nbr_programs > 0 ? static_cast<size_t>(nbr_programs) : 0) {}

void BankManager::reserve(int nbr_param, int extra_len) {
  for (ProgramSlot& prog : _prog_arr) {
    prog.reserve_param(nbr_param);
    prog.reserve_extra(extra_len);
  }
}

int BankManager::get_program_record_size() const {
  int rec_len = 0;
  // The longest program sets the slot length; an empty bank gives 0.
  for (const ProgramSlot& prog : _prog_arr) rec_len = std::max(rec_len, prog.size());
  return rec_len;
}

int BankManager::size() const { return 8 + get_nbr_programs() * get_program_record_size(); }

int BankManager::write(void* buf_ptr) const {
  auto* dst_ptr = static_cast<uint8_t*>(buf_ptr);
  const int rec_len = get_program_record_size();
  store_u32_be(dst_ptr, static_cast<uint32_t>(get_nbr_programs()));
  store_u32_be(dst_ptr + 4, static_cast<uint32_t>(rec_len));
  uint8_t* slot_ptr = dst_ptr + 8;
  for (const ProgramSlot& prog : _prog_arr) {
    const int prog_len = prog.size();
    prog.write(slot_ptr);
    // The buffer must hold size() bytes. Each slot is padded with zeros to the common length:
    // programs of 40 and 52 bytes give slots of 52, the first followed by 12 zeros, 112 bytes in
    // all.
    std::memset(slot_ptr + prog_len, 0, static_cast<size_t>(rec_len - prog_len));
    slot_ptr += rec_len;
  }
  return 0;
}

int BankManager::read(const void* data_ptr, int len) {
  if (data_ptr == nullptr || len < 8) return Err_RECORD;
  RecordReader rd(data_ptr, static_cast<size_t>(len));
  int32_t nbr_programs = 0;
  int32_t rec_len = 0;
  if (!rd.read_i32(nbr_programs) || !rd.read_i32(rec_len)) return Err_RECORD;
  if (nbr_programs < 0) return Err_RECORD;
  if (nbr_programs > 0) {
    // A slot too small for a program header would let a tiny record claim a
    // huge count; the slots must lie within the data.
    if (rec_len < ProgramSlot::HEADER_LEN) return Err_RECORD;
    // The product is taken in 64 bits, so it cannot overflow. With 100 bytes after the counts, N =
    // 2 and S = 60 need 120 bytes and are refused. With N = 0 the slot length is not checked.
    if (uint64_t(nbr_programs) * uint64_t(rec_len) > rd.get_remaining()) return Err_RECORD;
  }
  std::vector<ProgramSlot> prog_arr(static_cast<size_t>(nbr_programs));
  const auto* base_ptr = static_cast<const uint8_t*>(data_ptr) + 8;
  for (size_t index = 0; index < prog_arr.size(); ++index) {
    // Each slot is handed exactly S bytes, padding included.
    if (prog_arr[index].read(base_ptr + index * size_t(rec_len), rec_len) != 0) return Err_RECORD;
  }
  _prog_arr.swap(prog_arr);
  return 0;
}

}  // namespace mppi
