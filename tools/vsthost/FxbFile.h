// VST bank files (".fxb") holding a plug-in's bank chunk: the header every
// host reads ("CcnK", the size of the rest, "FBCh", the format version, the
// plug-in's unique id and version, the program count, 128 reserved bytes),
// then the chunk's size and the chunk. Numbers are big-endian.
//
//   vsthost::FxbBank bank = vsthost::bank_of(*fx);
//   if (!vsthost::write_fxb_file("factory.fxb", bank, &error)) ...;
//   if (vsthost::read_fxb_file("factory.fxb", bank, &error)) fx->set_chunk(bank.chunk, false);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VstHost.h"

namespace vsthost {

struct FxbBank {
  int32_t fx_id = 0;       // the plug-in's unique id
  int32_t fx_version = 0;  // the plug-in's version
  int32_t nbr_programs = 0;
  std::vector<uint8_t> chunk;
};

// The effect's bank chunk (empty when it gave none) with its identity.
FxbBank bank_of(HostedEffect& fx);

// Written beside the target and renamed over it: a failed write leaves what
// was there.
bool write_fxb_file(const std::string& path, const FxbBank& bank, std::string* error_ptr = nullptr);
// Refuses a file that is not a chunk bank, or whose sizes disagree with its
// length.
bool read_fxb_file(const std::string& path, FxbBank& bank, std::string* error_ptr = nullptr);

// Bytes of a bank file, and the bank they hold.
std::vector<uint8_t> fxb_bytes(const FxbBank& bank);
bool parse_fxb(const std::vector<uint8_t>& bytes, FxbBank& bank, std::string* error_ptr = nullptr);

}  // namespace vsthost
