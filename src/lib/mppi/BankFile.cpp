/*
 * Reads and writes preset-bank files and in-memory bank images: an 8-byte header with the magic
 * and a big-endian body length, then the body. Writing goes into a temporary file beside the
 * target, which is then moved over the target. File and memory loading both end in load_bank_body.
 * It parses into a scratch bank, applies the validator and the strict count checks, and changes
 * the target only after all of them pass.
 */
#include "mppi/BankFile.h"

#include <windows.h>
#include <share.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mppi/RecordReader.h"

namespace mppi {

namespace {

// Compared with memcmp over four bytes; there is no terminator.
constexpr char MAGIC[4] = {'T', 'V', 'P', 'B'};

// Closes the file on every return path. close may be called early to get fclose's result; after
// that the destructor does nothing.
class FileCloser {
 public:
  explicit FileCloser(FILE* file_ptr) : _file_ptr(file_ptr) {}
  ~FileCloser() { close(); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  FILE* get() const { return _file_ptr; }
  int close() {
    int ret = 0;
    if (_file_ptr) ret = std::fclose(_file_ptr);
    _file_ptr = nullptr;
    return ret;
  }

 private:
  FILE* _file_ptr;
};

int write_to(FILE* file_ptr, const basic::SerializableInterface& obj) {
  // The length is taken before anything is written, so a failing size() writes no bytes.
  const int body_len = obj.size();
  if (body_len < 0) return BankFile_ERR_SERIALIZE;
  uint8_t header[BANK_FILE_HEADER_LEN];
  std::memcpy(header, MAGIC, 4);
  store_u32_be(header + 4, static_cast<uint32_t>(body_len));
  // Each part is flushed at once, so a write error is reported with the code of the part that
  // failed.
  if (std::fwrite(header, 1, sizeof header, file_ptr) != sizeof header || std::fflush(file_ptr) != 0) {
    return BankFile_ERR_HEADER_WRITE;
  }
  // The buffer is zero-filled and sized from the same size() result that the header states.
  std::vector<uint8_t> body(static_cast<size_t>(body_len), 0);
  if (obj.write(body.data()) != 0) return BankFile_ERR_SERIALIZE;
  if (std::fwrite(body.data(), 1, body.size(), file_ptr) != body.size() || std::fflush(file_ptr) != 0) {
    return BankFile_ERR_BODY_WRITE;
  }
  return BankFile_OK;
}

}  // namespace

int write_bank_file(const char* path_ptr, const basic::SerializableInterface& obj) {
  if (!path_ptr || !*path_ptr) return BankFile_ERR_OPEN;
  // The target is replaced only after a complete write into this name beside it.
  const std::string tmp_path = std::string(path_ptr) + ".tmp";
  FileCloser file(_fsopen(tmp_path.c_str(), "wb", _SH_DENYNO));
  if (!file.get()) return BankFile_ERR_OPEN;
  int ret = write_to(file.get(), obj);
  // fclose may flush buffered bytes and fail. That counts as a body write error unless an earlier
  // error is already set.
  if (file.close() != 0 && ret == BankFile_OK) ret = BankFile_ERR_BODY_WRITE;
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite an existing target; a failed move is
  // reported as an open error.
  if (ret == BankFile_OK && !MoveFileExA(tmp_path.c_str(), path_ptr, MOVEFILE_REPLACE_EXISTING)) {
    ret = BankFile_ERR_OPEN;
  }
  // On any failure the temporary file is deleted and the target is left as it was.
  if (ret != BankFile_OK) _unlink(tmp_path.c_str());
  return ret;
}

int read_bank_file(const char* path_ptr, BankManager& bank, const BankValidatorInterface* validator_ptr,
                   bool strict_flag) {
  if (!path_ptr) return BankFile_ERR_OPEN;
  FileCloser file(_fsopen(path_ptr, "rb", _SH_DENYNO));
  if (!file.get()) return BankFile_ERR_OPEN;
  uint8_t header[BANK_FILE_HEADER_LEN];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return BankFile_ERR_HEADER_SHORT;
  if (std::memcmp(header, MAGIC, 4) != 0) return BankFile_ERR_MAGIC;
  const uint32_t body_len = load_u32_be(header + 4);
  // The stated length is checked against the bytes really there before a
  // buffer of that size is made.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return BankFile_ERR_BODY_SHORT;
  const long file_len = std::ftell(file.get());
  // file_len is at least 8 here because the header was read, so the subtraction cannot wrap. Bytes
  // after the body are allowed and ignored: a 108-byte file passes with L = 100 and fails with L =
  // 101.
  if (file_len < 0 || uint64_t(file_len) - BANK_FILE_HEADER_LEN < body_len) return BankFile_ERR_BODY_SHORT;
  if (std::fseek(file.get(), BANK_FILE_HEADER_LEN, SEEK_SET) != 0) return BankFile_ERR_BODY_SHORT;
  std::vector<uint8_t> body(body_len, 0);
  if (std::fread(body.data(), 1, body.size(), file.get()) != body.size()) return BankFile_ERR_BODY_SHORT;
  // The body is in memory now, so the file is closed before parsing.
  file.close();
  return load_bank_body(body.data(), body.size(), bank, validator_ptr, strict_flag);
}

int parse_bank_header(const void* data_ptr, size_t len, const void*& body_ptr, uint32_t& body_len) {
  // The stated length is not compared with len here; load_bank_from_memory clamps it.
  if (!data_ptr || len < BANK_FILE_HEADER_LEN) return BankFile_ERR_MAGIC;
  const auto* byte_ptr = static_cast<const uint8_t*>(data_ptr);
  if (std::memcmp(byte_ptr, MAGIC, 4) != 0) return BankFile_ERR_MAGIC;
  body_ptr = byte_ptr + BANK_FILE_HEADER_LEN;
  body_len = load_u32_be(byte_ptr + 4);
  return BankFile_OK;
}

int load_bank_from_memory(const void* data_ptr, size_t len, BankManager& bank,
                          const BankValidatorInterface* validator_ptr, bool strict_flag) {
  const void* body_ptr = nullptr;
  uint32_t body_len = 0;
  const int ret = parse_bank_header(data_ptr, len, body_ptr, body_len);
  if (ret != BankFile_OK) return ret;
  // The body is read within its stated length and within the image.
  const size_t avail = len - BANK_FILE_HEADER_LEN;
  return load_bank_body(body_ptr, body_len < avail ? body_len : avail, bank, validator_ptr, strict_flag);
}

int load_bank_body(const void* body_ptr, size_t len, BankManager& bank, const BankValidatorInterface* validator_ptr,
                   bool strict_flag) {
  // BankManager::read takes an int length, so longer bodies are refused.
  if (!body_ptr || len > size_t(INT_MAX)) return BankFile_ERR_BODY;
  BankManager tmp;
  // A bank without programs is no bank the plug-in can work with.
  if (tmp.read(body_ptr, static_cast<int>(len)) != 0 || tmp.get_nbr_programs() < 1) return BankFile_ERR_BODY;
  // The validator sees the parsed bank before the strict checks; without a validator, any readable
  // bank with programs passes.
  if (validator_ptr && !validator_ptr->is_valid(tmp)) return BankFile_ERR_VALIDATOR;
  if (strict_flag) {
    // Strict mode requires the target's program count and, program by program, the same value
    // count.
    if (tmp.get_nbr_programs() != bank.get_nbr_programs()) return BankFile_ERR_NBR_PROGRAMS;
    for (int index = 0; index < tmp.get_nbr_programs(); ++index) {
      if (tmp.use_program(index).get_nbr_param() != bank.use_program(index).get_nbr_param()) {
        return BankFile_ERR_NBR_PARAM;
      }
    }
  }
  // Programs the target already had are assigned (they keep their attribute
  // word); further ones are copied whole. Built aside first, so that a failed
  // allocation leaves the target as it was.
  const int nbr_old = bank.get_nbr_programs();
  // The result has the read bank's count, so in non-strict mode any target programs beyond that
  // count are dropped.
  BankManager result(tmp.get_nbr_programs());
  for (int index = 0; index < tmp.get_nbr_programs(); ++index) {
    if (index < nbr_old) {
      // The slot first receives the target's program and attribute; the read program is then
      // assigned over it.
      result.use_program(index) = bank.use_program(index);
      result.use_program(index).set_attribute(bank.use_program(index).get_attribute());
      result.use_program(index) = tmp.use_program(index);
    } else {
      result.use_program(index) = tmp.use_program(index);
      result.use_program(index).set_attribute(tmp.use_program(index).get_attribute());
    }
  }
  // The old programs move into result and are destroyed with it.
  bank.swap(result);
  return BankFile_OK;
}

}  // namespace mppi
