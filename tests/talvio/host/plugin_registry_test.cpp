// The built plug-in over a damaged registry: whatever the current user's hive
// file holds, the plug-in loads and processes, and the values that can still
// be read are kept. A table of damages, then a short fuzz of damaged hives.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VstHost.h"
#include "hive_test_support.h"
#include "plugin_suite.h"
#include "sys/PersistentKeyList.h"

#ifndef FUZZ_HIVES
#define FUZZ_HIVES 30
#endif

namespace {

namespace fs = std::filesystem;
using hivetest::file_text;
using hivetest::WorldScope;

std::string user_hive() { return hivetest::hive_path("HKEY_CURRENT_USER"); }

std::vector<fs::path> damaged_copies() { return hivetest::damaged_copies("HKEY_CURRENT_USER"); }

// A value below the current user's software key, or "(none)".
std::string value_of(const char* path, const char* name) {
  try {
    sys::PersistentKeyList list(path, false);
    std::string value;
    return list.get_value(name, value) == 0 ? value : "(none)";
  } catch (...) {
    return "(none)";
  }
}

// Another program's value, in a key of its own at the hive's root: the last
// key of the hive file.
void write_other_value() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Zzz Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("yes"), 4), ERROR_SUCCESS);
  RegCloseKey(key);
}

std::string other_value() { return hivetest::text_of(HKEY_CURRENT_USER, "Zzz Other", "Kept"); }

constexpr char kOtherKeyLines[] = "[Zzz Other]\nKept=1:yes%00\n";

class PluginRegistry : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  // The plug-in is built by the host, processes a block of a saw with finite
  // output, and is closed.
  static void expect_loads_and_processes() {
    auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(fx) << "the host got no plug-in";
    fx->start(44100.0f, 256);
    std::vector<std::vector<float>> in(2, std::vector<float>(512)), out;
    for (size_t f = 0; f < in[0].size(); ++f) in[0][f] = in[1][f] = float(f % 100) / 50.0f - 1.0f;
    fx->process(in, out);
    ASSERT_EQ(out.size(), 2u);
    for (const std::vector<float>& chn : out) {
      ASSERT_EQ(chn.size(), 512u);
      for (float v : chn) ASSERT_TRUE(std::isfinite(v));
    }
  }

  // The current user's hive of a world where the plug-in ran once, with the
  // binding options the user changed and another program's value.
  static std::string used_hive() {
    WorldScope world;
    EXPECT_EQ(sys::PersistentKeyList("Tarvel/Velbrin", true).set_value("NRPN Compatibility", "0"), 0);
    EXPECT_EQ(sys::PersistentKeyList("Tarvel", true).set_value("Autobind Mode", "0"), 0);
    write_other_value();
    expect_loads_and_processes();
    return file_text(user_hive());
  }

  // The hive of a world where the plug-in never ran: its software key is empty.
  static std::string fresh_hive() {
    WorldScope world;
    write_other_value();
    return file_text(user_hive());
  }
};

TEST_F(PluginRegistry, DamagedHivesAsATable) {
  const std::string used = used_hive();
  ASSERT_NE(used.find("[Software]\n"), std::string::npos) << used;
  ASSERT_NE(used.find("NRPN Compatibility=1:0%00\n"), std::string::npos) << used;
  ASSERT_TRUE(used.ends_with(kOtherKeyLines)) << used;
  auto replaced = [&used](const std::string& from, const std::string& to) {
    std::string text = used;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    bool kept_aside;
    // After the plug-in ran: the binding options ("1" when the plug-in had to
    // write its default) and the other program's value.
    const char* nrpn;
    const char* autobind;
    const char* kept;
  };
  const Case cases[] = {
      {"intact", used, false, "0", "0", "yes"},
      {"header wrong", replaced("HIVE 1", "HIVE\x01"), true, "1", "1", "(none)"},
      {"only the header and a damaged [Software] line", "VELBRIN REGISTRY HIVE 1\n[]\n[Soft\xe4re]\n", true, "1", "1",
       "(none)"},
      {"[Software] line damaged", replaced("[Software]\n", "[Software\\\\]\n"), true, "0", "0", "yes"},
      // Cut into the next key's line: that key's values are lost with it.
      {"[Software] line cut", replaced("[Software]\n", "[Soft"), true, "0", "1", "yes"},
      {"a value line cut", replaced("NRPN Compatibility=1:0%00\n", "NRPN Compatibility=1\n"), true, "1", "0", "yes"},
      {"a key line merged with its value", replaced("[Software\\Tarvel\\Velbrin]\n", "[Software\\Tarvel\\Velbrin]"),
       true, "1", "0", "yes"},
      {"a long odd value inserted", replaced("[Software]\n", "[Software]\n" + std::string(70000, '%') + "=1:x\n"),
       true, "0", "0", "yes"},
      {"binary garbage", std::string("\0\x01\xff\xfeMZ\x90\0\n[Software]\n", 14), true, "1", "1", "(none)"},
      {"an empty file", "", false, "1", "1", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldScope world;
    hivetest::write_file(user_hive(), c.text);
    expect_loads_and_processes();
    EXPECT_EQ(value_of("Tarvel/Velbrin", "NRPN Compatibility"), c.nrpn);
    EXPECT_EQ(value_of("Tarvel", "Autobind Mode"), c.autobind);
    EXPECT_EQ(other_value(), c.kept);
    const std::vector<fs::path> copies = damaged_copies();
    ASSERT_EQ(copies.size(), c.kept_aside ? 1u : 0u);
    if (c.kept_aside) {
      EXPECT_EQ(file_text(copies[0]), c.text) << "the damaged file is kept as it was";
    }
  }
}

// A hive that cannot be read at all: the binding options keep their defaults,
// which is said on the debugger output, and the plug-in works.
TEST_F(PluginRegistry, AnUnreadableHiveLeavesTheBindingOptionsAtTheirDefaults) {
  WorldScope world;
  fs::create_directories(user_hive());  // a folder where the hive file should be
  testing::internal::CaptureStderr();
  expect_loads_and_processes();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("mppi::MidiAutoBindSettings::load() : Cannot read \"NRPN Compatibility\" in \"Tarvel/Velbrin\""),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("mppi::MidiAutoBindSettings::load() : Cannot read \"Autobind Mode\" in \"Tarvel\""),
            std::string::npos)
      << said;
  EXPECT_TRUE(fs::is_directory(user_hive())) << "nothing was written in its place";
}

// Hives of a fresh and of a used world, damaged at random (bytes changed,
// lines cut, merged or dropped, long and odd lines inserted) anywhere between
// the header and the last key: the plug-in always loads and processes, the
// last key's value survives, and a copy kept aside is the damaged file as it
// was.
TEST_F(PluginRegistry, FuzzedHives) {
  const std::string base_arr[] = {fresh_hive(), used_hive()};
  for (const std::string& base : base_arr) ASSERT_TRUE(base.ends_with(kOtherKeyLines)) << base;

  std::mt19937 rng(20240537u);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const char* odd_lines[] = {"[", "]", "[]]]", "=", "=1:", "x=1:", "%", "%%%=1:%%", "[\\\\]", "x=4294967296:y",
                             "[Software\\Tarvel\\Velbrin]", "NRPN Compatibility=1:2%00", "[Software", "Kept=1:no"};
  for (int round = 0; round < FUZZ_HIVES && !HasFatalFailure(); ++round) {
    const std::string& used = base_arr[round % 2];
    const size_t body_begin = used.find('\n') + 1;
    const size_t body_end = used.size() - std::strlen(kOtherKeyLines);
    std::string body = used.substr(body_begin, body_end - body_begin);
    std::ostringstream done;
    const size_t nbr_changes = 1 + pick(3);
    for (size_t change = 0; change < nbr_changes; ++change) {
      const size_t at = body.empty() ? 0 : pick(body.size());
      switch (pick(5)) {
        case 0:  // bytes changed, all but the last line's end
          for (size_t n = 1 + pick(4), pos = at; n > 0 && pos + 1 < body.size(); --n, pos += 1 + pick(8)) {
            body[pos] = static_cast<char>(pick(256));
          }
          done << " bytes@" << at;
          break;
        case 1: {  // a line cut at `at`
          const size_t end = body.find('\n', at);
          if (end != std::string::npos) body.erase(at, end - at);
          done << " cut@" << at;
          break;
        }
        case 2: {  // merged with the next line
          const size_t end = body.find('\n', at);
          if (end != std::string::npos && end + 1 < body.size()) body.erase(end, 1);
          done << " merge@" << at;
          break;
        }
        case 3: {  // a line dropped
          const size_t begin = body.rfind('\n', at);
          const size_t from = begin == std::string::npos ? 0 : begin + 1;
          const size_t end = body.find('\n', from);
          if (end != std::string::npos) body.erase(from, end + 1 - from);
          done << " drop@" << at;
          break;
        }
        default: {  // a long or odd line inserted at a line's start
          const size_t begin = body.rfind('\n', at);
          const size_t from = begin == std::string::npos ? 0 : begin + 1;
          std::string line;
          if (pick(3) == 0) {
            line = "Long" + std::to_string(round) + "=1:";
            for (size_t n = 1000 + pick(30000); n > 0; --n) line += static_cast<char>(1 + pick(255));
          } else {
            line = odd_lines[pick(std::size(odd_lines))];
          }
          body.insert(from, line + "\n");
          done << " insert@" << from;
          break;
        }
      }
    }
    const std::string text = used.substr(0, body_begin) + body + used.substr(body_end);
    SCOPED_TRACE(testing::Message() << "round " << round << ":" << done.str());
    WorldScope world;
    hivetest::write_file(user_hive(), text);
    expect_loads_and_processes();
    EXPECT_EQ(other_value(), "yes");
    const std::vector<fs::path> copies = damaged_copies();
    ASSERT_LE(copies.size(), 1u);
    if (!copies.empty()) {
      EXPECT_EQ(file_text(copies[0]), text);
    }
  }
}

}  // namespace
