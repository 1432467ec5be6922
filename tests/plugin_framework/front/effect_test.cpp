// The effect object through a plug-in library loaded as a host loads it (the
// test DSP inside): the record, programs, chunks, parameters and host queries.
#include <gtest/gtest.h>

#include <cstring>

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
