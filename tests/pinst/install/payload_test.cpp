// The payload as the plug-in and its hosts read it: the preset banks through
// the plug-in's bank reader, the settings text through its settings reader
// and writer, the host's bank file through our host and the built plug-in,
// and the installer's two fonts as FreeType names them.
#include <gtest/gtest.h>
#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FxbFile.h"
#include "win32_testing.h"
#include "VstHost.h"
#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyFactory.h"
#include "basic/ConfKeyMulti.h"
#include "basic/SettingMgrInterface.h"
#include "mppi/BankFile.h"
#include "mppi/BankManager.h"
#include "payload_list.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using install_test::PayloadFile;

std::vector<PayloadFile> payload() { return install_test::payload(PINST_PAYLOAD_LIST); }

PayloadFile file_of(const std::string& rc_id) {
  for (const PayloadFile& f : payload())
    if (f.rc_id == rc_id) return f;
  ADD_FAILURE() << rc_id << " is not in the payload";
  return {};
}

std::string name_of(const PayloadFile& f) { return f.pattern.substr(f.pattern.rfind('\\') + 1); }

// The program names of a bank source, in order.
std::vector<std::string> source_names(const std::string& source) {
  std::vector<std::string> names;
  std::ifstream in(source);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string name = line.substr(0, line.find('|'));
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> bank_names(const mppi::BankManager& bank) {
  std::vector<std::string> names;
  for (int i = 0; i < bank.get_nbr_programs(); ++i) names.push_back(bank.use_program(i).get_name());
  return names;
}

TEST(Payload, EveryFileOnceInTheDescribedOrder) {
  std::vector<std::string> ids;
  for (const PayloadFile& f : payload()) ids.push_back(f.rc_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"Id_1", "Id_14", "Id_15", "Id_2", "Id_3", "Id_4", "Id_5", "Id_6", "Id_7",
                                           "Id_8", "Id_9", "Id_10", "Id_11", "Id_12", "Id_13", "Id_16", "Id_17"}));
  // DECLARE.JS weighs each file by its real size.
  const std::string declare = read_file(PINST_DECLARE);
  for (const PayloadFile& f : payload()) {
    SCOPED_TRACE(f.rc_id);
    const std::string weight = std::to_string(read_file(f.built).size() + 10000);
    EXPECT_NE(declare.find("rc_id: \"" + f.rc_id + "\", rights: \"rx\", weight: " + weight + "}"), std::string::npos);
  }
}

// Twelve preset banks of eight programs, each read by the plug-in's own
// reader, named as their sources, two authors among Id_3 to Id_10.
TEST(Payload, PresetBanksReadByThePlugInsReader) {
  struct Bank {
    const char* rc_id;
    const char* source;  // below the payload sources, or the plug-in's factory bank
  };
  const std::string own = PINST_PAYLOAD_SOURCES;
  const std::string factory = PINST_FACTORY_BANK;
  const std::vector<Bank> banks = {
      {"Id_3", "marwood_glass_works.txt"}, {"Id_4", "marwood_low_end.txt"},     {"Id_5", "marwood_vowels.txt"},
      {"Id_6", "marwood_tape_room.txt"},   {"Id_7", "benedek_drums.txt"},       {"Id_8", "benedek_leads.txt"},
      {"Id_9", "benedek_motion.txt"},      {"Id_10", "benedek_noise_floor.txt"}, {"Id_13", nullptr},
      {"Id_14", "spam_it.txt"},            {"Id_15", "speakers_simulator_hard.txt"}, {"Id_16", "tell_me.txt"},
  };
  std::map<std::string, int> authors;
  for (const Bank& b : banks) {
    SCOPED_TRACE(b.rc_id);
    const PayloadFile f = file_of(b.rc_id);
    EXPECT_EQ(f.pack, "common");
    EXPECT_EQ(name_of(f).substr(name_of(f).size() - 4), ".pbk");
    const std::string bytes = read_file(f.built);
    ASSERT_EQ(bytes.substr(0, 4), "TVPB");
    mppi::BankManager bank;
    ASSERT_EQ(mppi::load_bank_from_memory(bytes.data(), bytes.size(), bank, nullptr, false), 0);
    ASSERT_EQ(bank.get_nbr_programs(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bank.use_program(i).get_nbr_param(), 8);
    EXPECT_EQ(bank_names(bank), source_names(b.source ? own + "/" + b.source : factory));
    const std::string name = name_of(f);
    if (name.find(" - ") != std::string::npos) ++authors[name.substr(0, name.find(" - "))];
  }
  EXPECT_EQ(authors, (std::map<std::string, int>{{"Ilse Marwood", 4}, {"Oskar Benedek", 4}}));
}

// The settings text: the plug-in's section with version 1.40 and the
// parameters in their internal order, which the plug-in's writer writes
// byte for byte the same.
TEST(Payload, SettingsTextReadAndWrittenByThePlugIn) {
  const PayloadFile f = file_of("Id_2");
  EXPECT_EQ(name_of(f), "easy_automation.cfg.txt");
  std::string text;
  ASSERT_EQ(basic::SettingMgrInterface::read_text_file(text, f.built), 0);
  basic::ConfKeyFactory& factory = basic::ConfKeyFactory::use_instance();
  std::unique_ptr<basic::ConfKeyInterface> key = factory.create_from_string(text);
  ASSERT_EQ(factory.get_last_error(), 0);
  auto* section = dynamic_cast<basic::ConfKeyMulti*>(key.get());
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->use_name(), "Velbrin_config_section");
  EXPECT_EQ(section->get_data_string("version"), "1.40");
  const auto& map = dynamic_cast<const basic::ConfKeyData&>(section->use_key("parameter_reorder_map"));
  const auto& list = dynamic_cast<const basic::ConfKeyContentMulti&>(map.use_content());
  std::vector<std::string> entries;
  for (int i = 0; i < list.get_size(); ++i)
    entries.push_back(dynamic_cast<const basic::ConfKeyContentString&>(list.use_content(i)).use_string());
  EXPECT_EQ(entries, (std::vector<std::string>{"0_Cutoff_Freq", "1_Resonance", "2_Nbr_Bands", "3_Dist_Gain",
                                               "4_Dist_Routing", "5_Band_Spacing", "6_Evolution", "7_Tone"}));

  std::string again;
  ASSERT_EQ(section->write_to_string(again), 0);
  const std::string written = win32test::world_folder() + "/written.cfg.txt";
  ASSERT_EQ(basic::SettingMgrInterface::write_text_file(again, written), 0);
  EXPECT_EQ(read_file(written), read_file(f.built));
}

// The host's bank file holds the plug-in's bank chunk of the factory set: the
// built plug-in takes it back and names the programs of the set.
TEST(Payload, HostBankFileLoadsIntoThePlugIn) {
  const PayloadFile f = file_of("Id_12");
  EXPECT_EQ(name_of(f), "Velbrin factory presets.fxb");
  vsthost::FxbBank bank;
  std::string error;
  ASSERT_TRUE(vsthost::read_fxb_file(f.built, bank, &error)) << error;
  EXPECT_EQ(bank.nbr_programs, 8);

  vsthost::PluginLibrary lib;
  ASSERT_TRUE(lib.open(VELBRIN_PLUGIN_PATH, &error)) << error;
  auto fx = vsthost::HostedEffect::create(lib.entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  EXPECT_EQ(bank.fx_id, fx->effect()->uniqueID);
  EXPECT_EQ(bank.fx_version, fx->effect()->version);
  ASSERT_TRUE(fx->set_chunk(bank.chunk, false));
  std::vector<std::string> names;
  for (int i = 0; i < fx->effect()->numPrograms; ++i) names.push_back(fx->program_name_indexed(i));
  EXPECT_EQ(names, source_names(PINST_FACTORY_BANK));
  // The same bank as the preset-bank file of the set.
  const std::string pbk = read_file(file_of("Id_13").built);
  EXPECT_EQ(std::string(bank.chunk.begin(), bank.chunk.end()), pbk.substr(8));
  // What the plug-in gives back is the file's chunk again.
  const vsthost::FxbBank again = vsthost::bank_of(*fx);
  EXPECT_EQ(vsthost::fxb_bytes(again), vsthost::fxb_bytes(bank));
}

TEST(Payload, HostBankFileReaderRefusesDamage) {
  vsthost::FxbBank bank;
  bank.fx_id = 0x51727a6b;
  bank.nbr_programs = 2;
  bank.chunk = {1, 2, 3, 4, 5};
  const std::vector<uint8_t> good = vsthost::fxb_bytes(bank);
  ASSERT_EQ(good.size(), 165u);
  struct Case {
    const char* name;
    size_t at;  // the byte changed (or the length cut to, for "cut")
    int value;
  };
  const std::vector<Case> cases = {
      {"wrong first magic", 0, 'X'}, {"a program file", 11, 'k'},  {"size of the rest", 7, 0},
      {"chunk size", 159, 9},        {"cut in the chunk", 163, -1}, {"cut in the header", 100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    if (c.value < 0) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = static_cast<uint8_t>(c.value);
    }
    vsthost::FxbBank read;
    std::string error;
    EXPECT_FALSE(vsthost::parse_fxb(bytes, read, &error));
    EXPECT_FALSE(error.empty());
  }
  vsthost::FxbBank read;
  ASSERT_TRUE(vsthost::parse_fxb(good, read));
  EXPECT_EQ(read.chunk, bank.chunk);
  EXPECT_EQ(read.fx_id, bank.fx_id);
  EXPECT_EQ(read.nbr_programs, 2);
}

TEST(Payload, FontLicenceIsTheShippedCousineLicence) {
  const PayloadFile f = file_of("Id_1");
  EXPECT_EQ(name_of(f), "Cousine font license.txt");
  const std::string text = read_file(f.built);
  EXPECT_EQ(text.rfind("Copyright 2010 Google Inc.", 0), 0u);
  EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
}

// The font resources of this program, as the installer's font list finds
// them: RCDATA names ending ".TTF", opened from memory.
struct FontResource {
  std::string name;
  const FT_Byte* bytes = nullptr;
  FT_Long size = 0;
};

BOOL CALLBACK collect_font(HMODULE module, LPCSTR, LPSTR name, LONG_PTR param) {
  const std::string text = name;
  if (text.size() < 6 || text.substr(text.size() - 4) != ".TTF") return TRUE;
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (!loaded) return TRUE;
  FontResource font;
  font.name = text;
  font.bytes = static_cast<const FT_Byte*>(LockResource(loaded));
  font.size = static_cast<FT_Long>(SizeofResource(module, found));
  reinterpret_cast<std::vector<FontResource>*>(param)->push_back(font);
  return TRUE;
}

class Fonts : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&_library), 0);
    EnumResourceNamesA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(10), collect_font,
                       reinterpret_cast<LONG_PTR>(&_resources));
  }
  void TearDown() override {
    for (FT_Face face : _faces) FT_Done_Face(face);
    if (_library) FT_Done_FreeType(_library);
  }
  FT_Face face_of(const std::string& resource) {
    for (const FontResource& r : _resources) {
      if (r.name != resource) continue;
      FT_Face face = nullptr;
      if (FT_New_Memory_Face(_library, r.bytes, r.size, 0, &face) != 0) return nullptr;
      _faces.push_back(face);
      return face;
    }
    return nullptr;
  }
  // Every name record of `id`, as text (UTF-16BE records narrowed).
  static std::vector<std::string> names(FT_Face face, FT_UShort id) {
    std::vector<std::string> out;
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
      FT_SfntName name;
      if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id) continue;
      std::string text;
      const bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
      for (FT_UInt at = wide ? 1 : 0; at < name.string_len; at += wide ? 2 : 1) text += static_cast<char>(name.string[at]);
      out.push_back(text);
    }
    return out;
  }

  FT_Library _library = nullptr;
  std::vector<FontResource> _resources;
  std::vector<FT_Face> _faces;
};

TEST_F(Fonts, PostScriptNamesAsThePagesAskForThem) {
  std::map<std::string, std::string> found;
  for (const FontResource& r : _resources) {
    FT_Face face = face_of(r.name);
    ASSERT_NE(face, nullptr) << r.name;
    found[r.name] = FT_Get_Postscript_Name(face);
  }
  EXPECT_EQ(found, (std::map<std::string, std::string>{{"COUSINE-REGULAR-LATIN.TTF", "Cousine"},
                                                       {"TARVEL_BRANTIS_2.TTF", "TarvelBrantis"}}));
}

TEST_F(Fonts, CutDownToLatin) {
  for (const char* resource : {"COUSINE-REGULAR-LATIN.TTF", "TARVEL_BRANTIS_2.TTF"}) {
    SCOPED_TRACE(resource);
    FT_Face face = face_of(resource);
    ASSERT_NE(face, nullptr);
    for (FT_ULong code : {FT_ULong('A'), FT_ULong('z'), FT_ULong('0'), FT_ULong('!'), FT_ULong(0xE9), FT_ULong(0xDF),
                          FT_ULong(0x152), FT_ULong(0x17D), FT_ULong(0x2026), FT_ULong(0x20AC)})
      EXPECT_NE(FT_Get_Char_Index(face, code), 0u) << std::hex << code;
    for (FT_ULong code : {FT_ULong(0x416), FT_ULong(0x3A9), FT_ULong(0x5D0)})  // Cyrillic, Greek, Hebrew
      EXPECT_EQ(FT_Get_Char_Index(face, code), 0u) << std::hex << code;
  }
}

// The display face carries none of its source's reserved name where a font
// presents itself, and its licence travels in the tree.
TEST_F(Fonts, DisplayFaceIsRenamedAwayFromTheReservedName) {
  const std::string licence = read_file(PINST_DISPLAY_FONT_LICENSE);
  const std::string marker = "Reserved Font Name \"";
  const size_t at = licence.find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::string reserved = licence.substr(at + marker.size(), licence.find('"', at + marker.size()) - at - marker.size());
  ASSERT_FALSE(reserved.empty());
  FT_Face face = face_of("TARVEL_BRANTIS_2.TTF");
  ASSERT_NE(face, nullptr);
  EXPECT_STREQ(face->family_name, "TarvelBrantis");
  for (FT_UShort id : {1, 3, 4, 6, 16, 17, 18, 21, 22, 25}) {
    for (const std::string& text : names(face, id)) {
      SCOPED_TRACE("name " + std::to_string(id) + ": " + text);
      EXPECT_EQ(text.find(reserved), std::string::npos);
    }
  }
  EXPECT_EQ(names(face, 6), (std::vector<std::string>{"TarvelBrantis", "TarvelBrantis"}));
  // The copyright notice stays, as the licence asks, and heads the licence.
  ASSERT_FALSE(names(face, 0).empty());
  EXPECT_EQ(licence.substr(0, licence.find('\r')), names(face, 0)[0]);
}

// The licence installed beside the presets is the one of the Cousine the
// pages show: it starts with that font's copyright notice.
TEST_F(Fonts, InstalledLicenceBelongsToTheShippedCousine) {
  FT_Face face = face_of("COUSINE-REGULAR-LATIN.TTF");
  ASSERT_NE(face, nullptr);
  ASSERT_FALSE(names(face, 0).empty());
  const std::string licence = read_file(file_of("Id_1").built);
  EXPECT_EQ(licence.substr(0, licence.find('\r')), names(face, 0)[0]);
  EXPECT_NE(names(face, 13).at(0).find("SIL Open Font License, Version 1.1"), std::string::npos);
}

}  // namespace
