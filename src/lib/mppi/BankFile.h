// Preset-bank files (".pbk", and the factory banks in the library's
// resources): the magic "TVPB", the body length L (big-endian, unsigned),
// then L bytes holding one bank record.
//
// Readers check the header, the body length against the bytes really there
// and the record's counts before anything is allocated or taken; the target
// bank changes only when the whole file was accepted. Writers write a
// temporary file beside the target and rename it over the target, so a failed
// save leaves the previous file whole.
//
//   mppi::BankManager bank;
//   int ret = mppi::read_bank_file("Z:\\home\\me\\mine.pbk", bank, nullptr, true);
//   if (ret != 0) show_error(ret);
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic/SerializableInterface.h"
#include "mppi/BankManager.h"

namespace mppi {

enum BankFileErr {
  BankFile_OK = 0,
  BankFile_ERR_OPEN = -1002,          // the file cannot be opened
  BankFile_ERR_HEADER_WRITE = -1004,  // fewer than 8 header bytes written
  BankFile_ERR_HEADER_SHORT = -1005,  // the file holds fewer than 8 bytes
  BankFile_ERR_SERIALIZE = -1006,     // the object's write failed
  BankFile_ERR_BODY = -1007,          // the body's bank record cannot be read
  BankFile_ERR_BODY_WRITE = -1008,    // fewer than L body bytes written
  BankFile_ERR_BODY_SHORT = -1009,    // the file ends before L body bytes
  BankFile_ERR_MAGIC = -1010,         // the first four bytes are not "TVPB"
  BankFile_ERR_NBR_PROGRAMS = -1011,  // strict: program count differs from the target's
  BankFile_ERR_NBR_PARAM = -1012,     // strict: a program's value count differs
  BankFile_ERR_VALIDATOR = -1013,     // the validator refused the bank
};

constexpr int BANK_FILE_HEADER_LEN = 8;

// Decides whether a bank read from a file may be taken.
class BankValidatorInterface {
 public:
  virtual ~BankValidatorInterface() = default;
  virtual bool is_valid(const BankManager& bank) const = 0;
};

int write_bank_file(const char* path_ptr, const basic::SerializableInterface& obj);
int read_bank_file(const char* path_ptr, BankManager& bank, const BankValidatorInterface* validator_ptr,
                   bool strict_flag);
// A whole file image (header and body) of len bytes.
int load_bank_from_memory(const void* data_ptr, size_t len, BankManager& bank,
                          const BankValidatorInterface* validator_ptr, bool strict_flag);
// A body of len bytes.
int load_bank_body(const void* body_ptr, size_t len, BankManager& bank, const BankValidatorInterface* validator_ptr,
                   bool strict_flag);
// -1010 when the magic is wrong (or the image is shorter than a header), else
// 0 with the body's address and its stated length.
int parse_bank_header(const void* data_ptr, size_t len, const void*& body_ptr, uint32_t& body_len);

}  // namespace mppi
