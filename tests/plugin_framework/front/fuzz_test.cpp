// Mutated chunks and bank files thrown at the readers: no crash, no leak
// (under the sanitizer build), and a refused input changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "VstHost.h"
#include "mppi/BankFile.h"
#include "mppi/RecordReader.h"
#include "win32_testing.h"

namespace {

#ifndef FUZZ_ROUNDS
// Default round count, replaceable at build time; EffectChunks runs a tenth of it.
#define FUZZ_ROUNDS 10000
#endif

// Serializes any record into a buffer sized by size(); unlike the records test's helper, write()'s
// result is not checked here.
std::vector<uint8_t> record_of(const basic::SerializableInterface& obj) {
  std::vector<uint8_t> rec(static_cast<size_t>(obj.size()));
  obj.write(rec.data());
  return rec;
}

// The seed has 8 programs of 8 values each (0.0, 0.1 … 0.7) named "Seed 0" to "Seed 7"; program 2
// also carries 5 extra bytes, so the seed has a nonzero extra-size field for the mutations to hit.
mppi::BankManager seed_bank() {
  mppi::BankManager bank(8);
  for (int p = 0; p < 8; ++p) {
    bank.use_program(p).set_nbr_param(8);
    for (int i = 0; i < 8; ++i) bank.use_program(p)[i] = 0.1f * float(i);
    bank.use_program(p).set_name("Seed " + std::to_string(p));
  }
  bank.use_program(2).set_extra_size(5);
  return bank;
}

// One mutation of the seed: flipped bytes, counts set to extremes, cut or
// grown data.
std::vector<uint8_t> mutate(const std::vector<uint8_t>& seed, std::mt19937& rng) {
  std::vector<uint8_t> data = seed;
  // Each mutation applies one to four edits, each picked from six kinds.
  const int nbr_edits = 1 + int(rng() % 4);
  for (int edit = 0; edit < nbr_edits; ++edit) {
    switch (rng() % 6) {
      case 0:
        if (!data.empty()) data[rng() % data.size()] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
        if (!data.empty()) data[rng() % data.size()] = uint8_t(rng());
        break;
      case 2: {  // a count field at a header position set to an extreme
        static const uint32_t extremes[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        // Offsets 0, 2, 4 or 6, either at the very start or shifted by 8 + k*116 for k in 0..2;
        // for example 6 with k = 1 gives 130. The 2-byte steps mean a 4-byte store can straddle
        // two fields.
        const size_t pos = (rng() % 4) * 2 + (rng() % 2 ? 0 : 8 + (rng() % 3) * 116);
        // Skipped when four bytes do not fit, so short data are left alone by this edit.
        if (pos + 4 <= data.size()) mppi::store_u32_be(&data[pos], extremes[rng() % 8]);
        break;
      }
      case 3:
        // Cuts to a random shorter length, possibly zero; empty data stay empty.
        data.resize(data.empty() ? 0 : rng() % data.size());
        break;
      case 4:
        // Grows by 0 to 63 bytes, all set to one random value.
        data.resize(data.size() + rng() % 64, uint8_t(rng()));
        break;
      default:
        // Removes a single byte only while more than four remain.
        if (data.size() > 4) data.erase(data.begin() + long(rng() % data.size()));
        break;
    }
  }
  return data;
}

TEST(Fuzz, RecordReadersAndBankLoaders) {
  // A fixed seed makes a failing round reproducible by its number.
  std::mt19937 rng(20240611u);
  const mppi::BankManager seed = seed_bank();
  const std::vector<uint8_t> bank_rec = record_of(seed);
  const std::vector<uint8_t> prog_rec = record_of(seed.use_program(2));
  // A bank image as built here: the tag "TVPB", the bank record's length big-endian, then the
  // record itself.
  std::vector<uint8_t> image(8, 0);
  std::memcpy(image.data(), "TVPB", 4);
  mppi::store_u32_be(&image[4], uint32_t(bank_rec.size()));
  image.insert(image.end(), bank_rec.begin(), bank_rec.end());
  const std::string path = win32test::world_folder() + "/fuzz.pbk";

  int taken = 0;
  for (int round = 0; round < FUZZ_ROUNDS; ++round) {
    // Rounds cycle through a program record, a bank record, and the image twice; kind 3 goes
    // through a file on disk only when round % 40 == 3, otherwise through memory.
    const int kind = round % 4;
    const std::vector<uint8_t> data = mutate(kind == 0 ? prog_rec : kind == 1 ? bank_rec : image, rng);
    // An empty mutation is handed over as a null pointer with length 0, so readers also see null
    // input.
    const void* data_ptr = data.empty() ? nullptr : data.data();
    if (kind == 0) {
      // A fresh copy of program 2 each round; a refused read must leave its record exactly as
      // before.
      mppi::ProgramSlot prog = seed.use_program(2);
      const std::vector<uint8_t> before = record_of(prog);
      if (prog.read(data_ptr, int(data.size())) == 0) {
        ++taken;
      } else {
        ASSERT_EQ(record_of(prog), before) << "round " << round;
      }
    } else if (kind == 1) {
      mppi::BankManager bank = seed;
      if (bank.read(data_ptr, int(data.size())) == 0) {
        ++taken;
        // What was taken writes and reads back unchanged.
        const std::vector<uint8_t> rec = record_of(bank);
        mppi::BankManager again;
        ASSERT_EQ(again.read(rec.data(), int(rec.size())), 0);
        ASSERT_EQ(record_of(again), rec);
      } else {
        ASSERT_EQ(record_of(bank), bank_rec) << "round " << round;
      }
    } else {
      mppi::BankManager bank = seed;
      int ret;
      if (kind == 2 || round % 40 != 3) {
        // The final flag is set on every third round, so both of its settings are exercised.
        ret = mppi::load_bank_from_memory(data_ptr, data.size(), bank, nullptr, round % 3 == 0);
      } else {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
        ret = mppi::read_bank_file(path.c_str(), bank, nullptr, round % 3 == 0);
      }
      if (ret == 0) {
        ++taken;
      } else {
        ASSERT_EQ(record_of(bank), bank_rec) << "round " << round;
      }
    }
  }
  // The mutations leave some inputs acceptable; most are refused.
  EXPECT_GT(taken, 0);
  // Fails if no mutation was ever refused, so the mutations are known to reach the readers'
  // checks.
  EXPECT_LT(taken, FUZZ_ROUNDS);
}

TEST(Fuzz, EffectChunks) {
  // Opens the stub library directly rather than through the suite fixture.
  vsthost::PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(STUB_PLUGIN_PATH, &error)) << error;
  auto fx = vsthost::HostedEffect::create(lib.entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  std::mt19937 rng(77u);
  const std::vector<uint8_t> bank = fx->get_chunk(false);
  const std::vector<uint8_t> preset = fx->get_chunk(true);
  const int rounds = FUZZ_ROUNDS / 10;
  for (int round = 0; round < rounds; ++round) {
    const bool is_preset = round % 2 == 0;
    // Taken each round because an accepted chunk changes the effect's state for the next round.
    const std::vector<uint8_t> before_bank = fx->get_chunk(false);
    const std::vector<uint8_t> data = mutate(is_preset ? preset : bank, rng);
    // Only refusals are compared: an accepted chunk may change anything, a refused one must leave
    // the bank chunk unchanged.
    if (!fx->set_chunk(data, is_preset)) {
      ASSERT_EQ(fx->get_chunk(false), before_bank) << "round " << round;
    }
    // Whatever was taken, the effect stays usable.
    const VstIntPtr program = fx->dispatch(effGetProgram);
    ASSERT_GE(program, 0);
    ASSERT_LT(program, fx->effect()->numPrograms);
    fx->effect()->setParameter(fx->effect(), 7, 0.5f);
    ASSERT_FALSE(fx->get_chunk(true).empty());
  }
}

}  // namespace
