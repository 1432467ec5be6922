// Programs, banks and their big-endian records; the DSP base classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StubDsp.h"
#include "mppi/BankManager.h"
#include "mppi/ProgramSlot.h"
#include "mppi/RecordReader.h"

namespace {

// The buffer is pre-filled with 0xEE so any byte write() skips shows up in the comparisons;
// write() must return 0.
std::vector<uint8_t> record_of(const basic::SerializableInterface& obj) {
  std::vector<uint8_t> buf(static_cast<size_t>(obj.size()), 0xEE);
  EXPECT_EQ(obj.write(buf.data()), 0);
  return buf;
}

// Values run base, base + 0.01, base + 0.02 and so on.
mppi::ProgramSlot make_program(const char* name, int nbr_param, float base) {
  mppi::ProgramSlot prog;
  prog.set_name(name);
  prog.set_nbr_param(nbr_param);
  for (int index = 0; index < nbr_param; ++index) prog[index] = base + 0.01f * index;
  return prog;
}

TEST(ProgramRecord, DefaultAndEightValueLayouts) {
  mppi::ProgramSlot prog;
  EXPECT_STREQ(prog.get_name(), "Default");
  std::vector<uint8_t> rec = record_of(prog);
  ASSERT_EQ(rec.size(), 76u);
  // Attribute 0 (bytes 0–3), name field length 64 (4–5), value count 0 (6–7), extra size 0 (8–11),
  // then the zero-padded name from byte 12; 12 + 64 gives the 76 bytes.
  const uint8_t header[] = {0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 'D', 'e', 'f', 'a', 'u', 'l', 't', 0};
  EXPECT_EQ(std::memcmp(rec.data(), header, sizeof header), 0);
  for (size_t pos = sizeof header; pos < 76; ++pos) EXPECT_EQ(rec[pos], 0) << pos;

  prog.set_nbr_param(8);
  prog[0] = 0.5f;  // 0x3F000000
  rec = record_of(prog);
  // 76 header bytes + 8 values × 4 bytes = 108.
  ASSERT_EQ(rec.size(), 108u);
  EXPECT_EQ(rec[7], 8);
  EXPECT_EQ(rec[76], 0x3F);
  EXPECT_EQ(rec[77], 0x00);

  mppi::BankManager bank(8);
  for (int index = 0; index < 8; ++index) bank.use_program(index).set_nbr_param(8);
  rec = record_of(bank);
  // 8 header bytes + 8 slots × 108 = 872; the header holds the count 8 and the slot length 0x6C =
  // 108.
  ASSERT_EQ(rec.size(), 872u);
  const uint8_t bank_header[] = {0, 0, 0, 8, 0, 0, 0, 0x6C};
  EXPECT_EQ(std::memcmp(rec.data(), bank_header, 8), 0);
}

TEST(ProgramRecord, NamesAreBoundedAndAssignmentKeepsAttribute) {
  mppi::ProgramSlot prog;
  // 70 characters are cut to 63, leaving room for the terminator in the 64-byte field.
  prog.set_name(std::string(70, 'x'));
  EXPECT_EQ(std::strlen(prog.get_name()), 63u);

  mppi::ProgramSlot src = make_program("Source", 3, 0.1f);
  src.set_attribute(7);
  mppi::ProgramSlot dst;
  dst.set_attribute(3);
  // Assignment takes name and values but keeps the target's attribute 3; the copy constructor
  // below takes the source's 7.
  dst = src;
  EXPECT_EQ(dst.get_attribute(), 3u);
  EXPECT_STREQ(dst.get_name(), "Source");
  EXPECT_EQ(dst.get_nbr_param(), 3);
  mppi::ProgramSlot copy(src);
  EXPECT_EQ(copy.get_attribute(), 7u);
}

TEST(ProgramRecord, ReadsOtherNameFieldLengthsAndShrinks) {
  // Name field of 32 bytes: values at 44, extra data after them.
  std::vector<uint8_t> rec(12 + 32 + 8 + 2, 0);
  rec[3] = 9;           // attribute
  rec[5] = 32;          // L
  rec[7] = 2;           // P
  rec[11] = 2;          // E
  std::memcpy(&rec[12], "Short", 5);
  mppi::store_f32_be(&rec[44], 0.25f);
  mppi::store_f32_be(&rec[48], 0.75f);
  rec[52] = 0xAB;
  rec[53] = 0xCD;
  // The target starts with 8 values and another name, so a successful read must shrink it to 2
  // values.
  mppi::ProgramSlot prog = make_program("Long", 8, 0.0f);
  ASSERT_EQ(prog.read(rec.data(), static_cast<int>(rec.size())), 0);
  EXPECT_EQ(prog.get_attribute(), 9u);
  EXPECT_STREQ(prog.get_name(), "Short");
  ASSERT_EQ(prog.get_nbr_param(), 2);
  EXPECT_EQ(prog[0], 0.25f);
  EXPECT_EQ(prog[1], 0.75f);
  ASSERT_EQ(prog.get_extra_size(), 2);
  EXPECT_EQ(prog.get_extra_byte(1), 0xCD);
}

TEST(ProgramRecord, RefusedRecordsChangeNothing) {
  const mppi::ProgramSlot good = make_program("Keep", 8, 0.3f);
  const std::vector<uint8_t> base = record_of(make_program("New", 8, 0.6f));
  struct Case {
    const char* what;
    // The offset 99999 is never used, since those cases have empty patches.
    size_t offset;      // byte patched (or none when >= size)
    std::vector<uint8_t> patch;
    int len;            // bytes given to the reader
  };
  const int full = static_cast<int>(base.size());
  // Patches give a 16-bit name field of 0x8000 and a value count of 0xFFFF (negative as signed),
  // an extra size of 0x80000000, extra data one byte past the end, a name field of 0x7FFF, and 9
  // values where 8 are stored.
  const Case cases[] = {
      {"empty", 99999, {}, 0},
      {"header only", 99999, {}, 11},
      {"one value short", 99999, {}, full - 1},
      {"negative length", 99999, {}, -5},
      {"negative name field", 4, {0x80, 0x00}, full},
      {"negative value count", 6, {0xFF, 0xFF}, full},
      {"negative extra", 8, {0x80, 0, 0, 0}, full},
      {"extra beyond data", 8, {0, 0, 0, 1}, full},
      {"huge extra", 8, {0x7F, 0xFF, 0xFF, 0xFF}, full},
      {"name field beyond data", 4, {0x7F, 0xFF}, full},
      {"more values than data", 6, {0x00, 0x09}, full},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rec = base;
    for (size_t pos = 0; pos < c.patch.size(); ++pos) rec[c.offset + pos] = c.patch[pos];
    mppi::ProgramSlot prog = good;
    EXPECT_NE(prog.read(rec.data(), c.len), 0) << c.what;
    // Compared with the untouched program's record: a refusal must change nothing, attribute and
    // name included.
    EXPECT_EQ(record_of(prog), record_of(good)) << c.what;
  }
}

TEST(BankRecord, ReadResizesAndRefusesBadCounts) {
  mppi::BankManager three(3);
  for (int index = 0; index < 3; ++index) three.set_program(index, make_program("Three", 8, 0.1f * index));
  // 8 + 3 × 108 = 332 bytes.
  const std::vector<uint8_t> rec = record_of(three);

  mppi::BankManager bank(8);
  // An 8-program bank reading a 3-program record shrinks to 3 programs.
  ASSERT_EQ(bank.read(rec.data(), static_cast<int>(rec.size())), 0);
  EXPECT_EQ(bank.get_nbr_programs(), 3);
  EXPECT_EQ(record_of(bank), rec);

  const std::vector<uint8_t> kept = record_of(bank);
  struct Case {
    const char* what;
    std::vector<uint8_t> header;  // replaces the first 8 bytes
    int len;
  };
  const int full = static_cast<int>(rec.size());
  // Headers: 7 bytes only; count 0xFFFFFFFF; 4 programs where 3 fit; a huge count with 108-byte
  // slots or with 0-byte slots; slot length 0xFFFFFF94 (−108 as signed); 100-byte slots for
  // 108-byte programs.
  const Case cases[] = {
      {"short", {0, 0, 0, 3, 0, 0, 0, 108}, 7},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 108}, full},
      {"count beyond data", {0, 0, 0, 4, 0, 0, 0, 108}, full},
      {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 108}, full},
      {"zero slot length", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, full},
      {"negative slot length", {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0x94}, full},
      {"slot smaller than program", {0, 0, 0, 3, 0, 0, 0, 100}, full},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = rec;
    std::memcpy(bad.data(), c.header.data(), 8);
    // The bank keeps the 3-program state from the good read after every refusal.
    EXPECT_NE(bank.read(bad.data(), c.len), 0) << c.what;
    EXPECT_EQ(record_of(bank), kept) << c.what;
  }
}

TEST(BankRecord, ProgramsOfUnequalLengthStayInTheirSlots) {
  mppi::BankManager bank(3);
  bank.set_program(0, make_program("Small", 1, 0.1f));
  bank.set_program(1, make_program("Big", 9, 0.2f));
  bank.set_program(2, make_program("Mid", 4, 0.3f));
  const std::vector<uint8_t> rec = record_of(bank);
  // Every slot takes the largest program's length: 76 + 9 × 4 = 112, so 8 + 3 × 112 = 344 bytes.
  ASSERT_EQ(rec.size(), 8u + 3u * (76u + 36u));
  mppi::BankManager back;
  ASSERT_EQ(back.read(rec.data(), static_cast<int>(rec.size())), 0);
  ASSERT_EQ(back.get_nbr_programs(), 3);
  EXPECT_EQ(back.use_program(0).get_nbr_param(), 1);
  EXPECT_EQ(back.use_program(1).get_nbr_param(), 9);
  EXPECT_STREQ(back.use_program(2).get_name(), "Mid");
  // Writing the bank that was read back reproduces the record byte for byte, slot padding
  // included.
  EXPECT_EQ(record_of(back), rec);
}

TEST(DspBase, ParametersAndSettingPath) {
  int alive = 0;
  stub::StubDsp dsp(3);
  // The stub counts live parameters through this pointer: three once init() has built them.
  dsp._alive_ptr = &alive;
  EXPECT_EQ(dsp.get_nbr_param(), 3);  // before init
  ASSERT_EQ(dsp.init(), 0);
  EXPECT_EQ(alive, 3);
  EXPECT_EQ(dsp.get_setting_path(), "Tarvel/Stub");
  EXPECT_EQ(dsp.get_info_num("no such key"), 0.0);
  EXPECT_EQ(dsp.get_info_str("no such key"), "");
  // The const and non-const accessors return the same manager object.
  EXPECT_EQ(&dsp.use_setting_mgr(), &static_cast<const stub::StubDsp&>(dsp).use_setting_mgr());

  mppi::NormalizedParamInterface& param = dsp.use_param(1);
  EXPECT_FLOAT_EQ(param.get_nrm_val(), 0.5f);
  EXPECT_FLOAT_EQ(param.get_def_nrm_val(), 0.5f);
  EXPECT_EQ(param.get_aux_val(), 0.0f);
  EXPECT_EQ(param.get_level(), 2);
  // A normalized 0.25 gives the natural value 2.5, and the DSP records one notification for it.
  param.apply_nrm_val(0.25f);
  EXPECT_DOUBLE_EQ(param.get_nat_val(), 2.5);
  EXPECT_EQ(dsp._nbr_notify, 1);

  mppi::ProgramSlot prog;
  // Storing sizes the program to the DSP's 3 parameters and copies their normalized values.
  dsp.store_param_values(prog);
  ASSERT_EQ(prog.get_nbr_param(), 3);
  EXPECT_FLOAT_EQ(prog[1], 0.25f);

  // A parameter also held elsewhere survives the release; the others go.
  mppi::CountedPtr<mppi::NormalizedParamInterface> held(new stub::LinearParam("Held", &alive));
  dsp.add_param(held);
  // Two owners now: the test's pointer and the DSP.
  EXPECT_EQ(held.use_count(), 2);
  // deinit() drops the DSP's references: its own three parameters are destroyed, while the held
  // one survives through the test's pointer, leaving one counted as alive.
  dsp.deinit();
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(dsp.get_nbr_params_added(), 0);
}

}  // namespace
