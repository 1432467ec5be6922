// The effect object through a plug-in library loaded as a host loads it (the
// test DSP inside): the record, programs, chunks, parameters and host queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VstHost.h"
#include "mppi/BankManager.h"
#include "mppi/RecordReader.h"
#include "plugin_suite.h"

namespace {

class EffectTest : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(STUB_PLUGIN_PATH); }

  std::unique_ptr<vsthost::HostedEffect> make(const vsthost::HostConfig& config = vsthost::HostConfig()) {
    auto fx = vsthost::HostedEffect::create(entry(), config);
    EXPECT_TRUE(fx);
    return fx;
  }
};

TEST_F(EffectTest, HostWithoutVersionGetsNothing) {
  vsthost::HostConfig config;
  config.version = 0;
  vsthost::HostLog log;
  EXPECT_FALSE(vsthost::HostedEffect::create(entry(), config, &log));
  // Nothing was built: the version question was the only call.
  EXPECT_EQ(log.opcode_arr, std::vector<int>{audioMasterVersion});
}

TEST_F(EffectTest, RecordDescribesTheEffect) {
  auto fx = make();
  AEffect* e = fx->effect();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(vsthost::fourcc_text(e->uniqueID), "Qzvk");
  EXPECT_EQ(e->numParams, 8);
  EXPECT_EQ(e->numPrograms, 8);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsHasEditor), effFlagsCanReplacing | effFlagsHasEditor);
  EXPECT_EQ(e->flags & (effFlagsIsSynth | effFlagsProgramChunks), 0);
  EXPECT_EQ(fx->dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(fx->dispatch(effGetProgram), 0);
  EXPECT_EQ(fx->get_text(effGetVendorString), "Tarvel");
  EXPECT_EQ(fx->get_text(effGetEffectName), "Stub");
  EXPECT_EQ(fx->get_text(effGetProductString), "Tarvel Stub 1.60");
  EXPECT_EQ(fx->dispatch(effGetVendorVersion), 352);
  EXPECT_EQ(fx->dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(fx->dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")), 1);
  EXPECT_EQ(fx->dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);  // the DSP takes MIDI
  EXPECT_EQ(fx->dispatch(effCanDo, 0, 0, const_cast<char*>("somethingElse")), 0);
  EXPECT_EQ(fx->param_name(2), "P2");
  VstPinProperties pin = {};
  EXPECT_EQ(fx->dispatch(effGetOutputProperties, 1, 0, &pin), 1);
  EXPECT_STREQ(pin.label, "out 1");
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  EXPECT_EQ(fx->dispatch(effGetInputProperties, 2, 0, &pin), 0);
}

TEST_F(EffectTest, ProgramsNamesAndSelection) {
  auto fx = make();
  // Program 0 of the factory bank is in the parameters after main.
  const std::string first = fx->program_name_indexed(0);
  EXPECT_EQ(first, "Factory A");
  EXPECT_EQ(fx->program_name_indexed(8), "");
  EXPECT_FLOAT_EQ(fx->effect()->getParameter(fx->effect(), 0), 0.5f);

  fx->dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(fx->dispatch(effGetProgram), 3);
  EXPECT_EQ(fx->get_text(effGetProgramName), "Factory D");
  EXPECT_FLOAT_EQ(fx->effect()->getParameter(fx->effect(), 0), 0.8f);
  fx->dispatch(effSetProgram, 0, 99);  // out of range: ignored
  EXPECT_EQ(fx->dispatch(effGetProgram), 3);

  char name[64];
  std::strcpy(name, "An extremely long program name of forty");
  fx->dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(fx->get_text(effGetProgramName), std::string(name).substr(0, 22));
  // The bank keeps the whole name; the host's room for it is 24 bytes.
  EXPECT_EQ(fx->program_name_indexed(3), std::string(name).substr(0, 23));
}

// Whether a text is well-formed UTF-8 throughout.
bool is_utf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b < 0xE0) ? 2 : (b >= 0xE0 && b < 0xF0) ? 3 : (b >= 0xF0 && b < 0xF5) ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The current program's name as the host reads it by both opcodes, in
// rooms with guard bytes behind them: 23 bytes for the current one, the
// interface's 24 by index.
struct HostNames {
  std::string current;
  std::string indexed;
};
HostNames host_names(vsthost::HostedEffect& fx) {
  const vsthost::GuardedText current = fx.get_text_guarded(effGetProgramName, 0, kVstMaxProgNameLen - 1);
  const vsthost::GuardedText indexed =
      fx.get_text_guarded(effGetProgramNameIndexed, VstInt32(fx.dispatch(effGetProgram)), kVstMaxProgNameLen, -1);
  EXPECT_TRUE(current.terminated && !current.overrun);
  EXPECT_TRUE(indexed.terminated && !indexed.overrun);
  EXPECT_TRUE(is_utf8(current.text)) << current.text;
  EXPECT_TRUE(is_utf8(indexed.text)) << indexed.text;
  return {current.text, indexed.text};
}

// The name field of the current program's record, as banks and chunks hold it.
std::string stored_name(vsthost::HostedEffect& fx) {
  const std::vector<uint8_t> chunk = fx.get_chunk(true);
  return std::string(reinterpret_cast<const char*>(chunk.data() + 12));
}

// A Linux host reads program names as UTF-8, cut at a character within its
// room, also where the name came in a bank (stored in 1252, as banks hold
// names).
TEST_F(EffectTest, ProgramNamesReachTheHostAsUtf8CutAtCharacters) {
  struct BankCase {
    const char* stored;  // 1252
    const char* current;
    const char* indexed;
  } bank_cases[] = {
      {"B\xE4nk Init", "B\u00e4nk Init", "B\u00e4nk Init"},
      {"\x80 and \x93quotes\x94", "\u20ac and \u201cquotes\u201d", "\u20ac and \u201cquotes\u201d"},
      // 28 characters, cut to 22 and 23 by the effect, then by bytes.
      {"Sehr sch\xF6ne Kl\xE4nge f\xFCr B\xE4sse", "Sehr sch\u00f6ne Kl\u00e4nge f", "Sehr sch\u00f6ne Kl\u00e4nge f"},
      {"Bass\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4", "Bass\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
       "Bass\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"},
      {"Bassy\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4", "Bassy\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
       "Bassy\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"},
  };
  for (const BankCase& c : bank_cases) {
    auto fx = make();
    std::vector<uint8_t> preset = fx->get_chunk(true);
    std::memset(&preset[12], 0, 64);
    std::memcpy(&preset[12], c.stored, std::strlen(c.stored));
    ASSERT_TRUE(fx->set_chunk(preset, true));
    const HostNames names = host_names(*fx);
    EXPECT_EQ(names.current, c.current) << c.current;
    EXPECT_EQ(names.indexed, c.indexed) << c.indexed;
    EXPECT_EQ(stored_name(*fx), c.stored) << "reading leaves the bank's bytes as they were";
  }
}

// A name the host writes (effSetProgramName) reads back as it was, within
// the cut, and the bank stores it in 1252, with '?' for a character 1252
// lacks. A host that copies a user's name by bytes (a plain strncpy into
// its room) may cut it inside a character: a text that is UTF-8 but for
// that incomplete character at its end reads back as the whole characters
// it held; only a text that is not UTF-8 elsewhere is read as 1252, its
// last byte included.
TEST_F(EffectTest, ProgramNamesTheHostWritesReadBackInWholeCharacters) {
  const struct WrittenName {
    std::string written;
    const char* current;  // as the host reads it back by both opcodes
    const char* indexed;
    const char* stored;   // as the bank stores it (1252)
  } cases[] = {
      {"B\u00e4nk Init", "B\u00e4nk Init", "B\u00e4nk Init", "B\xE4nk Init"},
      {"\u00dcn\u00efc\u00f6d\u00e9 \u20ac", "\u00dcn\u00efc\u00f6d\u00e9 \u20ac", "\u00dcn\u00efc\u00f6d\u00e9 \u20ac",
       "\xDCn\xEF" "c\xF6" "d\xE9 \x80"},
      {"Sehr sch\u00f6ne Kl\u00e4nge f\u00fcr B\u00e4sse", "Sehr sch\u00f6ne Kl\u00e4nge f",
       "Sehr sch\u00f6ne Kl\u00e4nge f", "Sehr sch\xF6ne Kl\xE4nge f\xFCr B\xE4sse"},
      {"\u65e5\u672c\u8a9e Pad", "??? Pad", "??? Pad", "??? Pad"},
      {"\U0001F600 Lead", "? Lead", "? Lead", "? Lead"},
      // Cut inside a 2-byte character: 23 bytes, the host's room less its terminator.
      {"Sehr sch\u00f6ne Kl\u00e4nge f\xC3", "Sehr sch\u00f6ne Kl\u00e4nge f", "Sehr sch\u00f6ne Kl\u00e4nge f",
       "Sehr sch\xF6ne Kl\xE4nge f"},
      // Inside a 3-byte character, after one byte and after two.
      {"\u20ac 5 \xE2", "\u20ac 5 ", "\u20ac 5 ", "\x80 5 "},
      {"\u20ac 5 \xE2\x82", "\u20ac 5 ", "\u20ac 5 ", "\x80 5 "},
      // Inside a 4-byte character, after one, two and three bytes.
      {"Kl\u00e4nge \xF0", "Kl\u00e4nge ", "Kl\u00e4nge ", "Kl\xE4nge "},
      {"Kl\u00e4nge \xF0\x9F", "Kl\u00e4nge ", "Kl\u00e4nge ", "Kl\xE4nge "},
      {"Kl\u00e4nge \xF0\x9F\x8E", "Kl\u00e4nge ", "Kl\u00e4nge ", "Kl\xE4nge "},
      // Whole UTF-8.
      {"Kl\u00e4nge \u20ac", "Kl\u00e4nge \u20ac", "Kl\u00e4nge \u20ac", "Kl\xE4nge \x80"},
      // Not UTF-8: an 8-bit host text, taken as the 1252 it most likely is;
      // not UTF-8 before the end, so a last byte that could lead a character
      // is a letter of its own.
      {"B\xE4nk", "B\u00e4nk", "B\u00e4nk", "B\xE4nk"},
      {"Gr\xFC\xDF Caf\xE9", "Gr\u00fc\u00df Caf\u00e9", "Gr\u00fc\u00df Caf\u00e9", "Gr\xFC\xDF Caf\xE9"},
      // Bytes no character of UTF-8 begins with.
      {"Pad \xE0\x80", "Pad \u00e0\u20ac", "Pad \u00e0\u20ac", "Pad \xE0\x80"},
  };
  for (const WrittenName& c : cases) {
    auto fx = make();
    std::string written = c.written;
    fx->dispatch(effSetProgramName, 0, 0, written.data());
    const HostNames names = host_names(*fx);
    EXPECT_EQ(names.current, c.current) << c.written;
    EXPECT_EQ(names.indexed, c.indexed) << c.written;
    EXPECT_EQ(stored_name(*fx), c.stored) << c.written;
  }
}

TEST_F(EffectTest, ParametersGoThroughTheCommandRoad) {
  auto fx = make();
  AEffect* e = fx->effect();
  e->setParameter(e, 1, 0.25f);
  EXPECT_FLOAT_EQ(e->getParameter(e, 1), 0.25f);
  EXPECT_EQ(fx->param_display(1), "2.50");
  EXPECT_EQ(fx->param_label(1), "u");
  // The current program took the value: a preset chunk carries it.
  std::vector<uint8_t> chunk = fx->get_chunk(true);
  ASSERT_EQ(chunk.size(), 76u + 32u);
  float val;
  uint32_t bits = mppi::load_u32_be(&chunk[76 + 4]);
  std::memcpy(&val, &bits, 4);
  EXPECT_FLOAT_EQ(val, 0.25f);
  // Indices outside the parameters change nothing.
  e->setParameter(e, 8, 0.9f);
  e->setParameter(e, -1, 0.9f);
  EXPECT_EQ(e->getParameter(e, 8), 0.0f);
  char text[64] = "keep";
  fx->dispatch(effGetParamLabel, 8, 0, text);
  EXPECT_STREQ(text, "keep");
  // A typed text goes through as a host change.
  char typed[64] = "7.5";
  EXPECT_EQ(fx->dispatch(effString2Parameter, 2, 0, typed), 1);
  EXPECT_FLOAT_EQ(e->getParameter(e, 2), 0.75f);
  char vendor_text[256] = "2.5";
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effString2Parameter, 0, vendor_text), 0xBEEF);
  EXPECT_STREQ(vendor_text, "0.2500000");
}

TEST_F(EffectTest, ChunksRoundTripByteForByte) {
  auto a = make();
  auto b = make();
  AEffect* ea = a->effect();
  ea->setParameter(ea, 0, 0.125f);
  ea->setParameter(ea, 7, 0.875f);
  char name[64] = "Round Trip";
  a->dispatch(effSetProgramName, 0, 0, name);
  const std::vector<uint8_t> bank = a->get_chunk(false);
  const std::vector<uint8_t> preset = a->get_chunk(true);
  ASSERT_EQ(bank.size(), 8u + 8u * 108u);

  // The other instance is independent until it takes the chunks.
  EXPECT_NE(b->effect()->getParameter(b->effect(), 0), 0.125f);
  ASSERT_TRUE(b->set_chunk(bank, false));
  EXPECT_EQ(b->get_chunk(false), bank);
  EXPECT_FLOAT_EQ(b->effect()->getParameter(b->effect(), 0), 0.125f);
  b->dispatch(effSetProgram, 0, 4);
  ASSERT_TRUE(b->set_chunk(preset, true));
  EXPECT_EQ(b->get_chunk(true), preset);
  EXPECT_EQ(b->get_text(effGetProgramName), "Round Trip");
  EXPECT_EQ(b->dispatch(effGetProgram), 4);
}

TEST_F(EffectTest, RefusedChunksChangeNothing) {
  auto fx = make();
  const std::vector<uint8_t> bank = fx->get_chunk(false);
  const std::vector<uint8_t> preset = fx->get_chunk(true);
  std::vector<uint8_t> bad = bank;
  bad[3] = 9;  // nine programs claimed, eight there
  EXPECT_FALSE(fx->set_chunk(bad, false));
  EXPECT_FALSE(fx->set_chunk({0, 0, 0, 0, 0, 0, 0, 0}, false));  // no programs
  EXPECT_FALSE(fx->set_chunk(std::vector<uint8_t>(preset.begin(), preset.begin() + 40), true));
  EXPECT_EQ(fx->dispatch(effSetChunk, 0, -4, bad.data()), 0);
  EXPECT_EQ(fx->get_chunk(false), bank);
}

TEST_F(EffectTest, SmallerBankKeepsTheCurrentProgramValid) {
  auto fx = make();
  fx->dispatch(effSetProgram, 0, 6);
  // A bank of three programs, each with two values only.
  mppi::BankManager small(3);
  for (int index = 0; index < 3; ++index) {
    small.use_program(index).set_nbr_param(2);
    small.use_program(index)[0] = 0.1f * float(index + 1);
    small.use_program(index).set_name("Small " + std::to_string(index));
  }
  std::vector<uint8_t> chunk(static_cast<size_t>(small.size()));
  small.write(chunk.data());
  ASSERT_TRUE(fx->set_chunk(chunk, false));
  EXPECT_EQ(fx->effect()->numPrograms, 3);
  EXPECT_EQ(fx->dispatch(effGetProgram), 2);
  EXPECT_EQ(fx->get_text(effGetProgramName), "Small 2");
  EXPECT_FLOAT_EQ(fx->effect()->getParameter(fx->effect(), 0), 0.3f);
  fx->dispatch(effSetProgram, 0, 5);
  EXPECT_EQ(fx->dispatch(effGetProgram), 2);
  // Every program now holds a value per parameter.
  EXPECT_EQ(fx->get_chunk(true).size(), 76u + 32u);
  fx->effect()->setParameter(fx->effect(), 7, 0.5f);
  EXPECT_FLOAT_EQ(fx->effect()->getParameter(fx->effect(), 7), 0.5f);
}

TEST_F(EffectTest, ProcessesAudioAndFollowsTheHost) {
  auto fx = make();
  fx->start(48000.0f, 64);
  std::vector<std::vector<float>> in(2, std::vector<float>(300, 1.0f)), out;
  fx->process(in, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[1][299], 0.5f);  // gain of parameter 0 at 0.5
  const vsthost::HostLog log = fx->log();
  // The first block handed the initial bank over once.
  EXPECT_GE(log.nbr_update_display, 1);
  fx->stop();
}

}  // namespace
