/*
 * Hosts one VST 2.4 effect from a loaded library and moves audio, as planar buffers or WAV files,
 * in and out of it. PluginLibrary loads the library and finds its main entry; HostedEffect::create
 * calls that entry with the static callback, which routes each plug-in request to answer() on the
 * owning host, logging it and replying from HostConfig. The mutex guards the config, log, time
 * record and edit hook, since the plug-in may call back from its own threads while the host runs
 * process or send_midi. The real-time probe is a thread-local flag that RtWatch sets around
 * plug-in calls; the allocation and lock hooks read it through rt_probe and add to shared atomic
 * counts.
 */
#include "VstHost.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>

namespace vsthost {

namespace {

// The effect being created: the plug-in calls back before `main` returns,
// when the record cannot point at its host yet.
thread_local HostedEffect* t_creating = nullptr;

// The real-time probe: set while the plug-in's processReplacing runs.
thread_local bool t_watching = false;
// Counts noted while any thread is watched; every thread adds to the same totals, which only
// rt_reset clears.
std::atomic<long> g_nbr_alloc{0};
std::atomic<long> g_nbr_lock{0};

// Little-endian reads, as WAV stores integers; p[3] is widened before the shift so a byte of 0x80
// or more does not shift into the sign bit of int.
uint32_t rd_u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t rd_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void wr_u32(std::ofstream& out, uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.write(b, 4);
}
void wr_u16(std::ofstream& out, uint16_t v) {
  const char b[2] = {char(v), char(v >> 8)};
  out.write(b, 2);
}

// Returns false so callers can fail in one statement; the text goes to error_ptr only when one is
// given.
bool set_error(std::string* error_ptr, const std::string& text) {
  if (error_ptr) *error_ptr = text;
  return false;
}

}  // namespace

PluginLibrary::~PluginLibrary() { close(); }

#ifdef _WIN32
bool PluginLibrary::open(const std::string& path, std::string* error_ptr) {
  // A library already open is closed first, so one object holds at most one library.
  close();
  // Paths are UTF-8 on our side.
  const int len = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(len > 0 ? len : 1), L'\0');
  if (len <= 0 || MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), len) <= 0)
    return set_error(error_ptr, "cannot load " + path + ": not UTF-8");
  HMODULE module = LoadLibraryW(wide.c_str());
  if (!module) return set_error(error_ptr, "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")");
  _handle = module;
  _entry = reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  // Without an entry the library is unloaded again and entry() answers null.
  if (!_entry) {
    close();
    return set_error(error_ptr, path + " has no entry 'main'");
  }
  return true;
}

void PluginLibrary::close() {
  if (_handle) FreeLibrary(static_cast<HMODULE>(_handle));
  _handle = nullptr;
  _entry = nullptr;
}
#else
bool PluginLibrary::open(const std::string& path, std::string* error_ptr) {
  close();
  // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than mid-call;
  // RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
  _handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!_handle) {
    const char* text = dlerror();
    return set_error(error_ptr, text ? text : "cannot load " + path);
  }
  _entry = reinterpret_cast<PluginEntry>(dlsym(_handle, "main"));
  if (!_entry) {
    close();
    return set_error(error_ptr, path + " has no entry 'main'");
  }
  return true;
}

void PluginLibrary::close() {
  // Under the address sanitizer a library stays loaded: the leak checker
  // cannot follow pointers held in an unloaded library's memory.
#ifndef __SANITIZE_ADDRESS__
  if (_handle) dlclose(_handle);
#endif
  _handle = nullptr;
  _entry = nullptr;
}
#endif

std::unique_ptr<HostedEffect> HostedEffect::create(PluginEntry entry, const HostConfig& config,
                                                   HostLog* creation_log_ptr) {
  if (!entry) return nullptr;
  std::unique_ptr<HostedEffect> host(new HostedEffect(config));
  // t_creating lets callbacks made inside main find this host before effect->user can be set.
  t_creating = host.get();
  AEffect* effect = entry(&HostedEffect::callback);
  t_creating = nullptr;
  // The log is copied before the checks, so the caller learns what the plug-in asked even when it
  // gives no effect.
  if (creation_log_ptr) *creation_log_ptr = host->log();
  // On this return the host is freed with _effect unset, so its destructor sends no effClose.
  if (!effect || effect->magic != kEffectMagic) return nullptr;
  // user is set before effOpen so later callbacks reach this host rather than t_creating.
  effect->user = host.get();
  host->_effect = effect;
  host->dispatch(effOpen);
  return host;
}

HostedEffect::~HostedEffect() {
  // The editor is closed before effClose, so the plug-in is not closed with its editor open.
  close_editor();
  if (_effect) _effect->dispatcher(_effect, effClose, 0, 0, nullptr, 0.0f);
}

// Needs _effect, which every host returned by create has.
VstIntPtr HostedEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return _effect->dispatcher(_effect, opcode, index, value, ptr, opt);
}

// The rate and size are kept for process and for the callback's answers; then the plug-in is
// resumed (mains on) and told processing starts, the order stop reverses.
void HostedEffect::start(float sample_rate, int block_size) {
  _sample_rate = sample_rate;
  _block_size = block_size;
  dispatch(effSetSampleRate, 0, 0, nullptr, sample_rate);
  dispatch(effSetBlockSize, 0, block_size);
  dispatch(effMainsChanged, 0, 1);
  dispatch(effStartProcess);
}

void HostedEffect::stop() {
  dispatch(effStopProcess);
  dispatch(effMainsChanged, 0, 0);
}

void HostedEffect::process(const std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output,
                           int block_size) {
  // Frames come from the first input channel; no input gives zero frames, so no call is made and
  // output holds empty channels.
  const size_t frames = input.empty() ? 0 : input[0].size();
  // Example: 1000 frames in blocks of 512 make calls of 512 and 488 frames; block_size 0 or less
  // falls back to the size given to start, at least 1.
  const size_t block_len = static_cast<size_t>(block_size > 0 ? block_size : std::max(_block_size, 1));
  const int nbr_in = std::max(_effect->numInputs, 0);
  const int nbr_out = std::max(_effect->numOutputs, 0);
  output.assign(static_cast<size_t>(nbr_out), std::vector<float>(frames, 0.0f));
  std::vector<float> silence(frames, 0.0f);
  std::vector<std::vector<float>> in_blocks(static_cast<size_t>(nbr_in));
  std::vector<float*> in_ptr(static_cast<size_t>(nbr_in));
  std::vector<float*> out_ptr(static_cast<size_t>(nbr_out));
  for (size_t pos = 0; pos < frames; pos += block_len) {
    const size_t len = std::min(frames - pos, block_len);
    // Each input block is copied into a buffer of its own, a missing channel from silence, so the
    // plug-in gets no pointer into the caller's vectors.
    for (int chn = 0; chn < nbr_in; ++chn) {
      const std::vector<float>& src = chn < int(input.size()) ? input[chn] : silence;
      in_blocks[chn].assign(src.begin() + long(pos), src.begin() + long(pos + len));
      in_ptr[chn] = in_blocks[chn].data();
    }
    // Outputs are written in place: each pointer sits at offset pos in its zeroed output channel.
    for (int chn = 0; chn < nbr_out; ++chn) out_ptr[chn] = output[chn].data() + pos;
    {
      // Only the plug-in's call is watched; the host's copying around it is not counted.
      RtWatch watch(true);
      _effect->processReplacing(_effect, in_ptr.data(), out_ptr.data(), static_cast<VstInt32>(len));
    }
    // samplePos feeds the time record the callback hands out, possibly on other threads, so it
    // advances under the mutex.
    std::lock_guard<std::mutex> lock(_mutex);
    _time_info.samplePos += double(len);
  }
}

VstIntPtr HostedEffect::send_midi(const std::vector<std::array<int, 3>>& msg_arr, char detune) {
  std::vector<VstMidiEvent> event_arr(msg_arr.size());
  // A VstEvents block with room for every pointer.
  std::vector<VstIntPtr> block((sizeof(VstEvents) + sizeof(VstEvent*) * msg_arr.size()) / sizeof(VstIntPtr) + 1);
  auto* events = reinterpret_cast<VstEvents*>(block.data());
  events->numEvents = static_cast<VstInt32>(msg_arr.size());
  VstEvent** list = events->events;
  for (size_t index = 0; index < msg_arr.size(); ++index) {
    VstMidiEvent& event = event_arr[index];
    event = VstMidiEvent();
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    // Each event's delta frame is its index: three messages land on frames 0, 1 and 2.
    event.deltaFrames = static_cast<VstInt32>(index);
    for (size_t pos = 0; pos < 3; ++pos) event.midiData[pos] = static_cast<char>(msg_arr[index][pos]);
    event.detune = detune;
    list[index] = reinterpret_cast<VstEvent*>(&event);
  }
  // An audio-thread entry, watched like processReplacing.
  RtWatch watch(true);
  return dispatch(effProcessEvents, 0, 0, events);
}

std::string HostedEffect::get_text(VstInt32 opcode, VstInt32 index, size_t len) {
  // At least 256 bytes whatever len asks, and the last byte is forced to a terminator, so an
  // unterminated answer still ends inside the buffer.
  std::vector<char> buf(std::max<size_t>(len, 256), '\0');
  dispatch(opcode, index, 0, buf.data());
  buf.back() = '\0';
  return std::string(buf.data());
}

GuardedText HostedEffect::get_text_guarded(VstInt32 opcode, VstInt32 index, size_t room, VstIntPtr value, float opt) {
  // The prefill makes any byte the plug-in writes show as a change. Example: room 8 and an answer
  // "Gain" with its terminator give text "Gain", touched and terminated true, overrun false;
  // writing 10 bytes would set overrun.
  constexpr char kFill = 0x7F;
  constexpr size_t kGuardLen = 256;
  std::vector<char> buf(room + kGuardLen, kFill);
  dispatch(opcode, index, value, buf.data(), opt);
  GuardedText result;
  for (size_t pos = 0; pos < room; ++pos) {
    if (buf[pos] != kFill) result.touched = true;
  }
  const auto room_end = buf.begin() + static_cast<long>(room);
  // Without a terminator in the room the whole room becomes the text.
  const auto nul = std::find(buf.begin(), room_end, '\0');
  result.terminated = nul != room_end;
  result.text.assign(buf.begin(), nul);
  result.overrun = std::any_of(room_end, buf.end(), [](char c) { return c != kFill; });
  return result;
}

std::string HostedEffect::program_name_indexed(int index) {
  char buf[256] = {};
  // A zero answer gives an empty name, whatever the buffer holds.
  if (dispatch(effGetProgramNameIndexed, index, -1, buf) == 0) return std::string();
  return buf;
}

std::vector<uint8_t> HostedEffect::get_chunk(bool is_preset) {
  void* data = nullptr;
  // The plug-in answers a length and stores a pointer to its own data; the bytes are copied into
  // the returned vector, which does not depend on that memory afterwards.
  const VstIntPtr len = dispatch(effGetChunk, is_preset ? 1 : 0, 0, &data);
  if (len <= 0 || !data) return {};
  const auto* byte_ptr = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(byte_ptr, byte_ptr + len);
}

bool HostedEffect::set_chunk(const std::vector<uint8_t>& chunk, bool is_preset) {
  // The plug-in gets a writable pointer to this copy, so the caller's vector stays as it was; an
  // empty chunk is passed as null with size 0.
  std::vector<uint8_t> copy(chunk);
  return dispatch(effSetChunk, is_preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                  copy.empty() ? nullptr : copy.data()) != 0;
}

HostLog HostedEffect::log() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _log;
}

void HostedEffect::clear_log() {
  std::lock_guard<std::mutex> lock(_mutex);
  _log = HostLog();
}

bool HostedEffect::wait_for(const std::function<bool(const HostLog&)>& pred, double timeout_s) {
  // Polls every 2 ms; each check reads a copy of the log, so the predicate runs without the mutex
  // held. A time-out of 0 checks once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    if (pred(log())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The change runs under the mutex, so a callback on a plug-in thread never reads a half-changed
// config.
void HostedEffect::change_config(const std::function<void(HostConfig&)>& change) {
  std::lock_guard<std::mutex> lock(_mutex);
  change(_config);
}

void HostedEffect::set_edit_hook(std::function<void(VstInt32 opcode, VstInt32 index)> hook) {
  std::lock_guard<std::mutex> lock(_mutex);
  _edit_hook = std::move(hook);
}

HostConfig HostedEffect::config() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _config;
}

std::string HostLog::edits() const {
  std::string text;
  // Each kind keeps its own cursor into its array while opcode_arr gives the order: begin 2,
  // automate 2, end 2 give "B2 A2 E2". Other opcodes, and calls past an array's end, are skipped.
  size_t automate = 0, begin = 0, end = 0;
  for (int opcode : opcode_arr) {
    char kind = 0;
    int index = 0;
    if (opcode == audioMasterBeginEdit && begin < begin_edit_arr.size()) {
      kind = 'B';
      index = begin_edit_arr[begin++];
    } else if (opcode == audioMasterAutomate && automate < automate_arr.size()) {
      kind = 'A';
      index = automate_arr[automate++].first;
    } else if (opcode == audioMasterEndEdit && end < end_edit_arr.size()) {
      kind = 'E';
      index = end_edit_arr[end++];
    } else {
      continue;
    }
    if (!text.empty()) text += ' ';
    text += kind + std::to_string(index);
  }
  return text;
}

VstIntPtr HostedEffect::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  // The host's own work here allocates and locks; unwatching the thread keeps it out of the
  // plug-in's counts, and the previous state returns when the function exits.
  RtWatch host_side(false);
  // Before create sets effect->user the host is found through t_creating; a call with neither
  // answers only the version, 2400.
  HostedEffect* host = (effect && effect->user) ? static_cast<HostedEffect*>(effect->user) : t_creating;
  if (!host) return opcode == audioMasterVersion ? 2400 : 0;
  const VstIntPtr result = host->answer(opcode, index, value, ptr, opt);
  if (opcode == audioMasterBeginEdit || opcode == audioMasterAutomate || opcode == audioMasterEndEdit) {
    // The hook is copied under the mutex and run after it is released, so it can call log()
    // without deadlocking on the same mutex.
    std::function<void(VstInt32, VstInt32)> hook;
    {
      std::lock_guard<std::mutex> lock(host->_mutex);
      hook = host->_edit_hook;
    }
    if (hook) hook(opcode, index);
  }
  return result;
}

VstIntPtr HostedEffect::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Copies at most len - 1 bytes and always terminates; a null ptr is ignored.
  auto copy_text = [ptr](const std::string& text, size_t len) {
    if (!ptr) return;
    std::strncpy(static_cast<char*>(ptr), text.c_str(), len - 1);
    static_cast<char*>(ptr)[len - 1] = '\0';
  };
  // Every opcode is logged before it is answered, unknown ones included.
  std::lock_guard<std::mutex> lock(_mutex);
  _log.opcode_arr.push_back(opcode);
  switch (opcode) {
    case audioMasterVersion:
      ++_log.nbr_version_asked;
      return _config.version;
    case audioMasterAutomate:
      _log.automate_arr.emplace_back(index, opt);
      return 0;
    case audioMasterBeginEdit:
      _log.begin_edit_arr.push_back(index);
      return 1;
    case audioMasterEndEdit:
      _log.end_edit_arr.push_back(index);
      _log.end_edit_thread_arr.push_back(std::this_thread::get_id());
      return 1;
    case audioMasterProcessEvents: {
      std::vector<VstMidiEvent> event_arr;
      // Only MIDI events are copied; a null block logs an empty list, so midi_out_arr still gains
      // one entry per call.
      if (const auto* events = static_cast<const VstEvents*>(ptr)) {
        VstEvent* const* list = events->events;
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
          if (list[i] && list[i]->type == kVstMidiType) event_arr.push_back(*reinterpret_cast<VstMidiEvent*>(list[i]));
        }
      }
      _log.midi_out_arr.push_back(event_arr);
      return 1;
    }
    case audioMasterUpdateDisplay:
      ++_log.nbr_update_display;
      return 1;
    case audioMasterGetTime:
      ++_log.nbr_get_time;
      // The answer points at the member record, valid while the host lives; process advances its
      // samplePos.
      if (!_config.give_time) return 0;
      _time_info.sampleRate = _sample_rate;
      _time_info.tempo = _config.tempo;
      _time_info.timeSigNumerator = 4;
      _time_info.timeSigDenominator = 4;
      // Time signature is fixed at 4/4 and the transport reported as playing; the tempo flag
      // follows tempo_valid.
      _time_info.flags = (_config.tempo_valid ? kVstTempoValid : 0) | kVstTimeSigValid | kVstTransportPlaying;
      (void)value;
      return reinterpret_cast<VstIntPtr>(&_time_info);
    case audioMasterGetParameterQuantization:
      return _config.param_quantization;
    case audioMasterPinConnected:
      return _config.pin_answer;
    case audioMasterSizeWindow:
      // The requested size is logged whether accepted or not.
      _log.size_window_arr.emplace_back(index, static_cast<int>(value));
      return _config.accept_size ? 1 : 0;
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(_sample_rate);
    case audioMasterGetBlockSize:
      return _block_size;
    case audioMasterGetVendorString:
      copy_text(_config.vendor, kVstMaxVendorStrLen);
      return 1;
    case audioMasterGetProductString:
      copy_text(_config.product, kVstMaxProductStrLen);
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterGetDirectory:
      // The answer points into the config's string; an empty directory answers 0.
      return _config.directory.empty() ? 0 : reinterpret_cast<VstIntPtr>(_config.directory.c_str());
    case audioMasterCanDo: {
      const std::string text = ptr ? static_cast<const char*>(ptr) : "";
      // Only these three capabilities are claimed; any other text, or a null one, answers 0.
      return (text == "sendVstTimeInfo" || text == "sendVstEvents" || text == "sendVstMidiEvent") ? 1 : 0;
    }
    case audioMasterIOChanged:
      return 1;
    default:
      return 0;
  }
}

bool read_wav(const std::string& path, Audio& audio, std::string* error_ptr) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return set_error(error_ptr, "cannot open " + path);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
    return set_error(error_ptr, path + " is no WAV file");
  }
  int format = 0, nbr_chn = 0, bits = 0;
  const uint8_t* pcm = nullptr;
  size_t pcm_len = 0;
  // Chunks follow the 12-byte RIFF header, each an id and a little-endian length; odd bodies are
  // padded to even, hence len & 1 when stepping.
  for (size_t pos = 12; pos + 8 <= data.size();) {
    const uint32_t len = rd_u32(&data[pos + 4]);
    const size_t body = pos + 8;
    // Compared against the remainder so a huge length cannot overflow the sum.
    if (len > data.size() - body) return set_error(error_ptr, path + ": a chunk runs past the file's end");
    if (std::memcmp(&data[pos], "fmt ", 4) == 0 && len >= 16) {
      format = rd_u16(&data[body]);
      nbr_chn = rd_u16(&data[body + 2]);
      audio.sample_rate = static_cast<int>(rd_u32(&data[body + 4]));
      bits = rd_u16(&data[body + 14]);
      // An extensible format tag takes its real code from the sub-format at offset 24 of the body.
      if (format == 0xFFFE && len >= 26) format = rd_u16(&data[body + 24]);
    } else if (std::memcmp(&data[pos], "data", 4) == 0) {
      pcm = &data[body];
      pcm_len = len;
    }
    pos = body + len + (len & 1);
  }
  // Accepted: integer PCM (1) at 16, 24 or 32 bits and float (3) at 32 bits, with 1 to 8 channels
  // and a data chunk.
  const bool known = (format == 1 && (bits == 16 || bits == 24 || bits == 32)) || (format == 3 && bits == 32);
  if (!pcm || !known || nbr_chn < 1 || nbr_chn > 8) return set_error(error_ptr, path + ": unsupported WAV format");
  const size_t frame_len = size_t(nbr_chn) * size_t(bits / 8);
  // A trailing partial frame is dropped: 2 channels of 24 bits make 6-byte frames, so 13 data
  // bytes give 2 frames.
  const size_t frames = pcm_len / frame_len;
  audio.channels.assign(size_t(nbr_chn), std::vector<float>(frames));
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < nbr_chn; ++c) {
      const uint8_t* p = pcm + f * frame_len + size_t(c) * size_t(bits / 8);
      float v = 0.0f;
      if (format == 3) {
        const uint32_t u = rd_u32(p);
        std::memcpy(&v, &u, 4);
      } else if (bits == 16) {
        // Dividing by 32768 puts 16-bit values in [-1, 1).
        v = int16_t(rd_u16(p)) / 32768.0f;
      } else if (bits == 24) {
        // The three bytes fill the top of a 32-bit integer, so the sign comes from the third byte
        // and the division by 2^31 scales as in the 32-bit case.
        v = float(int32_t(uint32_t(p[0] << 8) | uint32_t(p[1] << 16) | (uint32_t(p[2]) << 24)) / 2147483648.0);
      } else {
        v = float(int32_t(rd_u32(p)) / 2147483648.0);
      }
      audio.channels[size_t(c)][f] = v;
    }
  }
  return true;
}

bool write_wav(const std::string& path, const Audio& audio, std::string* error_ptr) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return set_error(error_ptr, "cannot write " + path);
  const uint16_t nbr_chn = static_cast<uint16_t>(audio.channels.size());
  // Always 32-bit float, interleaved, with the frame count from the first channel. Example: 2
  // channels of 100 frames give data_len 800 and a RIFF size of 4 + 26 + 808 = 838.
  const uint32_t data_len = static_cast<uint32_t>(audio.frames() * nbr_chn * 4);
  // A format other than PCM (3: IEEE float) carries the size of its
  // extension, here 0, in an 18-byte format chunk.
  constexpr uint32_t kFmtLen = 18;
  out.write("RIFF", 4);
  wr_u32(out, 4 + (8 + kFmtLen) + (8 + data_len));
  out.write("WAVEfmt ", 8);
  wr_u32(out, kFmtLen);
  wr_u16(out, 3);
  wr_u16(out, nbr_chn);
  wr_u32(out, static_cast<uint32_t>(audio.sample_rate));
  // Byte rate, then block align: rate times channels times 4, and channels times 4.
  wr_u32(out, static_cast<uint32_t>(audio.sample_rate) * nbr_chn * 4);
  wr_u16(out, static_cast<uint16_t>(nbr_chn * 4));
  wr_u16(out, 32);
  // The extension size, 0, ending the 18-byte format chunk.
  wr_u16(out, 0);
  out.write("data", 4);
  wr_u32(out, data_len);
  for (size_t f = 0; f < audio.frames(); ++f) {
    for (const std::vector<float>& chn : audio.channels) {
      uint32_t u;
      std::memcpy(&u, &chn[f], 4);
      wr_u32(out, u);
    }
  }
  // Closing flushes; the stream state afterwards reports any write that failed.
  out.close();
  return out ? true : set_error(error_ptr, "cannot write " + path);
}

RtCounts rt_counts() {
  RtCounts counts;
  counts.nbr_alloc = g_nbr_alloc.load();
  counts.nbr_lock = g_nbr_lock.load();
  return counts;
}

void rt_reset() {
  // Zeroes the totals for all threads at once; counting goes on.
  g_nbr_alloc = 0;
  g_nbr_lock = 0;
}

// The hooks' library answers true.
__attribute__((weak)) bool rt_hooks_active() { return false; }

// The previous flag is saved and restored, so nesting works: the callback's unwatching inside
// processReplacing leaves the thread watched again on return.
RtWatch::RtWatch(bool watch) : _saved(t_watching) { t_watching = watch; }

RtWatch::~RtWatch() { t_watching = _saved; }

namespace rt_probe {

bool is_watching() { return t_watching; }
// Relaxed order suffices: only the totals are read, with no other data tied to them.
void note_alloc() { g_nbr_alloc.fetch_add(1, std::memory_order_relaxed); }
void note_lock() { g_nbr_lock.fetch_add(1, std::memory_order_relaxed); }

}  // namespace rt_probe

std::string fourcc_text(VstInt32 code) {
  const uint32_t u = static_cast<uint32_t>(code);
  // Most significant byte first: 0x41424344 gives "ABCD".
  return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

}  // namespace vsthost
