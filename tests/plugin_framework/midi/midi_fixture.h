// Helpers of the MIDI tests: a receiver that records what it is told, an
// input and an output around the shared decoding and encoding, and an effect
// built in this process around a test DSP that takes MIDI, driven by our
// test host.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StubDsp.h"
#include "VstHost.h"
#include "mppi/MidiDevSelDispatcher.h"
#include "mppi/MidiInCcMixin.h"
#include "mppi/MidiMgr.h"
#include "mppi/MidiOut4BPacketMixin.h"
#include "mppi/PluginEntry.h"
#include "mppi/Vst2MidiDevSelComp.h"
#include "mppi/Vst2WinPlugin.h"
#include "win32_testing.h"
#include "win32_testing_midi.h"

namespace midi_test {

// Records every receiver call as a line of text ("cc 0 7 127").
template <typename Base>
class Recorder : public Base {
 public:
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> out;
    out.swap(_call_arr);
    return out;
  }
  bool _record_offsets = false;

  void on_time_offset(int offset) override {
    if (_record_offsets) add("offset %d", offset);
  }
  int on_note_on(int chn, int note, float pitch, float, float velo, bool) override {
    return add("note_on %d %d %g %g", chn, note, pitch, velo);
  }
  int on_note_off(int chn, int note, float velo) override { return add("note_off %d %d %g", chn, note, velo); }
  int on_poly_pressure(int chn, int note, float val) override { return add("poly %d %d %g", chn, note, val); }
  int on_pitch_bend(int chn, float bend) override { return add("bend %d %.9g", chn, bend); }
  int on_program_change(int chn, int code) override { return add("program %d %d", chn, code); }
  int on_rpn(int chn, int number, int val) override { return add("rpn %d %d %d", chn, number, val); }
  int on_nrpn(int chn, int number, int val) override { return add("nrpn %d %d %d", chn, number, val); }
  int on_ctrl_change(int chn, int ctrl, int val) override { return add("cc %d %d %d", chn, ctrl, val); }
  int on_channel_msg(int chn, int kind, int d1, int d2) override {
    if (!_record_channel_msgs) return 0;
    return add("msg %d %d %d %d", chn, kind, d1, d2);
  }
  bool _record_channel_msgs = false;

 private:
  int add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(_mutex);
    _call_arr.push_back(text);
    return 0;
  }

  std::mutex _mutex;
  std::vector<std::string> _call_arr;
};

using RecordingReceiver = Recorder<mppi::MidiReceiverInterface>;

// An input that decodes what the test feeds it and records the controller
// codes it would bind.
class TestInput : public mppi::MidiInCcMixin {
 public:
  int open() override { return 0; }
  int close() override { return 0; }
  void process_pre() override {}
  void process_post() override {}
  void on_ctrl(int code, int val) override { _ctrl_arr.emplace_back(code, val); }
  void feed(int status, int data_1, int data_2, float detune = 0.0f, int offset = 0) {
    decode_msg(offset, status, data_1, data_2, detune);
  }
  std::vector<std::pair<int, int>> _ctrl_arr;
};

// An output that records the packets the encoder makes.
class TestOutput : public mppi::MidiOut4BPacketMixin {
 public:
  int open() override { return 0; }
  int close() override { return 0; }
  void process_pre() override {}
  void process_post() override {}
  int send(int status, int data_1, int data_2, int data_3) override {
    _packet_arr.push_back({status, data_1, data_2, data_3});
    return _answer;
  }
  std::vector<std::array<int, 4>> _packet_arr;
  int _answer = 1;
};

// The test DSP with eight parameters, set up for MIDI as the product's DSP is:
// binding options loaded, parameter i bound to NRPN i. Records what the
// inputs decode and the extra parameters the bindings reach.
class MidiStubDsp : public Recorder<stub::StubDsp8> {
 public:
  int init() override {
    if (mppi::MidiMgr* mgr_ptr = get_host() ? get_host()->use_midi_mgr() : nullptr) {
      mgr_ptr->load_autobind_settings(get_info_str("plugin_name"));
      mgr_ptr->reset_bindings();
    }
    return StubDsp::init();
  }
  void set_extra_param(int index, float nrm) override { _extra_arr.emplace_back(index, nrm); }
  std::vector<std::pair<int, float>> _extra_arr;
};

inline AEffect* midi_stub_entry(audioMasterCallback audio_master) {
  return mppi::create_effect<MidiStubDsp, stub::StubGui>(audio_master);
}

// The effect, created by our test host from the entry above.
class Effect {
 public:
  static constexpr int BLOCK = 64;

  Effect() {
    _fx = vsthost::HostedEffect::create(&midi_stub_entry, vsthost::HostConfig());
    if (!_fx) return;
    _fx->start(44100.0f, BLOCK);
    _in.assign(2, std::vector<float>(BLOCK, 0.0f));
    _out.assign(2, std::vector<float>(BLOCK, 0.0f));
  }
  bool ok() const { return _fx != nullptr; }
  vsthost::HostedEffect& fx() { return *_fx; }
  AEffect* effect() { return _fx->effect(); }
  mppi::Vst2WinPlugin& plugin() {
    return *dynamic_cast<mppi::Vst2WinPlugin*>(static_cast<AudioEffect*>(_fx->effect()->object));
  }
  MidiStubDsp& dsp() { return dynamic_cast<MidiStubDsp&>(plugin().use_dsp()); }
  mppi::MidiMgr& mgr() { return *plugin().use_midi_mgr(); }
  mppi::MidiDevSelDispatcher& selector() { return *plugin().use_midi_dispatcher(); }
  mppi::Vst2MidiDevSelComp& vst_comp() { return *plugin().use_vst_midi_comp(); }

  // One block through processReplacing, buffers made beforehand.
  void block() {
    float* in_ptr[2] = {_in[0].data(), _in[1].data()};
    float* out_ptr[2] = {_out[0].data(), _out[1].data()};
    effect()->processReplacing(effect(), in_ptr, out_ptr, BLOCK);
  }

  // Host MIDI events (status, data 1, data 2), delta frames = position.
  void send(const std::vector<std::array<int, 3>>& msg_arr, char detune = 0) {
    EXPECT_EQ(_fx->send_midi(msg_arr, detune), 1);
  }

  float param(int index) { return effect()->getParameter(effect(), index); }

  // What the plug-in handed to the host as MIDI, one list a hand-over, as
  // (status, data 1, data 2) with the delta frames checked to be 0.
  std::vector<std::vector<std::array<int, 3>>> take_midi_out() {
    std::vector<std::vector<std::array<int, 3>>> out;
    for (const std::vector<VstMidiEvent>& event_arr : _fx->log().midi_out_arr) {
      std::vector<std::array<int, 3>> list;
      for (const VstMidiEvent& event : event_arr) {
        EXPECT_EQ(event.deltaFrames, 0);
        list.push_back({uint8_t(event.midiData[0]), uint8_t(event.midiData[1]), uint8_t(event.midiData[2])});
      }
      out.push_back(list);
    }
    _fx->clear_log();
    return out;
  }

 private:
  std::unique_ptr<vsthost::HostedEffect> _fx;
  std::vector<std::vector<float>> _in;
  std::vector<std::vector<float>> _out;
};

}  // namespace midi_test
