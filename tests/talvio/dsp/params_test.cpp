// The eight parameters: names, units, types, value mappings, display texts
// and text parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "dsp/ParamBandDelay.h"
#include "dsp/ParamCutFreq.h"
#include "dsp/ParamDistoGain.h"
#include "dsp/ParamDistoRouting.h"
#include "dsp/ParamHarmBalance.h"
#include "dsp/ParamHarmFactor.h"
#include "dsp/ParamNbrBand.h"
#include "dsp/ParamReso.h"

namespace {

// Index order matches the plug-in's parameter indices; the default case serves 7 and any other
// index.
std::unique_ptr<mppi::NormalizedParamInterface> make_param(int index) {
  switch (index) {
    case 0:
      return std::make_unique<ParamCutFreq>();
    case 1:
      return std::make_unique<ParamReso>();
    case 2:
      return std::make_unique<ParamNbrBand>();
    case 3:
      return std::make_unique<ParamDistoGain>();
    case 4:
      return std::make_unique<ParamDistoRouting>();
    case 5:
      return std::make_unique<ParamHarmFactor>();
    case 6:
      return std::make_unique<ParamBandDelay>();
    default:
      return std::make_unique<ParamHarmBalance>();
  }
}

// The buffer is filled with 'x' first, so output without a terminator would show up as trailing
// x's; max_len is the room offered to conv_nat_to_str.
std::string text_of(const mppi::NormalizedParamInterface& p, double nat, int max_len = 128) {
  char buf[128];
  std::memset(buf, 'x', sizeof(buf));
  p.conv_nat_to_str(nat, buf, max_len);
  return buf;
}

TEST(Params, NamesUnitsTypesAndRanges) {
  struct Row {
    const char* name;
    const char* unit;
    int type;
    double lo, hi;
  };
  // For types other than 0 (band count, routing), the round trip below only requires mapping back
  // to the same natural value, since the normalised value itself may move.
  const Row rows[8] = {
      {"Cutoff Freq", "Hz", 0, 40, 10240}, {"Resonance", "", 0, 1, 100},  {"Nbr Bands", "", 1, 1, 16},
      {"Dist Gain", "", 0, 1, 10},         {"Dist Routing", "", 1, 0, 1}, {"Band Spacing", "", 0, 1, 5},
      {"Evolution", "ms", 0, -50, 50},     {"Tone", "", 0, 0, 1},
  };
  for (int i = 0; i < 8; ++i) {
    auto p = make_param(i);
    char buf[32];
    p->get_name(buf, sizeof(buf));
    EXPECT_STREQ(buf, rows[i].name);
    p->get_unit(buf, sizeof(buf));
    EXPECT_STREQ(buf, rows[i].unit);
    // Room for 5 bytes yields four characters plus the terminator.
    p->get_name(buf, 5);  // bounded and terminated
    EXPECT_EQ(std::string(buf), std::string(rows[i].name).substr(0, 4));
    EXPECT_EQ(p->get_type(), rows[i].type) << i;
    EXPECT_TRUE(p->is_automatable());
    EXPECT_NEAR(p->conv_nrm_to_nat(0), rows[i].lo, 1e-9) << i;
    EXPECT_NEAR(p->conv_nrm_to_nat(1), rows[i].hi, 1e-9) << i;

    // Normalised values survive the way to natural and back.
    for (float n : {0.f, 0.125f, 0.3f, 0.5f, 0.8f, 1.f}) {
      const double nat = p->conv_nrm_to_nat(n);
      const float back = p->conv_nat_to_nrm(nat);
      if (rows[i].type == 0) {
        EXPECT_NEAR(back, n, 1e-6) << i << " at " << n;
      } else {
        EXPECT_NEAR(p->conv_nrm_to_nat(back), nat, 1e-9) << i << " at " << n;
      }
    }

    // The base init: natural, normalised and default normalised, level, aux.
    p->set_aux_val(3);
    // Aux was set to 3 just before; reading 0 afterwards shows init clears it.
    p->init(p->conv_nrm_to_nat(0.5f), 2);
    EXPECT_EQ(p->get_level(), 2);
    EXPECT_EQ(p->get_aux_val(), 0);
    EXPECT_EQ(p->get_nrm_val(), p->conv_nat_to_nrm(p->get_nat_val()));
    EXPECT_EQ(p->get_def_nrm_val(), p->get_nrm_val());
  }
}

TEST(Params, ValueMappings) {
  ParamCutFreq cut;
  EXPECT_DOUBLE_EQ(cut.conv_nrm_to_nat(0), 40);
  EXPECT_NEAR(cut.conv_nrm_to_nat(1), 10240, 1e-9);
  // Cutoff is 40 * 256^n: at 0.5 that is 40 * 16 = 640, and 1000 Hz gives log256(25) ≈ 0.58048.
  EXPECT_NEAR(cut.conv_nrm_to_nat(0.5f), 640, 1e-9);
  EXPECT_NEAR(cut.conv_nat_to_nrm(1000), 0.58048, 1e-5);

  ParamNbrBand bands;
  // The band count is 1 + 15n rounded to nearest: 0.0333 gives 1.4995 and becomes 1, while 0.0334
  // gives 1.501 and becomes 2.
  EXPECT_EQ(bands.conv_nrm_to_nat(0.0333f), 1);
  EXPECT_EQ(bands.conv_nrm_to_nat(0.0334f), 2);
  EXPECT_NEAR(bands.conv_nat_to_nrm(16), 1, 1e-6);

  ParamDistoRouting routing;
  // Routing switches to post at exactly 0.5.
  EXPECT_EQ(routing.conv_nrm_to_nat(0.5f), 1);
  EXPECT_EQ(routing.conv_nrm_to_nat(0.4999f), 0);

  ParamBandDelay delay;
  // Evolution is 50 * (2n - 1)^3: 0.75 gives 50 * 0.125 = 6.25, and the mapping is symmetric
  // around 0.5.
  EXPECT_EQ(delay.conv_nrm_to_nat(0.5f), 0);
  EXPECT_DOUBLE_EQ(delay.conv_nrm_to_nat(0), -50);
  EXPECT_DOUBLE_EQ(delay.conv_nrm_to_nat(0.75f), 6.25);
  EXPECT_NEAR(delay.conv_nat_to_nrm(6.25), 0.75, 1e-7);
  EXPECT_NEAR(delay.conv_nat_to_nrm(-6.25), 0.25, 1e-7);
  EXPECT_EQ(delay.conv_nat_to_nrm(0), 0.5f);

  ParamHarmFactor spacing;
  // Spacing is linear over 1..5, so (2 - 1) / 4 = 0.25.
  EXPECT_EQ(spacing.conv_nat_to_nrm(2), 0.25f);
  ParamReso reso;
  // Resonance follows 100^n and gain 10^n, so the midpoints are 10 and sqrt(10); tone passes the
  // float through unchanged.
  EXPECT_NEAR(reso.conv_nrm_to_nat(0.5f), 10, 1e-9);
  ParamDistoGain gain;
  EXPECT_NEAR(gain.conv_nrm_to_nat(0.5f), std::sqrt(10.0), 1e-9);
  ParamHarmBalance tone;
  EXPECT_EQ(tone.conv_nrm_to_nat(0.3f), double(0.3f));
}

TEST(Params, DisplayTexts) {
  struct Row {
    int index;
    double nat;
    const char* text;
  };
  // Cutoff keeps about four significant digits, so 999.5 rounds to "1000"; the band count 123
  // shows as "12"; any routing value below 0.5 reads "Pre", and values outside 0..1 give the error
  // text.
  const Row rows[] = {
      {1, 1, "1.000"},
      {1, 100, "100.0"},
      {6, -12.5, "-12.5"},
      {7, 0.5, "0.500"},
      {3, 3.16227766, "3.162"},
      {5, 2, "2.000"},
      {0, 1000, "1000"},
      {0, 10240, "10240"},
      {0, 440, "440.0"},
      {0, 40, "40.00"},
      {0, 999.4, "999.4"},
      {0, 999.5, "1000"},
      {2, 16, "16"},
      {2, 1, "1"},
      {2, 123, "12"},
      {4, 0, "Pre"},
      {4, 1, "Post"},
      {4, 2, "### ERROR ###"},
      {4, -1, "### ERROR ###"},
      {4, 0.4, "Pre"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(text_of(*make_param(r.index), r.nat), r.text) << r.index << " " << r.nat;
  }

  // Notes: A4 = 440 Hz is "A 5" here; octaves count from MIDI note 0.
  ParamCutFreq cut;
  cut.set_note_mode(true);
  // 440 Hz is MIDI note 69, and 69 / 12 gives octave 5; 40 Hz lies 42 semitones lower at note 27,
  // which is D# in octave 2.
  EXPECT_EQ(text_of(cut, 440), "A 5");
  EXPECT_EQ(text_of(cut, 40), "D#2");
  EXPECT_EQ(text_of(cut, 10240), "D#10");
  EXPECT_EQ(text_of(cut, 261.63), "C 5");
  cut.set_note_mode(false);
  EXPECT_EQ(text_of(cut, 440), "440.0");

  // Routing texts are bounded by the caller's room; the others by 16 bytes
  // (and never beyond the caller's room).
  ParamDistoRouting routing;
  // With 3 bytes of room, "Post" is cut to two characters plus the terminator.
  EXPECT_EQ(text_of(routing, 1, 3), "Po");
  ParamReso reso;
  EXPECT_EQ(text_of(reso, 12.25, 4), "12.");
}

TEST(Params, TextParsing) {
  struct Row {
    int index;
    const char* text;
    bool ok;
    double nat;
  };
  // Values outside the range clamp (spacing 7 to 5, cutoff to 10240) and band counts round half up
  // (2.5 to 3). Leading spaces and trailing text are ignored, "nan" yields the gain's low end, and
  // routing matches a case-insensitive prefix.
  const Row rows[] = {
      {5, "7", true, 5},         {5, "0.2", true, 1},         {0, "12345.6", true, 10240}, {0, "440", true, 440},
      {1, "abc", false, 0},      {1, "  42.5 Q", true, 42.5}, {2, "7.4", true, 7},         {2, "20", true, 16},
      {2, "2.5", true, 3},       {6, "-80", true, -50},       {7, "0.25", true, 0.25},     {3, "nan", true, 1},
      {4, "PRE-fader", true, 0}, {4, "Postcard", true, 1},    {4, "xyz", false, 0},        {4, "post", true, 1},
  };
  for (const Row& r : rows) {
    bool ok = false;
    const double nat = make_param(r.index)->conv_str_to_nat(r.text, &ok);
    EXPECT_EQ(ok, r.ok) << r.index << " '" << r.text << "'";
    if (r.ok) {
      EXPECT_DOUBLE_EQ(nat, r.nat) << r.index << " '" << r.text << "'";
    }
  }
  // A failed read leaves ok as the caller set it.
  bool ok = true;
  // A failed parse must leave the caller's flag untouched.
  ParamReso().conv_str_to_nat("none", &ok);
  EXPECT_TRUE(ok);
}

TEST(Params, NoteNames) {
  struct Row {
    const char* text;
    float hz;
  };
  // Unreadable names give -1: a bad letter, a missing octave, or an octave past the range. Notes
  // outside the range clamp: "C0" gives 40 and "B11" gives 10240. "#5" reads as C 5.
  const Row rows[] = {
      {"a5", 440},      {"A5", 440},         {"G#4", 207.652f}, {"c 12", -1},       {"H3", -1},
      {"C", -1},        {"d#2", 40},         {"C0", 40},        {"D#10", 9956.06f}, {"B11", 10240},
      {"#5", 261.626f}, {"  e 5", 329.628f}, {"A 123", -1},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(ParamCutFreq::conv_note_to_freq(r.text), r.hz, 0.01) << r.text;
  }
  ParamCutFreq cut;
  cut.set_note_mode(true);
  bool ok = false;
  EXPECT_NEAR(cut.conv_str_to_nat("G#4", &ok), 207.652, 0.01);
  EXPECT_TRUE(ok);
  ok = false;
  // In note mode, an unreadable name returns -1 and reports failure.
  EXPECT_EQ(cut.conv_str_to_nat("H3", &ok), -1);
  EXPECT_FALSE(ok);

  // conv_hz_to_note gives rounded semitones relative to 440 Hz, while conv_note_to_hz takes a MIDI
  // note number: 28 is 41.2034 Hz.
  EXPECT_EQ(ParamCutFreq::conv_hz_to_note(440), 0);
  EXPECT_EQ(ParamCutFreq::conv_hz_to_note(40), -42);
  EXPECT_EQ(ParamCutFreq::conv_hz_to_note(10240), 54);
  EXPECT_NEAR(ParamCutFreq::conv_note_to_hz(28), 41.2034, 1e-4);
  EXPECT_NEAR(ParamCutFreq::conv_hz_to_nrm(640), 0.5, 1e-7);
  EXPECT_NEAR(ParamCutFreq::conv_nrm_to_hz(0.25f), 160, 1e-9);
}

}  // namespace
