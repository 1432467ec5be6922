// A small VST 2.4 host: loads a plug-in library by path (dlopen, its `main`),
// answers the host callback, drives the dispatcher and processes audio. The
// vsthost program and the plug-in's tests use it, so tests load the built
// library as a host does.
//
//   vsthost::PluginLibrary lib;
//   if (!lib.open(path, &error)) ...;
//   vsthost::HostConfig config;
//   std::unique_ptr<vsthost::HostedEffect> fx = vsthost::HostedEffect::create(lib.entry(), config);
//   fx->start(44100.0f, 512);
//   fx->process(in, out, frames);
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EditorHost.h"
#include "vst2/AEffect.h"

namespace vsthost {

typedef AEffect* (*PluginEntry)(audioMasterCallback);

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool open(const std::string& path, std::string* error_ptr = nullptr);
  void close();
  PluginEntry entry() const { return _entry; }

 private:
  void* _handle = nullptr;
  PluginEntry _entry = nullptr;
};

// How the host answers the plug-in.
struct HostConfig {
  VstIntPtr version = 2400;  // 0: a host that cannot tell its version
  std::string vendor = "Velbrin Test";
  std::string product = "vsthost";
  std::string directory;     // answer of audioMasterGetDirectory; empty: none
  bool give_time = true;     // answer audioMasterGetTime
  bool tempo_valid = true;   // the time record's flags carry kVstTempoValid
  double tempo = 120.0;
  VstIntPtr param_quantization = 0;  // answer of audioMasterGetParameterQuantization
  VstIntPtr pin_answer = 0;          // answer of audioMasterPinConnected (0: connected)
  bool accept_size = true;           // answer of audioMasterSizeWindow
};

// What the plug-in told the host.
struct HostLog {
  std::vector<int> opcode_arr;  // every call, in order
  std::vector<std::pair<int, float>> automate_arr;
  std::vector<int> begin_edit_arr;
  std::vector<int> end_edit_arr;
  std::vector<std::thread::id> end_edit_thread_arr;  // the thread of each end edit
  std::vector<std::pair<int, int>> size_window_arr;
  int nbr_update_display = 0;
  // MIDI events the plug-in sent (audioMasterProcessEvents), one list a call.
  std::vector<std::vector<VstMidiEvent>> midi_out_arr;
  int nbr_version_asked = 0;
  int nbr_get_time = 0;

  // The begin, automate and end edit calls, in order, as text: "B2 A2 A2 E2".
  std::string edits() const;
};

// A text asked into a host buffer of a given room, followed by guard bytes.
struct GuardedText {
  std::string text;         // up to the terminator, or the whole room
  bool touched = false;     // the plug-in wrote into the room
  bool terminated = false;  // a terminator lies within the room
  bool overrun = false;     // the plug-in wrote past the room
};

class HostedEffect {
 public:
  // Calls the entry with the host callback; null when the plug-in answered no
  // effect. What the plug-in asked meanwhile goes to creation_log_ptr.
  static std::unique_ptr<HostedEffect> create(PluginEntry entry, const HostConfig& config,
                                              HostLog* creation_log_ptr = nullptr);
  ~HostedEffect();  // effClose
  HostedEffect(const HostedEffect&) = delete;
  HostedEffect& operator=(const HostedEffect&) = delete;

  AEffect* effect() const { return _effect; }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  // Sample rate, block size and resume.
  void start(float sample_rate, int block_size);
  void stop();  // suspend
  // Planar channels; as many as the effect reports (missing inputs read
  // silence), in blocks of the size given to start, or of block_size.
  void process(const std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output,
               int block_size = 0);
  VstIntPtr idle() { return dispatch(effIdle); }

  // Short MIDI messages (status, data 1, data 2) as one effProcessEvents
  // call, event i at delta frame i, watched by the real-time probe; the
  // plug-in's answer.
  VstIntPtr send_midi(const std::vector<std::array<int, 3>>& msg_arr, char detune = 0);

  std::string get_text(VstInt32 opcode, VstInt32 index = 0, size_t len = 256);
  GuardedText get_text_guarded(VstInt32 opcode, VstInt32 index, size_t room, VstIntPtr value = 0, float opt = 0.0f);
  std::string param_name(int index) { return get_text(effGetParamName, index); }
  std::string param_display(int index) { return get_text(effGetParamDisplay, index); }
  std::string param_label(int index) { return get_text(effGetParamLabel, index); }
  std::string program_name_indexed(int index);
  std::vector<uint8_t> get_chunk(bool is_preset);
  bool set_chunk(const std::vector<uint8_t>& chunk, bool is_preset);

  // The editor in a headless host window of the size effEditGetRect answers
  // (the plug-in's window embeds through the host's embedding interface), or
  // in the X11 window `x11_window` when given. False when the plug-in has no
  // editor or refuses to open it.
  bool open_editor(unsigned long x11_window = 0, int width = 0, int height = 0);
  // effEditIdle: the editor's messages are delivered there.
  void idle_editor(int times = 1);
  // effEditClose, then the host window goes.
  void close_editor();
  bool editor_open() const { return _editor_open; }
  // The headless host window (null when the editor is closed or in X11).
  EditorHost* editor_host() const { return _editor_host.get(); }
  // The editor's size as effEditGetRect answered it (0 x 0 when none).
  void editor_size(int* width, int* height);

  HostLog log() const;
  void clear_log();
  // Waits until the log satisfies the predicate or the time-out (seconds)
  // has passed; answers whether it did.
  bool wait_for(const std::function<bool(const HostLog&)>& pred, double timeout_s);
  // Runs after each begin, automate and end edit call has been logged, on
  // the plug-in's calling thread, before the call returns to the plug-in
  // (the log is free to read meanwhile); an empty function removes it.
  void set_edit_hook(std::function<void(VstInt32 opcode, VstInt32 index)> hook);
  // The plug-in may call back from its own threads: change the answers only here.
  void change_config(const std::function<void(HostConfig&)>& change);
  HostConfig config() const;

 private:
  HostedEffect(const HostConfig& config) : _config(config) {}
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  HostConfig _config;
  AEffect* _effect = nullptr;
  float _sample_rate = 44100.0f;
  int _block_size = 512;
  VstTimeInfo _time_info = {};
  mutable std::mutex _mutex;
  HostLog _log;
  std::function<void(VstInt32, VstInt32)> _edit_hook;
  std::unique_ptr<EditorHost> _editor_host;
  bool _editor_open = false;
};

// Audio files: 16-, 24- and 32-bit PCM and 32-bit float WAV in; 32-bit float WAV out.
struct Audio {
  int sample_rate = 44100;
  std::vector<std::vector<float>> channels;
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};
bool read_wav(const std::string& path, Audio& audio, std::string* error_ptr = nullptr);
bool write_wav(const std::string& path, const Audio& audio, std::string* error_ptr = nullptr);

// A four-character code as text ("Qzvk").
std::string fourcc_text(VstInt32 code);

// What the plug-in's processReplacing does on the audio thread besides its
// arithmetic: memory allocations and lock calls are counted while it runs
// inside HostedEffect::process (the host's own work in its callback is not).
// The counting hooks come with the library vsthost_rt_hooks; without it, and
// in sanitizer builds (whose runtimes own these functions), nothing is counted.
struct RtCounts {
  long nbr_alloc = 0;
  long nbr_lock = 0;
};
RtCounts rt_counts();
void rt_reset();
bool rt_hooks_active();
// Watches the calling thread for its scope (watch false: stops watching, as
// the host's callback does), then restores the state before it.
class RtWatch {
 public:
  explicit RtWatch(bool watch = true);
  ~RtWatch();
  RtWatch(const RtWatch&) = delete;
  RtWatch& operator=(const RtWatch&) = delete;

 private:
  bool _saved;
};
namespace rt_probe {
// For the hooks: whether the calling thread is inside a watched plug-in call.
bool is_watching();
void note_alloc();
void note_lock();
}  // namespace rt_probe

}  // namespace vsthost
