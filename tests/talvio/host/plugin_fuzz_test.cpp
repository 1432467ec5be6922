// The built plug-in under a careless host: seeded random dispatcher calls
// (every operation and some beyond, odd indices and values, pointers that are
// null or valid buffers of the room the interface gives that operation),
// interleaved with audio blocks, parameter calls with wild values, MIDI and
// sysex events, chunks of any bytes and new lives of the effect. Whatever
// comes, the plug-in answers: no crash, finite audio, texts terminated within
// their room, parameters within 0..1. A failure names the seed and the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VstHost.h"
#include "fresh_world.h"
#include "plugin_suite.h"

#ifndef FUZZ_CALLS
#define FUZZ_CALLS 20000
#endif

namespace {

constexpr unsigned char kFill = 0x7F;
constexpr size_t kGuardLen = 64;
constexpr int kMaxFrames = 4096;  // the most the fuzzing host ever processes in a block

// What the interface hands the plug-in through ptr for an operation.
enum class Arg {
  none,      // ptr unused: always null
  text_out,  // a text buffer of `room` bytes the plug-in fills
  text_in,   // a terminated text the host gives
  record,    // a record of `room` bytes the plug-in reads or fills
  slot,      // a pointer the plug-in answers through
  chunk,     // bytes given with their size in value
  events,    // a VstEvents list
};

struct OpShape {
  Arg arg;
  size_t room;
};

OpShape shape_of(VstInt32 opcode) {
  switch (opcode) {
    case effGetProgramName:
      return {Arg::text_out, kVstMaxProgNameLen};
    case effGetProgramNameIndexed:
      return {Arg::text_out, kVstMaxProgNameLen};
    // The plug-in's parameter texts take up to 23 characters: the room hosts give.
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
      return {Arg::text_out, 24};
    case effGetEffectName:
      return {Arg::text_out, kVstMaxEffectNameLen};
    case effGetVendorString:
    case effGetProductString:
    case effShellGetNextPlugin:
      return {Arg::text_out, kVstMaxVendorStrLen};
    case effGetErrorText:
      return {Arg::text_out, 256};
    case effSetProgramName:
      return {Arg::text_in, kVstMaxProgNameLen};
    case effString2Parameter:
    case effCanDo:
    case effVendorSpecific:  // its texts travel in 256-byte buffers
      return {Arg::text_in, 256};
    case effGetInputProperties:
    case effGetOutputProperties:
      return {Arg::record, sizeof(VstPinProperties)};
    case effGetParameterProperties:
      return {Arg::record, sizeof(VstParameterProperties)};
    case effEditDraw:
      return {Arg::record, sizeof(ERect)};
    case effSetSpeakerArrangement:
      return {Arg::record, sizeof(VstSpeakerArrangement)};
    case effBeginLoadBank:
    case effBeginLoadProgram:
      return {Arg::record, sizeof(VstPatchChunkInfo)};
    case effEditGetRect:
    case effGetChunk:
    case effGetSpeakerArrangement:
      return {Arg::slot, sizeof(void*)};
    case effSetChunk:
      return {Arg::chunk, 0};
    case effProcessEvents:
      return {Arg::events, 0};
    // The MIDI program and key name records, the offline and variable-I/O
    // records: the plug-in takes none of them; the host still gives room.
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName:
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effGetIcon:
      return {Arg::record, 512};
    default:
      // effEditOpen's parent window is null: the fuzzing host has no window.
      return {Arg::none, 0};
  }
}

class Fuzzer {
 public:
  Fuzzer(vsthost::PluginEntry entry, uint32_t seed) : _entry(entry), _rng(seed) {}

  void run(int nbr_calls) {
    renew();
    for (_call = 0; _call < nbr_calls && !testing::Test::HasFatalFailure(); ++_call) step();
    _fx.reset();
  }

  // One named call, as the random walk would make it (kept cases).
  void replay_dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt, bool with_ptr) {
    if (!_fx) renew();
    dispatch(opcode, index, value, opt, with_ptr);
  }
  void replay_block(int frames) {
    if (!_fx) renew();
    process(frames);
  }

 private:
  uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(_rng); }
  bool chance(double p) { return std::bernoulli_distribution(p)(_rng); }

  std::string where() const {
    std::ostringstream out;
    out << "call " << _call << " (" << _last << "), after:";
    for (const std::string& call : _history) out << "\n  " << call;
    return out.str();
  }

  void renew() {
    _fx.reset();
    _fx = vsthost::HostedEffect::create(_entry, vsthost::HostConfig());
    ASSERT_TRUE(_fx) << where();
    _host_out_of_range = false;
    _block_limit = 512;
    if (chance(0.8)) _fx->start(44100.0f, _block_limit);
  }

  VstIntPtr wild_int() {
    static const VstIntPtr edges[] = {0, 1, -1, 2, 7, 8, 15, 16, 127, 128, 255, 1024, 65536, 0x7FFFFFFF,
                                      -0x7FFFFFFF - 1, static_cast<VstIntPtr>(0x100000000LL),
                                      std::numeric_limits<VstIntPtr>::max(), std::numeric_limits<VstIntPtr>::min()};
    switch (pick(3)) {
      case 0:
        return edges[pick(sizeof edges / sizeof edges[0])];
      case 1:
        return static_cast<VstIntPtr>(pick(40)) - 4;
      default:
        return static_cast<VstIntPtr>(_rng()) - 0x7FFFFFFF;
    }
  }

  float wild_float() {
    static const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 1e-40f, 1e30f, -1e30f, 22050.0f, 44100.0f,
                                  48000.0f, 1e9f, std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
    if (chance(0.5)) return edges[pick(sizeof edges / sizeof edges[0])];
    return std::uniform_real_distribution<float>(-2.0f, 3.0f)(_rng);
  }

  std::string wild_text(size_t room) {
    static const char* known[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                  "receiveVstTimeInfo", "bypass", "offline", "hasCockosExtensions",
                                  "hasKelvraExtensions", "", "0.5", "-1e300", "nan", "inf", "440 Hz", "1e9999"};
    std::string text;
    if (chance(0.4)) {
      text = known[pick(sizeof known / sizeof known[0])];
    } else {
      const size_t len = pick(static_cast<uint32_t>(room));
      for (size_t pos = 0; pos < len; ++pos) text += static_cast<char>(1 + pick(255));
    }
    if (text.size() >= room) text.resize(room - 1);
    return text;
  }

  void step() {
    if (!_last.empty()) {
      _history.push_back(_last);
      if (_history.size() > 12) _history.erase(_history.begin());
    }
    switch (pick(20)) {
      case 0:
      case 1:
      case 2:
        process(static_cast<int>(pick(static_cast<uint32_t>(std::min(_block_limit, kMaxFrames) + 1))));
        break;
      case 3:
      case 4: {
        const VstInt32 index = chance(0.7) ? static_cast<VstInt32>(pick(10)) - 1 : static_cast<VstInt32>(wild_int());
        const float value = wild_float();
        _last = "setParameter " + std::to_string(index) + " " + std::to_string(value);
        // Finite values outside 0..1 travel the road unclamped: the host gets
        // back what it set.
        if (std::isfinite(value) && (value < 0.0f || value > 1.0f)) _host_out_of_range = true;
        _fx->effect()->setParameter(_fx->effect(), index, value);
        check_params();
        break;
      }
      case 5:
        if (chance(0.1)) {
          _last = "close and a new effect";
          renew();
        } else {
          restart();
        }
        break;
      default: {
        VstInt32 opcode = static_cast<VstInt32>(pick(84));
        if (chance(0.02)) opcode = static_cast<VstInt32>(wild_int());
        // The host's close ends this effect's life: done by renew.
        if (opcode == effClose) opcode = effOpen;
        const VstInt32 index = chance(0.6) ? static_cast<VstInt32>(pick(12)) - 2 : static_cast<VstInt32>(wild_int());
        VstIntPtr value = chance(0.6) ? static_cast<VstIntPtr>(pick(12)) - 2 : wild_int();
        if (opcode == effSetBlockSize && chance(0.5)) value = 1 + pick(kMaxFrames);
        dispatch(opcode, index, value, wild_float(), chance(0.7));
      }
    }
  }

  // Odd orders of the life calls.
  void restart() {
    static const VstInt32 ops[] = {effMainsChanged, effStartProcess, effStopProcess, effOpen, effSetSampleRate,
                                   effSetBlockSize};
    const VstInt32 opcode = ops[pick(sizeof ops / sizeof ops[0])];
    VstIntPtr value = pick(2);
    if (opcode == effSetBlockSize) value = chance(0.2) ? 0 : 1 + pick(kMaxFrames);
    float opt = 0.0f;
    if (opcode == effSetSampleRate) opt = chance(0.5) ? wild_float() : std::uniform_real_distribution<float>(1.0f, 2000000.0f)(_rng);
    dispatch(opcode, 0, value, opt, false);
  }

  void dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt, bool with_ptr) {
    const OpShape shape = shape_of(opcode);
    std::ostringstream desc;
    desc << "dispatch " << opcode << " index " << index << " value " << value << " opt " << opt
         << (with_ptr && shape.arg != Arg::none ? " with buffer" : " null");
    _last = desc.str();
    if (opcode == effSetBlockSize) {
      // The host processes no more than it announced.
      _block_limit = std::max(0, static_cast<VstInt32>(value));
    }
    if (!with_ptr || shape.arg == Arg::none) {
      // effSetSpeakerArrangement and effGetSpeakerArrangement carry pointers
      // in value too: null along with ptr.
      if (opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement) value = 0;
      _fx->dispatch(opcode, index, value, nullptr, opt);
      return;
    }
    switch (shape.arg) {
      case Arg::text_out:
      case Arg::record: {
        std::vector<unsigned char> buf(shape.room + kGuardLen, kFill);
        if (shape.arg == Arg::record) std::fill(buf.begin(), buf.begin() + long(shape.room), 0);
        VstSpeakerArrangement in_arr = {};
        if (opcode == effSetSpeakerArrangement) value = reinterpret_cast<VstIntPtr>(&in_arr);
        _fx->dispatch(opcode, index, value, buf.data(), opt);
        for (size_t pos = shape.room; pos < buf.size(); ++pos) {
          ASSERT_EQ(buf[pos], kFill) << "written past the room of " << shape.room << " at " << where();
        }
        if (shape.arg == Arg::text_out) {
          const bool touched = std::any_of(buf.begin(), buf.begin() + long(shape.room), [](unsigned char c) { return c != kFill; });
          const bool terminated = std::find(buf.begin(), buf.begin() + long(shape.room), 0) != buf.begin() + long(shape.room);
          EXPECT_TRUE(!touched || terminated) << "unterminated text at " << where();
        } else if (opcode == effGetInputProperties || opcode == effGetOutputProperties) {
          const auto* prop = reinterpret_cast<const VstPinProperties*>(buf.data());
          EXPECT_TRUE(std::memchr(prop->label, 0, sizeof prop->label)) << where();
        } else if (opcode == effGetParameterProperties) {
          const auto* prop = reinterpret_cast<const VstParameterProperties*>(buf.data());
          EXPECT_TRUE(std::memchr(prop->label, 0, sizeof prop->label)) << where();
          EXPECT_TRUE(std::memchr(prop->shortLabel, 0, sizeof prop->shortLabel)) << where();
        }
        break;
      }
      case Arg::text_in: {
        const std::string text = wild_text(shape.room);
        std::vector<char> buf(shape.room, '\0');
        std::memcpy(buf.data(), text.data(), text.size());
        const VstIntPtr answer = _fx->dispatch(opcode, index, value, buf.data(), opt);
        // The texts the plug-in writes back (the vendor extensions) stay in the buffer.
        EXPECT_TRUE(std::memchr(buf.data(), 0, buf.size())) << where();
        if (opcode == effCanDo) {
          EXPECT_TRUE(answer == 0 || answer == 1 || answer == -1 || answer == VstIntPtr(0xBEEF0000u) ||
                                            answer == VstIntPtr(int32_t(0xBEEF0000u)))
              << answer << " at " << where();
        }
        break;
      }
      case Arg::slot: {
        void* slots[2] = {nullptr, nullptr};
        if (opcode == effGetSpeakerArrangement) value = reinterpret_cast<VstIntPtr>(&slots[1]);
        const VstIntPtr answer = _fx->dispatch(opcode, index, value, &slots[0], opt);
        if (opcode == effGetChunk && answer > 0) {
          ASSERT_TRUE(slots[0]) << where();
          const auto* byte_ptr = static_cast<const uint8_t*>(slots[0]);
          _last_chunk.assign(byte_ptr, byte_ptr + answer);
        } else if (opcode == effEditGetRect && answer && slots[0]) {
          const ERect* rect = static_cast<const ERect*>(slots[0]);
          EXPECT_LE(rect->top, rect->bottom) << where();
        }
        break;
      }
      case Arg::chunk: {
        std::vector<uint8_t> bytes;
        if (!_last_chunk.empty() && chance(0.6)) {
          // A chunk the plug-in gave, changed here and there or cut short.
          bytes = _last_chunk;
          const int nbr_changes = 1 + static_cast<int>(pick(8));
          for (int n = 0; n < nbr_changes; ++n) bytes[pick(static_cast<uint32_t>(bytes.size()))] = static_cast<uint8_t>(_rng());
          if (chance(0.3)) bytes.resize(pick(static_cast<uint32_t>(bytes.size())));
        } else {
          bytes.resize(pick(300));
          for (uint8_t& b : bytes) b = static_cast<uint8_t>(_rng());
        }
        // Exact room: the address sanitizer sees any read beyond the size.
        std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
        std::memcpy(data.get(), bytes.data(), bytes.size());
        _last = desc.str() + " chunk of " + std::to_string(bytes.size());
        // Values in a chunk the plug-in takes travel unclamped like the host's own.
        if (_fx->dispatch(opcode, index & 1, static_cast<VstIntPtr>(bytes.size()), data.get(), opt) != 0) {
          _host_out_of_range = true;
        }
        break;
      }
      case Arg::events:
        send_events();
        break;
      case Arg::none:
        break;
    }
    check_params();
  }

  void send_events() {
    const int nbr_events = static_cast<int>(pick(6));
    std::vector<VstMidiEvent> midi_arr(static_cast<size_t>(nbr_events));
    std::vector<VstMidiSysexEvent> sysex_arr(static_cast<size_t>(nbr_events));
    std::vector<std::vector<char>> dump_arr(static_cast<size_t>(nbr_events));
    std::vector<char> list_buf(sizeof(VstEvents) + sizeof(VstEvent*) * static_cast<size_t>(nbr_events), 0);
    auto* list = reinterpret_cast<VstEvents*>(list_buf.data());
    list->numEvents = nbr_events;
    for (int n = 0; n < nbr_events; ++n) {
      const auto delta = static_cast<VstInt32>(chance(0.8) ? pick(static_cast<uint32_t>(std::max(_block_limit, 1))) : wild_int());
      if (chance(0.25)) {
        VstMidiSysexEvent& ev = sysex_arr[size_t(n)];
        std::vector<char>& dump = dump_arr[size_t(n)];
        dump.resize(pick(40));
        for (char& c : dump) c = static_cast<char>(_rng());
        ev.type = kVstSysExType;
        ev.byteSize = sizeof ev;
        ev.deltaFrames = delta;
        ev.dumpBytes = static_cast<VstInt32>(dump.size());
        ev.sysexDump = dump.empty() ? nullptr : dump.data();
        list->events[n] = reinterpret_cast<VstEvent*>(&ev);
      } else {
        VstMidiEvent& ev = midi_arr[size_t(n)];
        ev.type = chance(0.9) ? kVstMidiType : static_cast<VstInt32>(pick(8));
        ev.byteSize = sizeof ev;
        ev.deltaFrames = delta;
        ev.flags = static_cast<VstInt32>(pick(2));
        for (char& c : ev.midiData) c = static_cast<char>(chance(0.5) ? _rng() : 0xB0 + pick(16));
        ev.detune = static_cast<char>(_rng());
        ev.noteOffVelocity = static_cast<char>(_rng());
        list->events[n] = reinterpret_cast<VstEvent*>(&ev);
      }
    }
    _fx->dispatch(effProcessEvents, 0, 0, list, 0.0f);
  }

  void process(int frames) {
    AEffect* effect = _fx->effect();
    _last = "processReplacing " + std::to_string(frames);
    const int nbr_in = std::max(effect->numInputs, 0);
    const int nbr_out = std::max(effect->numOutputs, 0);
    _in.assign(static_cast<size_t>(nbr_in), std::vector<float>(static_cast<size_t>(std::max(frames, 1))));
    _out.assign(static_cast<size_t>(nbr_out), std::vector<float>(static_cast<size_t>(std::max(frames, 1)), 0.0f));
    const float level = chance(0.1) ? 1000.0f : 1.0f;
    for (auto& chn : _in) {
      for (float& x : chn) x = std::uniform_real_distribution<float>(-level, level)(_rng);
    }
    std::vector<float*> in_ptr, out_ptr;
    for (auto& chn : _in) in_ptr.push_back(chn.data());
    for (auto& chn : _out) out_ptr.push_back(chn.data());
    effect->processReplacing(effect, in_ptr.data(), out_ptr.data(), frames);
    for (int chn = 0; chn < nbr_out; ++chn) {
      for (int pos = 0; pos < frames; ++pos) {
        ASSERT_TRUE(std::isfinite(_out[size_t(chn)][size_t(pos)])) << "channel " << chn << " frame " << pos << " at " << where();
      }
    }
  }

  void check_params() {
    AEffect* effect = _fx->effect();
    for (VstInt32 index = -1; index <= effect->numParams; ++index) {
      const float value = effect->getParameter(effect, index);
 ASSERT_TRUE(std::isfinite(value)) << "parameter " << index << " = " << value << " at " << where();
      if (!_host_out_of_range) {
        ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << index << " = " << value << " at " << where();
      }
    }
  }

  vsthost::PluginEntry _entry;
  std::mt19937 _rng;
  std::unique_ptr<vsthost::HostedEffect> _fx;
  int _block_limit = 512;
  bool _host_out_of_range = false;
  int _call = 0;
  std::string _last = "creation";
  std::vector<uint8_t> _last_chunk;
  std::vector<std::string> _history;  // the calls before the last
  std::vector<std::vector<float>> _in;
  std::vector<std::vector<float>> _out;
};

class PluginFuzz : public PluginSuiteOn<FreshWorld> {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }
};

TEST_F(PluginFuzz, AnyHostCallIsAnswered) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Fuzzer(entry(), seed).run(FUZZ_CALLS / 4);
    if (HasFatalFailure()) return;
  }
}

// Cases the walk found, kept as they were made.
TEST_F(PluginFuzz, FoundCases) {
  auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  // A short program name goes into a host buffer of the interface's room
  // without a byte written past its terminator.
  const vsthost::GuardedText name = fx->get_text_guarded(effGetProgramNameIndexed, 1, kVstMaxProgNameLen, -1);
  EXPECT_TRUE(name.terminated && !name.overrun) << name.text;

  // Rates no audio runs at, then a block: the previous rate stays.
  fx->start(44100.0f, 64);
  std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.25f)), out;
  for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     1e-40f, 1e30f}) {
    fx->dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    fx->process(in, out, 64);
    for (const auto& chn : out) {
      for (float x : chn) ASSERT_TRUE(std::isfinite(x)) << "rate " << rate;
    }
  }
  // Values that are not numbers are refused; the parameter keeps its value.
  AEffect* effect = fx->effect();
  effect->setParameter(effect, 7, 0.25f);
  for (float value : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    effect->setParameter(effect, 7, value);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 7), 0.25f);
  }
}

}  // namespace
