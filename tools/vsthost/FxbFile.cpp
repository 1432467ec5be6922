/*
 * Writes and reads a big-endian bank file whose content is one chunk of plug-in data. bank_of
 * collects the plug-in's id, version, program count and bank chunk, and fxb_bytes lays them out
 * behind a 160-byte header. write_fxb_file writes these bytes to a temporary file and renames it
 * over the target. read_fxb_file loads a file, and parse_fxb checks both markers and both size
 * fields against the file's length before copying the chunk.
 */
#include "FxbFile.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "FileSupport.h"

namespace vsthost {
namespace {

// Seven 4-byte fields (28 bytes), then 128 reserved bytes, end at offset 156; the chunk's size
// then fills 156 to 160.
constexpr size_t kHeaderLen = 160;  // up to and with the chunk's size
constexpr size_t kReservedLen = 128;
constexpr int32_t kFormatVersion = 1;

int32_t fourcc(const char* text) {
  // The first character goes in the highest byte, so put writes "CcnK" in text order.
  return static_cast<int32_t>((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                              (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

void put(std::vector<uint8_t>& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  out.push_back(uint8_t(u >> 24));
  out.push_back(uint8_t(u >> 16));
  out.push_back(uint8_t(u >> 8));
  out.push_back(uint8_t(u));
}

// Reads 4 bytes from pos; parse_fxb checks for at least 160 bytes before calling it.
int32_t get(const std::vector<uint8_t>& in, size_t pos) {
  return static_cast<int32_t>((uint32_t(in[pos]) << 24) | (uint32_t(in[pos + 1]) << 16) | (uint32_t(in[pos + 2]) << 8) |
                              uint32_t(in[pos + 3]));
}

}  // namespace

FxbBank bank_of(HostedEffect& fx) {
  FxbBank bank;
  AEffect* effect = fx.effect();
  bank.fx_id = effect->uniqueID;
  bank.fx_version = effect->version;
  bank.nbr_programs = effect->numPrograms;
  bank.chunk = fx.get_chunk(false);
  return bank;
}

std::vector<uint8_t> fxb_bytes(const FxbBank& bank) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderLen + bank.chunk.size());
  put(out, fourcc("CcnK"));
  // Counts the bytes after the first two fields: a 100-byte chunk gives 160 - 8 + 100 = 252.
  put(out, static_cast<int32_t>(kHeaderLen - 8 + bank.chunk.size()));
  put(out, fourcc("FBCh"));
  put(out, kFormatVersion);
  put(out, bank.fx_id);
  put(out, bank.fx_version);
  put(out, bank.nbr_programs);
  out.insert(out.end(), kReservedLen, 0);
  put(out, static_cast<int32_t>(bank.chunk.size()));
  out.insert(out.end(), bank.chunk.begin(), bank.chunk.end());
  return out;
}

bool parse_fxb(const std::vector<uint8_t>& bytes, FxbBank& bank, std::string* error_ptr) {
  if (bytes.size() < kHeaderLen) return fail(error_ptr, "shorter than a bank header");
  if (get(bytes, 0) != fourcc("CcnK")) return fail(error_ptr, "not a VST bank or program file");
  if (get(bytes, 8) != fourcc("FBCh")) return fail(error_ptr, "not a bank of chunk data");
  const auto rest = static_cast<uint32_t>(get(bytes, 4));
  const auto chunk_len = static_cast<uint32_t>(get(bytes, 156));
  // Both sums are taken in 64 bits, so a huge field such as 0xFFFFFFFF cannot wrap round to match.
  if (uint64_t(rest) + 8 != bytes.size() || uint64_t(chunk_len) + kHeaderLen != bytes.size()) {
    return fail(error_ptr, "the sizes in the header disagree with the file's length");
  }
  bank.fx_id = get(bytes, 16);
  bank.fx_version = get(bytes, 20);
  bank.nbr_programs = get(bytes, 24);
  // Given the check above, this is exactly chunk_len bytes.
  bank.chunk.assign(bytes.begin() + kHeaderLen, bytes.end());
  return true;
}

bool write_fxb_file(const std::string& path, const FxbBank& bank, std::string* error_ptr) {
  // Refused before any file is touched.
  if (bank.chunk.empty()) return fail(error_ptr, "the plug-in gave no bank chunk");
  const std::vector<uint8_t> bytes = fxb_bytes(bank);
  // The process id in the name keeps two processes writing the same path from sharing one
  // temporary file.
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Checked after the flush, so errors in writing out the buffer count too.
    if (!out) {
      std::remove(temp.c_str());
      return fail(error_ptr, "cannot write " + temp);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail(error_ptr, "cannot write " + path);
  }
  return true;
}

bool read_fxb_file(const std::string& path, FxbBank& bank, std::string* error_ptr) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error_ptr, "cannot open " + path);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(error_ptr, "cannot read " + path);
  std::string why;
  // The parser's reason is prefixed with the file's path.
  if (!parse_fxb(bytes, bank, &why)) return fail(error_ptr, path + ": " + why);
  return true;
}

}  // namespace vsthost
