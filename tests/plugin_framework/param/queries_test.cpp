// The host's questions for DSPs of other shapes than the product's: buses,
// categories, versions, integer parameters, long texts (never written past
// the room the interface grants), automation levels and the vendor extensions.
#include <gtest/gtest.h>

#include <cstring>

#include "fresh_world.h"
#include "param_plugin.h"

namespace {

using param_test::Effect;
using param_test::open_effect;
using param_test::ParamSpec;

class HostQueries : public FreshWorld {
 protected:
  // Each test edits param_test::setup() before calling open_effect, so resetting it here to a
  // default DspSetup keeps one test's settings out of the next.
  void SetUp() override { param_test::setup() = param_test::DspSetup(); }
};

TEST_F(HostQueries, MonoInputAndStereoOutputPins) {
  param_test::setup().nbr_in_chn = 1;
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  EXPECT_EQ(e.effect()->numInputs, 1);
  EXPECT_EQ(e.effect()->numOutputs, 2);
  // With one input channel, get_in_pin answers 0 for the first pair of arguments and -1 for the
  // second.
  EXPECT_EQ(e.plugin->get_in_pin(0, 0), 0);
  EXPECT_EQ(e.plugin->get_in_pin(0, 1), -1);
  // The pin starts zeroed, so label and flags hold only what the plugin writes.
  VstPinProperties pin = {};
  ASSERT_EQ(e.fx->dispatch(effGetInputProperties, 0, 0, &pin), 1);
  EXPECT_STREQ(pin.label, "in 0");
  EXPECT_EQ(pin.flags, kVstPinIsActive);
  for (int index = 0; index < 2; ++index) {
    ASSERT_EQ(e.fx->dispatch(effGetOutputProperties, index, 0, &pin), 1);
    EXPECT_EQ(pin.label, "out " + std::to_string(index));
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  }
  // An input index past the single pin and a negative output index both answer 0.
  EXPECT_EQ(e.fx->dispatch(effGetInputProperties, 1, 0, &pin), 0);
  EXPECT_EQ(e.fx->dispatch(effGetOutputProperties, -1, 0, &pin), 0);
}

TEST_F(HostQueries, CategoryAndVersionFromTheDspsAnswers) {
  struct Case {
    const char* category;
    VstIntPtr answer;
    bool synth;
  };
  // The cases show that case is ignored ("ANALYSER") and that an empty or "Hybrid" category
  // answers effect, while "generator" answers unknown. Only "Instrument" sets effFlagsIsSynth.
  const Case case_arr[] = {
      {"", kPlugCategEffect, false},         {"effect", kPlugCategEffect, false},
      {"Hybrid", kPlugCategEffect, false},   {"Instrument", kPlugCategSynth, true},
      {"ANALYSER", kPlugCategAnalysis, false}, {"generator", kPlugCategUnknown, false},
  };
  for (const Case& item : case_arr) {
    SCOPED_TRACE(item.category);
    param_test::setup().info_str["plugin_category"] = item.category;
    Effect e = open_effect();
    ASSERT_TRUE(e.fx);
    EXPECT_EQ(e.fx->dispatch(effGetPlugCategory), item.answer);
    EXPECT_EQ((e.effect()->flags & effFlagsIsSynth) != 0, item.synth);
  }
  struct Version {
    double version;
    VstIntPtr answer;
  };
  // The expected answers pack the version's digits as hex nibbles. For example, 2.15 gives 0x215 =
  // 533, 1.6 gives 0x160 = 352, and 10.0 gives 0xA00 = 2560.
  for (const Version& item : {Version{1.6, 352}, Version{2.15, 533}, Version{0.0, 0}, Version{10.0, 2560}}) {
    param_test::setup().info_num["plugin_version"] = item.version;
    Effect e = open_effect();
    ASSERT_TRUE(e.fx);
    EXPECT_EQ(e.fx->dispatch(effGetVendorVersion), item.answer) << item.version;
  }
}

TEST_F(HostQueries, ProductTextsKeepToTheirRoom) {
  const std::string long_name(40, 'n');
  param_test::setup().info_str["plugin_name"] = long_name;
  param_test::setup().info_str["manufacturer"] = std::string(70, 'm');
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  // With 31 bytes of room, the 40-character name comes back as its first 30 characters plus the
  // terminator. A false overrun shows that nothing was written past the room.
  const vsthost::GuardedText effect_name = e.fx->get_text_guarded(effGetEffectName, 0, 31);
  EXPECT_EQ(effect_name.text, long_name.substr(0, 30));
  EXPECT_FALSE(effect_name.overrun);
  const vsthost::GuardedText product = e.fx->get_text_guarded(effGetProductString, 0, 64);
  EXPECT_EQ(product.text, std::string(63, 'm'));
  EXPECT_FALSE(product.overrun);
  // A display name of its own comes first.
  param_test::setup().info_str["plugin_name_display"] = "Shown";
  // setup() still holds the 40-character plugin_name, so reading "Shown" proves the display name
  // wins over it.
  Effect shown = open_effect();
  ASSERT_TRUE(shown.fx);
  EXPECT_EQ(shown.fx->get_text(effGetEffectName), "Shown");
}

// Integer parameters step as switches or with their integer range; texts
// longer than the room are cut within it.
TEST_F(HostQueries, ParameterPropertiesAndTextBounds) {
  const std::string long_name = "A parameter name that is much longer than any room the host gives";
  // The third ParamSpec field is 1 for the three parameters whose expected flags are integer ones.
  // The last parameter gets a 30-character unit and a huge range so that its label and display
  // texts overflow any room.
  param_test::setup().param_arr = {
      ParamSpec{"Switch", "", 1, 0.0, 1.0},
      ParamSpec{"Count", "", 1, 0.0, 14.0},
      ParamSpec{"Reversed", "", 1, 14.0, 0.0},
      ParamSpec{long_name, std::string(30, 'u'), 0, 0.0, 1.0e30},
  };
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  struct Expected {
    VstInt32 flags, min, max;
  };
  // The reversed range 14 to 0 still reports min 0 and max 14. The 0-to-1 integer parameter is a
  // switch and leaves the integer bounds at 0.
  const Expected expected_arr[] = {
      {kVstParameterIsSwitch, 0, 0},
      {kVstParameterUsesIntegerMinMax, 0, 14},
      {kVstParameterUsesIntegerMinMax, 0, 14},
      {kVstParameterCanRamp, 0, 0},
  };
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    VstParameterProperties prop;
    // Filling the struct with 0x11 shows which fields the plugin writes. largeStepInteger and
    // future[15] must come back 0, while the 16-bit numParametersInCategory keeps 0x1111
    // untouched.
    std::memset(&prop, 0x11, sizeof prop);
    ASSERT_EQ(e.fx->dispatch(effGetParameterProperties, index, 0, &prop), 1);
    EXPECT_EQ(prop.flags, expected_arr[index].flags);
    EXPECT_EQ(prop.minInteger, expected_arr[index].min);
    EXPECT_EQ(prop.maxInteger, expected_arr[index].max);
    EXPECT_EQ(prop.largeStepInteger, 0);
    EXPECT_EQ(prop.future[15], 0);
    EXPECT_EQ(prop.numParametersInCategory, 0x1111);
  }
  VstParameterProperties prop = {};
  ASSERT_EQ(e.fx->dispatch(effGetParameterProperties, 3, 0, &prop), 1);
  // The 64-byte label holds 63 characters and the 8-byte shortLabel holds 7.
  EXPECT_EQ(std::string(prop.label), long_name.substr(0, 63));
  EXPECT_EQ(std::string(prop.shortLabel), long_name.substr(0, 7));

  for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
    // The name, the 30-character unit and the display of a value in the 0 to 1e30 range all exceed
    // the room. Each is cut to 23 characters plus the terminator.
    const vsthost::GuardedText text = e.fx->get_text_guarded(opcode, 3, 24);
    EXPECT_EQ(text.text.size(), 23u) << opcode;
    EXPECT_FALSE(text.overrun) << opcode;
  }
  EXPECT_EQ(e.fx->get_text_guarded(effGetParamName, 3, 24).text, long_name.substr(0, 23));

  // Program names: 22 characters for the current one, 23 by index (the
  // interface's room for a program name).
  const std::string long_prog(80, 'p');
  // dispatch takes a non-const pointer, so the name is copied into a writable, terminated buffer.
  std::vector<char> name(long_prog.begin(), long_prog.end());
  name.push_back('\0');
  e.fx->dispatch(effSetProgramName, 0, 0, name.data());
  const vsthost::GuardedText current = e.fx->get_text_guarded(effGetProgramName, 0, 23);
  EXPECT_EQ(current.text, long_prog.substr(0, 22));
  EXPECT_FALSE(current.overrun);
  const vsthost::GuardedText indexed = e.fx->get_text_guarded(effGetProgramNameIndexed, 0, kVstMaxProgNameLen, -1);
  EXPECT_EQ(indexed.text, long_prog.substr(0, 23));
  EXPECT_FALSE(indexed.overrun);
}

TEST_F(HostQueries, AutomationFollowsTheLevelsOfTheLastResume) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  // Before the first start, every index asked answers 1, including index 8, which lies outside the
  // parameters.
  for (int index = 0; index < 9; ++index) EXPECT_EQ(e.fx->dispatch(effCanBeAutomated, index), 1) << index;
  e.fx->start(44100.0f, 64);
  // A level raised after the resume is above the limit until the next one.
  e.dsp->use_param(1).init(5.0, 7);
  // Parameter 1 now answers 0 while parameter 0 still answers 1, so the check is made per
  // parameter.
  EXPECT_EQ(e.fx->dispatch(effCanBeAutomated, 1), 0);
  EXPECT_EQ(e.fx->dispatch(effCanBeAutomated, 0), 1);
  e.fx->stop();
  // After a stop and a new start, parameter 1 answers 1 again.
  e.fx->start(44100.0f, 64);
  EXPECT_EQ(e.fx->dispatch(effCanBeAutomated, 1), 1);
  e.fx->stop();
}

TEST_F(HostQueries, TextEntriesAndVendorExtensions) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  AEffect* a = e.effect();
  // A typed text is a host change (source 100).
  char typed[64] = "7.5";
  EXPECT_EQ(e.fx->dispatch(effString2Parameter, 2, 0, typed), 1);
  // The typed "7.5" becomes the normalized value 0.75 for parameter 2.
  EXPECT_FLOAT_EQ(a->getParameter(a, 2), 0.75f);
  EXPECT_EQ(e.gui->_shown.back().source, 100);
  char wrong[64] = "loud";
  // An unreadable text and an index outside the parameters answer 0. A null text answers 1, yet
  // the value stays 0.75.
  EXPECT_EQ(e.fx->dispatch(effString2Parameter, 2, 0, wrong), 0);
  EXPECT_EQ(e.fx->dispatch(effString2Parameter, 2, 0, nullptr), 1);
  EXPECT_EQ(e.fx->dispatch(effString2Parameter, 8, 0, typed), 0);
  EXPECT_FLOAT_EQ(a->getParameter(a, 2), 0.75f);

  struct Case {
    VstInt32 what;
    VstIntPtr index;
    const char* text;
    float value;
    VstIntPtr answer;
    const char* result;
  };
  // The opcode travels as the index argument and the parameter index as the value argument. A
  // handled request answers 0xBEEF and writes its result into the text. Parameter 1's display of
  // 0.25 reads "2.50", and "2.5" converts to its normalized value written back with seven
  // decimals. Unhandled cases answer 0 and leave the text as it was.
  const Case case_arr[] = {
      {effGetParamDisplay, 1, "", 0.25f, 0xBEEF, "2.50"},
      {effGetParamDisplay, 8, "", 0.25f, 0, ""},
      {effString2Parameter, 1, "2.5", 0.0f, 0xBEEF, "0.2500000"},
      {effString2Parameter, 0, "10", 0.0f, 0xBEEF, "1.0000000"},
      {effString2Parameter, 0, "", 0.0f, 0xBEEF, ""},
      {effString2Parameter, 0, "loud", 0.0f, 0, "loud"},
      {effString2Parameter, 1, "", 0.0f, 0, ""},
      {effString2Parameter, 8, "1", 0.0f, 0, "1"},
      {effGetParamName, 0, "x", 0.0f, 0, "x"},
  };
  for (const Case& item : case_arr) {
    SCOPED_TRACE(std::to_string(item.what) + " " + item.text);
    char text[256] = {};
    // The text is copied into a 256-byte writable buffer because the plugin may write its result
    // there.
    std::strcpy(text, item.text);
    EXPECT_EQ(e.fx->dispatch(effVendorSpecific, item.what, item.index, text, item.value), item.answer);
    EXPECT_STREQ(text, item.result);
  }
  // A null text answers 0 even for a handled request.
  EXPECT_EQ(e.fx->dispatch(effVendorSpecific, effGetParamDisplay, 1, nullptr, 0.5f), 0);
  // Nothing was set by the extensions.
  EXPECT_FLOAT_EQ(a->getParameter(a, 2), 0.75f);
  // The display and conversion requests aimed at parameter 1 left it at 0.5.
  EXPECT_FLOAT_EQ(a->getParameter(a, 1), 0.5f);
}

TEST_F(HostQueries, Capabilities) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  struct Case {
    const char* text;
    VstIntPtr answer;
  };
  // The DSP takes MIDI, so the plug-in has a MIDI manager: it sends and receives MIDI.
  const Case case_arr[] = {
      {"sendVstMidiEvent", 1},    {"sendVstEvents", 1},
      {"receiveVstMidiEvent", 1}, {"receiveVstEvents", 1},
      {"receiveVstTimeInfo", 1},   {"hasCockosExtensions", static_cast<VstInt32>(0xBEEF0000u)},
      {"hasKelvraExtensions", static_cast<VstInt32>(0xBEEF0000u)},
      {"receiveVstTimeInfo2", 0},  {"bypass", 0},
  };
  for (const Case& item : case_arr) {
    // dispatch takes a non-const pointer; the text is only read.
    EXPECT_EQ(e.fx->dispatch(effCanDo, 0, 0, const_cast<char*>(item.text)), item.answer) << item.text;
  }
  // A null capability text answers 0 rather than being read.
  EXPECT_EQ(e.plugin->canDo(nullptr), 0);
}

}  // namespace
