// A bank: an ordered list of programs. Its big-endian record (the bank chunk,
// and the body of a preset-bank file) is
//   0 program count N | 4 program record length S | 8 + i*S program i,
// 8 + N*S bytes. S is the record length of the programs; when programs of
// unequal length are held, S is the longest and shorter records are followed
// by zeros, so every record stays within its slot.
//
//   mppi::BankManager bank(8);
//   bank.use_program(0).set_name("Init");
//   std::vector<uint8_t> buf(bank.size());
//   bank.write(buf.data());
#pragma once

#include <vector>

#include "basic/SerializableInterface.h"
#include "mppi/ProgramSlot.h"

namespace mppi {

class BankManager : public basic::SerializableInterface {
 public:
  static constexpr int Err_RECORD = ProgramSlot::Err_RECORD;

  BankManager();  // one default program
  explicit BankManager(int nbr_programs);
  ~BankManager() override = default;

  int get_nbr_programs() const { return static_cast<int>(_prog_arr.size()); }
  void set_nbr_programs(int nbr) { _prog_arr.resize(nbr > 0 ? static_cast<size_t>(nbr) : 0); }
  ProgramSlot& use_program(int index) { return _prog_arr[index]; }
  const ProgramSlot& use_program(int index) const { return _prog_arr[index]; }
  void get_program(int index, ProgramSlot& prog) const { prog = _prog_arr[index]; }
  void set_program(int index, const ProgramSlot& prog) { _prog_arr[index] = prog; }
  void reserve(int nbr_param, int extra_len);
  void swap(BankManager& other) noexcept { _prog_arr.swap(other._prog_arr); }

  // The record length of every program slot (0 for an empty bank).
  int get_program_record_size() const;

  // basic::SerializableInterface. A record with N = 0 empties the bank.
  int read(const void* data_ptr, int len) override;
  int write(void* buf_ptr) const override;
  int size() const override;

 private:
  std::vector<ProgramSlot> _prog_arr;
};

}  // namespace mppi
