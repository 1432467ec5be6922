// The WAV files our host writes, read back byte by byte: a 32-bit float file
// carries the 18-byte format chunk of a format other than PCM.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VstHost.h"
#include "program_end.h"

// The environment handed to posix_spawn, so the spawned program sees this process's variables.
extern char** environ;

namespace {

// Reads the whole file in binary mode; a file that cannot be opened yields an empty vector, which
// then fails the size assertion in expect_float_header.
std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Little-endian, as WAV stores its numbers: the bytes 0x12 0x00 0x00 0x00 give 18. No bound is
// checked, so the caller keeps pos + 3 inside the vector.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t pos) {
  return uint32_t(b[pos]) | uint32_t(b[pos + 1]) << 8 | uint32_t(b[pos + 2]) << 16 | uint32_t(b[pos + 3]) << 24;
}
uint16_t u16_at(const std::vector<uint8_t>& b, size_t pos) { return uint16_t(b[pos] | b[pos + 1] << 8); }
std::string tag_at(const std::vector<uint8_t>& b, size_t pos) {
  return std::string(reinterpret_cast<const char*>(&b[pos]), 4);
}

// The layout of a float file of `nbr_chn` channels, `frames` frames.
void expect_float_header(const std::vector<uint8_t>& b, int nbr_chn, int rate, size_t frames) {
  // The 46 header bytes are 12 for RIFF and WAVE, 8 plus 18 for the format chunk, and 8 for the
  // data chunk's tag and length. For 2 channels and 3 frames, data_len is 24, the file is 70 bytes
  // and the RIFF size is 62.
  const uint32_t data_len = uint32_t(frames * size_t(nbr_chn) * 4);
  // This is an assertion, so a wrong size returns from this function, and the reads below never
  // run past the end of a short file.
  ASSERT_EQ(b.size(), 46u + data_len);
  EXPECT_EQ(tag_at(b, 0), "RIFF");
  EXPECT_EQ(u32_at(b, 4), b.size() - 8) << "the RIFF size covers the whole rest of the file";
  EXPECT_EQ(tag_at(b, 8), "WAVE");
  EXPECT_EQ(tag_at(b, 12), "fmt ");
  EXPECT_EQ(u32_at(b, 16), 18u) << "a format other than PCM has room for its extension's size";
  EXPECT_EQ(u16_at(b, 20), 3) << "IEEE float";
  EXPECT_EQ(u16_at(b, 22), nbr_chn);
  EXPECT_EQ(u32_at(b, 24), uint32_t(rate));
  EXPECT_EQ(u32_at(b, 28), uint32_t(rate * nbr_chn * 4)) << "bytes a second";
  EXPECT_EQ(u16_at(b, 32), nbr_chn * 4) << "bytes a frame";
  EXPECT_EQ(u16_at(b, 34), 32) << "bits a sample";
  EXPECT_EQ(u16_at(b, 36), 0) << "no extension";
  EXPECT_EQ(tag_at(b, 38), "data");
  EXPECT_EQ(u32_at(b, 42), data_len);
}

class WavFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-wav-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then names the directory it created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    testsupport::remove_when_the_program_ends(pattern);
    _dir = pattern;
  }
  void TearDown() override {
    // Removal errors are ignored, so a directory that is already gone does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }
  std::string path(const char* name) const { return _dir + "/" + name; }

 private:
  std::string _dir;
};

TEST_F(WavFile, FloatFilesCarryTheExtendedFormatChunk) {
  struct Case {
    int nbr_chn;
    int rate;
    size_t frames;
  };
  // The cases run from mono to six channels, plus a file of no frames, which is the 46-byte header
  // alone with an empty data chunk.
  const Case cases[] = {{1, 44100, 5}, {2, 48000, 3}, {6, 96000, 2}, {2, 22050, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nbr_chn << " channels, " << c.rate << " Hz, " << c.frames << " frames");
    vsthost::Audio audio;
    audio.sample_rate = c.rate;
    audio.channels.assign(size_t(c.nbr_chn), std::vector<float>(c.frames));
    for (size_t f = 0; f < c.frames; ++f) {
      // Multiples of 0.125 minus whole numbers are exact in float, which lets the exact comparison
      // after reading back hold. For example, channel 1 of frame 2 gets 0.25 - 2 = -1.75. The
      // channels also differ from each other, so a swap would show.
      for (int ch = 0; ch < c.nbr_chn; ++ch) audio.channels[size_t(ch)][f] = float(ch + 1) * 0.125f - float(f);
    }
    std::string error;
    ASSERT_TRUE(vsthost::write_wav(path("out.wav"), audio, &error)) << error;
    expect_float_header(file_bytes(path("out.wav")), c.nbr_chn, c.rate, c.frames);

    vsthost::Audio back;
    ASSERT_TRUE(vsthost::read_wav(path("out.wav"), back, &error)) << error;
    EXPECT_EQ(back.sample_rate, c.rate);
    EXPECT_EQ(back.channels, audio.channels);
  }
}

#ifdef HAS_DEMO_PLUGIN
// The program's demo, as a user runs it: the file it writes has the same header.
TEST_F(WavFile, TheDemoFileOfTheProgram) {
  const std::string out = path("demo.wav");
  std::vector<std::string> args = {VSTHOST_PATH, "demo", "--out", out};
  std::vector<char*> argv;
  // argv points into the strings of args, which must outlive the spawn; the null pointer ends the
  // list as posix_spawn requires.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, VSTHOST_PATH, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  // The test waits for the demo to end before reading its file; a nonzero exit or a death by
  // signal fails it.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vsthost demo failed";

  vsthost::Audio demo;
  std::string error;
  ASSERT_TRUE(vsthost::read_wav(out, demo, &error)) << error;
  ASSERT_EQ(demo.channels.size(), 2u);
  EXPECT_GT(demo.frames(), 0u);
  // The header is checked against the rate and frame count that read_wav found, since the demo's
  // length is not fixed in this test.
  expect_float_header(file_bytes(out), 2, demo.sample_rate, demo.frames());
  for (const std::vector<float>& chn : demo.channels) {
    for (float v : chn) ASSERT_TRUE(std::isfinite(v));
  }
}
#endif

}  // namespace
