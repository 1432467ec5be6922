// Preset-bank files: every result code from a crafted file, saving and
// reloading, and a failed save that leaves the previous file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mppi/BankFile.h"
#include "mppi/RecordReader.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;

// create_directories does nothing when the folder already exists, so every test can call this.
std::string folder() {
  const std::string dir = win32test::world_folder() + "/banks";
  fs::create_directories(dir);
  return dir;
}

// An empty vector leaves an empty file, and an existing file is truncated.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parameter i of program p holds 0.01 * (p * nbr_param + i), so in an 8x8 bank program 1,
// parameter 2 is 0.10.
mppi::BankManager make_bank(int nbr_programs, int nbr_param) {
  mppi::BankManager bank(nbr_programs);
  for (int p = 0; p < nbr_programs; ++p) {
    bank.use_program(p).set_nbr_param(nbr_param);
    for (int i = 0; i < nbr_param; ++i) bank.use_program(p)[i] = 0.01f * float(p * nbr_param + i);
    bank.use_program(p).set_name("Program " + std::to_string(p));
  }
  return bank;
}

// A whole file image: magic, length, body.
std::vector<uint8_t> image_of(const basic::SerializableInterface& obj, const char* magic = "TVPB") {
  // The image is an eight-byte header followed by the body: four magic characters, then the body
  // length as a big-endian 32-bit value, so a body of 872 bytes gives 00 00 03 68.
  std::vector<uint8_t> image(8 + static_cast<size_t>(obj.size()), 0);
  std::memcpy(image.data(), magic, 4);
  mppi::store_u32_be(&image[4], static_cast<uint32_t>(obj.size()));
  obj.write(image.data() + 8);
  return image;
}

// Serialising the whole bank lets tests compare bank state byte for byte.
std::vector<uint8_t> record_of(const mppi::BankManager& bank) {
  std::vector<uint8_t> rec(static_cast<size_t>(bank.size()));
  bank.write(rec.data());
  return rec;
}

class RefuseAll : public mppi::BankValidatorInterface {
 public:
  bool is_valid(const mppi::BankManager&) const override { return false; }
};

// Claims a size of 16 bytes but fails on every read and write, which is used to drive the
// serialisation error.
class FailingRecord : public basic::SerializableInterface {
 public:
  int read(const void*, int) override { return -1; }
  int write(void*) const override { return -1; }
  int size() const override { return 16; }
};

TEST(BankFile, ReadCodesFromCraftedFiles) {
  const std::string dir = folder();
  const mppi::BankManager eight = make_bank(8, 8);
  std::vector<uint8_t> bad_body = image_of(eight);
  // This patches the body at offset 4, just past the eight-byte header.
  mppi::store_u32_be(&bad_body[8 + 4], 12);  // slots too small for their programs
  // Nine values per program do not match the eight the target bank holds, which strict mode
  // rejects.
  std::vector<uint8_t> nine_values = image_of(make_bank(8, 9));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool strict;
    bool refuse;
    int expected;
  };
  const Case cases[] = {
      {"empty file", {}, false, false, mppi::BankFile_ERR_HEADER_SHORT},
      {"seven bytes", {'T', 'V', 'P', 'B', 0, 0, 0}, false, false, mppi::BankFile_ERR_HEADER_SHORT},
      {"body shorter than stated", {'T', 'V', 'P', 'B', 0, 0, 0, 4, 1, 2}, false, false, mppi::BankFile_ERR_BODY_SHORT},
      {"huge stated body", {'T', 'V', 'P', 'B', 0xFF, 0xFF, 0xFF, 0xF0, 1, 2}, false, false,
       mppi::BankFile_ERR_BODY_SHORT},
      {"other magic", image_of(eight, "TVPC"), false, false, mppi::BankFile_ERR_MAGIC},
      {"magic in lower case", image_of(eight, "tvpb"), false, false, mppi::BankFile_ERR_MAGIC},
      {"unreadable body", bad_body, false, false, mppi::BankFile_ERR_BODY},
      {"seven programs, strict", image_of(make_bank(7, 8)), true, false, mppi::BankFile_ERR_NBR_PROGRAMS},
      {"nine values, strict", nine_values, true, false, mppi::BankFile_ERR_NBR_PARAM},
      {"validator refuses", image_of(eight), false, true, mppi::BankFile_ERR_VALIDATOR},
      {"good file", image_of(eight), true, false, mppi::BankFile_OK},
  };
  const RefuseAll refuse;
  for (const Case& c : cases) {
    const std::string path = dir + "/case.pbk";
    write_bytes(path, c.bytes);
    // The marker name makes any partial change on a failed read show up in the record comparison.
    mppi::BankManager bank = make_bank(8, 8);
    bank.use_program(0).set_name("Untouched");
    const std::vector<uint8_t> before = record_of(bank);
    EXPECT_EQ(mppi::read_bank_file(path.c_str(), bank, c.refuse ? &refuse : nullptr, c.strict), c.expected)
        << c.what;
    // Every failing read must leave the bank byte-identical to how it was before.
    if (c.expected != mppi::BankFile_OK) {
      EXPECT_EQ(record_of(bank), before) << c.what;
    }
  }
  mppi::BankManager bank;
  // Both a path in a missing folder and a path naming a folder give the open error.
  EXPECT_EQ(mppi::read_bank_file((dir + "/missing/none.pbk").c_str(), bank, nullptr, false), mppi::BankFile_ERR_OPEN);
  EXPECT_EQ(mppi::read_bank_file(dir.c_str(), bank, nullptr, false), mppi::BankFile_ERR_OPEN);
}

TEST(BankFile, NonStrictReadTakesTheFilesShapeAndKeepsAttributes) {
  const std::string path = folder() + "/three.pbk";
  ASSERT_EQ(mppi::write_bank_file(path.c_str(), make_bank(3, 8)), 0);
  mppi::BankManager bank = make_bank(8, 8);
  bank.use_program(1).set_attribute(42);
  // A non-strict read adopts the file's three programs, yet program 1 keeps the attribute set
  // beforehand.
  ASSERT_EQ(mppi::read_bank_file(path.c_str(), bank, nullptr, false), 0);
  EXPECT_EQ(bank.get_nbr_programs(), 3);
  EXPECT_EQ(bank.use_program(1).get_attribute(), 42u);
  EXPECT_STREQ(bank.use_program(2).get_name(), "Program 2");
}

TEST(BankFile, SavedFileReloadsIdentically) {
  const std::string path = folder() + "/saved.pbk";
  const mppi::BankManager bank = make_bank(8, 8);
  ASSERT_EQ(mppi::write_bank_file(path.c_str(), bank), 0);
  const std::vector<uint8_t> bytes = read_bytes(path);
  // 880 bytes are 8 header bytes plus an 872-byte body, and 872 is 0x368, as checked in bytes 4 to
  // 7.
  ASSERT_EQ(bytes.size(), 880u);
  EXPECT_EQ(bytes[4], 0x00);
  EXPECT_EQ(bytes[5], 0x00);
  EXPECT_EQ(bytes[6], 0x03);
  EXPECT_EQ(bytes[7], 0x68);
  mppi::BankManager back = make_bank(8, 8);
  ASSERT_EQ(mppi::read_bank_file(path.c_str(), back, nullptr, true), 0);
  EXPECT_EQ(record_of(back), record_of(bank));
  const std::string again = folder() + "/again.pbk";
  ASSERT_EQ(mppi::write_bank_file(again.c_str(), back), 0);
  // Writing the reloaded bank again must give the same bytes, and no ".tmp" file may remain
  // afterwards.
  EXPECT_EQ(read_bytes(again), bytes);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  // The image in memory reads the same way.
  mppi::BankManager mem;
  EXPECT_EQ(mppi::load_bank_from_memory(bytes.data(), bytes.size(), mem, nullptr, false), 0);
  EXPECT_EQ(record_of(mem), record_of(bank));
  // From memory, a 100-byte image yields the body error and a 7-byte image the magic error.
  EXPECT_EQ(mppi::load_bank_from_memory(bytes.data(), 100, mem, nullptr, false), mppi::BankFile_ERR_BODY);
  EXPECT_EQ(mppi::load_bank_from_memory(bytes.data(), 7, mem, nullptr, false), mppi::BankFile_ERR_MAGIC);
}

TEST(BankFile, WriteCodesAndFailedSavesKeepTheOldFile) {
  const std::string dir = folder();
  EXPECT_EQ(mppi::write_bank_file((dir + "/missing/x.pbk").c_str(), make_bank(8, 8)), mppi::BankFile_ERR_OPEN);
  const std::string path = dir + "/kept.pbk";
  ASSERT_EQ(mppi::write_bank_file(path.c_str(), make_bank(8, 8)), 0);
  const std::vector<uint8_t> old_bytes = read_bytes(path);

  EXPECT_EQ(mppi::write_bank_file(path.c_str(), FailingRecord()), mppi::BankFile_ERR_SERIALIZE);
  EXPECT_EQ(read_bytes(path), old_bytes);

  // A file-size limit makes the writes come up short.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct Case {
    rlim_t limit;
    int expected;
  };
  // A 4-byte limit stops even the eight-byte header, while 100 bytes lets the header through but
  // not the 8x9 body.
  for (const Case& c : {Case{4, mppi::BankFile_ERR_HEADER_WRITE}, Case{100, mppi::BankFile_ERR_BODY_WRITE}}) {
    rlimit small = saved;
    small.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int ret = mppi::write_bank_file(path.c_str(), make_bank(8, 9));
    // The limit is restored before checking, so later writes in this process are not capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(ret, c.expected);
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
  }
}

}  // namespace
