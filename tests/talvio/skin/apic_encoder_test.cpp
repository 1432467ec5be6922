// The skin encoder: PNG pictures of every kind round-trip through the APIC
// layout; what it cannot encode stops the build with the file and the reason;
// mutated PNG files never make it misbehave.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ApicEncoder.h"
#include "program_end.h"
#include "skin_support.h"

#ifndef FUZZ_ROUNDS
// The guard defines the round count only when the compiler was not handed one, so a build can
// raise it without editing this file.
#define FUZZ_ROUNDS 300
#endif

namespace fs = std::filesystem;
using skin_test::make_png;
using skin_test::unpack_apic;

namespace {

// A picture of exactly `colours` colours (every pixel its own when that is
// at least the pixel count), with alpha varying when asked for.
std::vector<uint8_t> pattern(int w, int h, bool alpha, bool grey, int colours) {
  // Four RGBA bytes per pixel, row by row; the size_t cast comes before the multiplication so it
  // is not done in int.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // When colours is at least w*h, every pixel gets its own k; otherwise k cycles. For example,
      // with 37x23 = 851 pixels and 100000 colours, k runs from 0 to 850, and with 200 colours
      // pixel (1, 0) gets k = 7.
      const int k = colours >= w * h ? y * w + x : (x * 7 + y * 13) % colours;
      p[0] = static_cast<uint8_t>(k * 37);
      // Red (k*37) and blue (255-k) repeat every 256 values of k, so green (k/256*60+20) tells
      // those values apart: k = 300 gives red 92, green 80, blue 211.
      p[1] = grey ? p[0] : static_cast<uint8_t>(k / 256 * 60 + 20);
      p[2] = grey ? p[0] : static_cast<uint8_t>(255 - k);
      // Alpha follows (x + 3y) % 256 so that an alpha picture has many different levels; otherwise
      // every pixel is fully opaque.
      p[3] = alpha ? static_cast<uint8_t>((x + y * 3) % 256) : 255;
    }
  return px;
}

// One round-trip case: the kind and bits given to encode, the libpng format the PNG is written in,
// and the pattern's alpha, grey and colour settings.
struct RoundTrip {
  const char* what;
  int kind, bits;
  unsigned png_format;
  bool alpha, grey;
  int colours;
};

}  // namespace

TEST(ApicEncoder, EveryKindReadsBackAsThePngsPixels) {
  const RoundTrip cases[] = {
      {"opaque palette from a colour-mapped PNG", 0, 8, PNG_FORMAT_RGB_COLORMAP, false, false, 200},
      {"opaque palette from an RGB PNG, 256 colours", 0, 8, PNG_FORMAT_RGB, false, false, 256},
      {"opaque 24-bit from an RGB PNG", 0, 24, PNG_FORMAT_RGB, false, false, 100000},
      {"opaque 24-bit from a grey PNG", 0, 24, PNG_FORMAT_GRAY, false, true, 100000},
      {"alpha palette from an RGBA PNG", 1, 8, PNG_FORMAT_RGBA, true, false, 256},
      {"alpha palette from a colour-mapped PNG with transparency", 1, 8, PNG_FORMAT_RGBA_COLORMAP, true, false, 30},
      {"alpha 24-bit from an RGBA PNG", 1, 24, PNG_FORMAT_RGBA, true, false, 100000},
      {"one-colour font from a grey PNG", 2, 0, PNG_FORMAT_GRAY, false, true, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = 37, h = 23;
    auto source = pattern(w, h, c.alpha, c.grey, c.colours);
    // With alphas 0, 120 and 240 cycling every three pixels, 30 colours make at most 90
    // colour-alpha pairs, which stays under the colour map's 256 entries.
    if (c.png_format == PNG_FORMAT_RGBA_COLORMAP)  // a colour map holds each colour-alpha pair once
      for (size_t i = 0; i < source.size(); i += 4) source[i + 3] = static_cast<uint8_t>((i / 4 % 3) * 120);
    const auto png = make_png(w, h, source, c.png_format);
    ASSERT_FALSE(png.empty());
    apic::Image decoded;
    std::string why;
    // libpng's own decoding is the reference the encoded pixels are compared with.
    ASSERT_TRUE(apic::decode_png(png, decoded, why)) << why;
    std::vector<uint8_t> out;
    // The Spec fields are in the order kind, bits, marker, width, height; marker -1 must come back
    // in the header.
    ASSERT_TRUE(apic::encode(png, {c.kind, c.bits, -1, w, h}, out, why)) << why;

    skin_test::ApicHeader hd;
    std::vector<uint8_t> back;
    ASSERT_TRUE(unpack_apic(out.data(), out.size(), hd, back, why)) << why;
    EXPECT_EQ(hd.marker, -1);
    // 36 bytes are the nine 32-bit header fields.
    EXPECT_EQ(hd.header_size, 36);
    EXPECT_EQ(hd.kind, c.kind);
    EXPECT_EQ(hd.bpp, c.bits);
    EXPECT_EQ(hd.width, w);
    EXPECT_EQ(hd.height, h);
    EXPECT_EQ(hd.palette_size, c.bits == 8 ? 256 : 0);
    EXPECT_EQ(hd.palette_offset, c.bits == 8 ? 36 : 0);
    // 8-bit kinds put a 256-entry palette of 4-byte entries straight after the header, so pixels
    // start at 36 + 1024 = 1060; the other kinds start at 36.
    EXPECT_EQ(hd.pixel_offset, c.bits == 8 ? 1060 : 36);
    // These are the bytes per pixel that unpack_apic uses. For example, the alpha palette case
    // gives 1060 + 2 * 37 * 23 = 2762 bytes.
    const size_t bytes = c.kind == 2 ? 1 : c.bits == 24 ? 4 : c.kind == 1 ? 2 : 1;
    EXPECT_EQ(out.size(), static_cast<size_t>(hd.pixel_offset) + bytes * w * h);
    EXPECT_EQ(back, decoded.rgba);
    // The colour-mapped case with transparency is compared only with libpng's decoding.
    if (c.png_format != PNG_FORMAT_RGBA_COLORMAP) {
      EXPECT_EQ(back, source);
    }
  }
}

TEST(ApicEncoder, RefusesWhatItCannotEncodeWithTheReason) {
  const int w = 20, h = 14;
  // With 300 colours on 20x14 = 280 pixels, every pixel has its own colour; 280 is more than a
  // palette kind can hold.
  const auto rgb = make_png(w, h, pattern(w, h, false, false, 300), PNG_FORMAT_RGB);
  const auto rgba = make_png(w, h, pattern(w, h, true, false, 300), PNG_FORMAT_RGBA);
  const auto grey = make_png(w, h, pattern(w, h, false, true, 300), PNG_FORMAT_GRAY);
  auto cut = rgb;
  // Half a file keeps the PNG signature but ends partway through its chunks.
  cut.resize(cut.size() / 2);
  auto bad_crc = rgb;
  // Offset 30 lies in the IHDR checksum (bytes 29 to 32, after the 8-byte signature, the length,
  // the type and 13 data bytes), so the checksum stops matching.
  bad_crc[30] ^= 0x55;  // inside IHDR
  const struct {
    const char* what;
    std::vector<uint8_t> png;
    apic::Spec spec;
    const char* reason;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, {0, 24, 1, w, h}, "not a PNG file"},
      {"empty file", {}, {0, 24, 1, w, h}, "not a PNG file"},
      {"cut short", cut, {0, 24, 1, w, h}, "unreadable PNG"},
      {"damaged header", bad_crc, {0, 24, 1, w, h}, "unreadable PNG"},
      {"too many colours, opaque palette", rgb, {0, 8, 1, w, h}, "more than 256 colours"},
      {"too many colours, alpha palette", rgba, {1, 8, 1, w, h}, "more than 256 colours"},
      {"narrower than the manifest", rgb, {0, 24, 1, w + 1, h}, "size 20x14, the manifest says 21x14"},
      {"wider than the manifest", rgb, {0, 24, 1, w - 1, h}, "size 20x14, the manifest says 19x14"},
      {"taller than the manifest", rgb, {0, 24, 1, w, h - 4}, "size 20x14, the manifest says 20x10"},
      {"transparency in an opaque kind", rgba, {0, 24, 1, w, h}, "transparent pixels in an opaque picture"},
      {"colour in a font strip", rgb, {2, 0, 1, w, h}, "one-colour font strip must be opaque grey"},
      {"transparency in a font strip", rgba, {2, 0, 1, w, h}, "one-colour font strip must be opaque grey"},
      {"unknown format", grey, {1, 16, 1, w, h}, "kind 1 with 16 bits is no picture format"},
      {"font kind with 8 bits", grey, {2, 8, 1, w, h}, "kind 2 with 8 bits is no picture format"},
      {"marker 0", grey, {2, 0, 0, w, h}, "marker must not be 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out;
    std::string why;
    EXPECT_FALSE(apic::encode(c.png, c.spec, out, why));
    // The reason only has to contain the phrase; the encoder may add more text, such as the actual
    // and expected sizes in that order.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

namespace {

struct ToolRun {
  int status;
  std::string output;
};

ToolRun run_tool(const std::string& args) {
  // The tool path is quoted for the shell, and 2>&1 folds error messages into the captured output.
  const std::string cmd = std::string("'") + APIC_TOOL + "' " + args + " 2>&1";
  ToolRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  // If the process cannot be started, the status stays -1 and the output stays empty.
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // pclose returns the wait status, which is non-zero when the tool exits with a failure.
  r.status = pclose(p);
  return r;
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream o(p, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// The build runs the tool once per picture: a refusal fails that step (and so
// the build) with a message naming the file and the reason, and leaves no
// resource behind, not even one from an earlier build.
TEST(ApicEncoder, ToolStopsTheBuildNamingFileAndReason) {
  // The process id in the folder name keeps test processes that run at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("velbrin-apic-" + std::to_string(getpid()));
  testsupport::remove_when_the_program_ends(dir);
  fs::create_directories(dir);
  const int w = 20, h = 14;
  write_file(dir / "text.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  write_file(dir / "colours.png", make_png(w, h, pattern(w, h, false, false, 300), PNG_FORMAT_RGB));
  // Ten colours fit a palette, so this file is the one that the final run encodes as an opaque
  // palette picture.
  write_file(dir / "fine.png", make_png(w, h, pattern(w, h, false, false, 10), PNG_FORMAT_RGB));
  const struct {
    const char* file;
    const char* spec;
    const char* reason;
  } refusals[] = {
      {"text.png", "--kind 0 --bits 24 --marker 1 --size 20x14", "not a PNG file"},
      {"colours.png", "--kind 1 --bits 8 --marker 1 --size 20x14", "more than 256 colours"},
      {"fine.png", "--kind 0 --bits 24 --marker 1 --size 21x14", "size 20x14, the manifest says 21x14"},
      {"missing.png", "--kind 0 --bits 24 --marker 1 --size 20x14", "cannot be opened"},
  };
  const fs::path out = dir / "out.apic";
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.file);
    // A stale output before each refusal checks that a refusal removes the old resource rather
    // than keeping it.
    write_file(out, {1, 2, 3});  // an earlier build's resource
    const auto run = run_tool(std::string(r.spec) + " '" + (dir / r.file).string() + "' '" + out.string() + "'");
    EXPECT_NE(run.status, 0);
    // The message must read "<path>: <reason>", with the full path as it was passed to the tool.
    EXPECT_NE(run.output.find((dir / r.file).string() + ": " + r.reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("error"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir / "out.apic.tmp"));
  }
  const auto ok = run_tool("--kind 0 --bits 8 --marker 1 --size 20x14 '" + (dir / "fine.png").string() + "' '" +
                           out.string() + "'");
  EXPECT_EQ(ok.status, 0) << ok.output;
  // 1060 bytes of header and palette plus one index byte for each of the 280 pixels gives 1340.
  EXPECT_EQ(fs::file_size(out), 1060u + 20 * 14);
  fs::remove_all(dir);
}

// Recomputes every complete chunk's checksum, so that mutations reach the
// decoder instead of stopping at the first checksum.
void fix_crcs(std::vector<uint8_t>& png) {
  // The walk starts after the 8-byte signature; each chunk is a 4-byte big-endian length, a 4-byte
  // type, the data and a 4-byte checksum, which is 12 bytes plus the data.
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const size_t len = (size_t(png[pos]) << 24) | (size_t(png[pos + 1]) << 16) | (size_t(png[pos + 2]) << 8) | png[pos + 3];
    // Written as a subtraction so that a huge length cannot overflow; the walk stops at the first
    // chunk that runs past the end and leaves that chunk and everything after it untouched.
    if (len > png.size() - pos - 12) break;
    // The checksum covers the type and the data (len + 4 bytes from pos + 4) and is stored
    // big-endian after the data. For IHDR (len 13) it covers bytes 12 to 28 and is written at 29
    // to 32.
    const uLong crc = crc32(0, png.data() + pos + 4, static_cast<uInt>(len + 4));
    for (int i = 0; i < 4; ++i) png[pos + 8 + len + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += len + 12;
  }
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Uses the same walk as fix_crcs: checksums are not checked, and a truncated last chunk is
// dropped.
std::vector<Chunk> chunks_of(const std::vector<uint8_t>& png) {
  std::vector<Chunk> out;
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const size_t len = (size_t(png[pos]) << 24) | (size_t(png[pos + 1]) << 16) | (size_t(png[pos + 2]) << 8) | png[pos + 3];
    if (len > png.size() - pos - 12) break;
    out.push_back({std::string(png.begin() + pos + 4, png.begin() + pos + 8),
                   std::vector<uint8_t>(png.begin() + pos + 8, png.begin() + pos + 8 + len)});
    pos += len + 12;
  }
  return out;
}

std::vector<uint8_t> png_of(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const auto& c : chunks) {
    const size_t n = c.data.size();
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(n >> (8 * i)));
    png.insert(png.end(), c.type.begin(), c.type.end());
    png.insert(png.end(), c.data.begin(), c.data.end());
    // Four zero bytes hold the place of each checksum until fix_crcs fills them in.
    png.insert(png.end(), 4, 0);
  }
  fix_crcs(png);
  return png;
}

// Mutations that get past the file's checksums: header fields other than the
// size, the inflated pixel rows (filter bytes, indices, length), and chunks
// dropped, repeated or replaced.
std::vector<uint8_t> mutate_structure(const std::vector<uint8_t>& seed, std::mt19937& rng) {
  auto chunks = chunks_of(seed);
  std::vector<uint8_t> raw;
  for (const auto& c : chunks)
    if (c.type == "IDAT") raw.insert(raw.end(), c.data.begin(), c.data.end());
  uLongf size = 1 << 16;  // more than any seed's rows
  std::vector<uint8_t> rows(size);
  // A seed whose rows do not inflate, or inflate to more than 64 KiB, comes back unmutated.
  if (uncompress(rows.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return seed;
  rows.resize(size);
  switch (rng() % 4) {
    case 0:  // bit depth, colour type, methods, interlace
      // The first chunk is taken as IHDR, whose data bytes 8 to 12 are the five single-byte
      // fields; one time in four a field gets any byte value, otherwise a value from 0 to 16.
      chunks[0].data[8 + rng() % 5] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 17);
      break;
    case 1:
      for (int k = 0; k < 4; ++k) rows[rng() % rows.size()] = static_cast<uint8_t>(rng());
      break;
    case 2:
      // Either half the rows are dropped, or 1 to 64 bytes of 0x07 are appended; the fill value
      // only applies to the added bytes.
      rows.resize(rng() % 2 ? rows.size() / 2 : rows.size() + 1 + rng() % 64, 0x07);
      break;
    default: {
      const size_t at = rng() % chunks.size();
      if (rng() % 2)
        chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(at));
      else
        chunks.insert(chunks.begin() + 1, Chunk{rng() % 2 ? "PLTE" : "tRNS", std::vector<uint8_t>(rng() % 800, 0x5A)});
    }
  }
  // compressBound is large enough for any input, and packed is then cut down to the real
  // compressed length.
  uLongf packed = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> idat(packed);
  compress(idat.data(), &packed, rows.data(), static_cast<uLong>(rows.size()));
  idat.resize(packed);
  std::vector<Chunk> out;
  bool placed = false;
  // Every IDAT chunk is replaced by a single one at the position of the first; the other chunks
  // keep their order.
  for (auto& c : chunks) {
    if (c.type != "IDAT") {
      out.push_back(c);
    } else if (!placed) {
      out.push_back({"IDAT", idat});
      placed = true;
    }
  }
  return png_of(out);
}

// Mutated skin pictures (bytes flipped, runs overwritten, cut, spliced): the
// encoder answers every one with a picture or a reason. Run under the address
// sanitizer with more rounds.
TEST(ApicEncoder, MutatedPngsAreRefusedOrEncodedSafely) {
  const auto manifest = skin_test::read_manifest(std::string(SKIN_DIR) + "/manifest.txt");
  ASSERT_FALSE(manifest.empty());
  std::vector<std::pair<std::vector<uint8_t>, apic::Spec>> seeds;
  for (const char* name : {"tl_01_0", "pb_39_0", "kn_12_spn", "pb_55_0", "ff_11_0", "fd_07"})
    for (const auto& e : manifest)
      if (e.name == name)
        seeds.push_back({skin_test::read_bytes(std::string(SKIN_DIR) + "/" + e.name + ".png"),
                         {e.kind, e.bits, e.marker, e.width, e.height}});
  // Each of the six names must be found in the manifest.
  ASSERT_EQ(seeds.size(), 6u);
  // A fixed seed makes every round, and any failure, repeat exactly.
  std::mt19937 rng(20240611);
  int encoded = 0;
  for (int round = 0; round < FUZZ_ROUNDS; ++round) {
    const auto& [seed, spec] = seeds[round % seeds.size()];
    auto png = seed;
    // Odd rounds get one structural mutation and no byte edits; even rounds get 1 to 4 byte edits
    // of the unchanged seed.
    if (round % 2 == 1) png = mutate_structure(seed, rng);
    const int edits = round % 2 == 1 ? 0 : 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % png.size();
      switch (rng() % 5) {
        case 0: png[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: png[at] = static_cast<uint8_t>(rng()); break;
        // at is below the size, so a cut leaves at least one byte.
        case 2: png.resize(std::max<size_t>(at, 1)); break;
        case 3:
          for (size_t k = at; k < std::min(png.size(), at + 8); ++k) png[k] = 0xFF;
          break;
        // Splices the tail of the seed, from a random offset, into the picture at at.
        default: png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), seed.begin() + rng() % seed.size(), seed.end());
      }
      if (png.empty()) break;
    }
    // Every third round keeps its broken checksums, so refusals caused by checksums still happen;
    // the other rounds get valid checksums so the edits reach the decoder.
    if (round % 3 != 0) fix_crcs(png);
    // Mutations in the header's size fields are common: also ask for other sizes.
    apic::Spec s = spec;
    // This covers rounds 3, 10, 17 and so on.
    if (round % 7 == 3) s.width = 1 + static_cast<int>(rng() % 64);
    std::vector<uint8_t> out;
    std::string why;
    // Success must yield a resource that the independent reader accepts and that has the requested
    // width; a refusal must come with a reason.
    if (apic::encode(png, s, out, why)) {
      ++encoded;
      skin_test::ApicHeader hd;
      std::vector<uint8_t> back;
      EXPECT_TRUE(unpack_apic(out.data(), out.size(), hd, back, why)) << why;
      EXPECT_EQ(hd.width, s.width);
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
  // Some mutations leave a picture that still decodes (a changed colour, a
  // changed filter byte): those are encoded like any other.
  RecordProperty("encoded", encoded);
}
