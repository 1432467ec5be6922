// MIDI devices: virtual ports listed in the world's "midi_ports.txt". An open
// input is a datagram socket in the abstract local namespace, named after the
// world folder and its device number, read by a driver thread of its own that
// calls the input's callback. An output port wired to an input of the same
// name sends its short messages there, so every module and process of one
// world reaches the same ports.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "stand_in.h"
#include "win32/seams.h"
#include "win32/world.h"

namespace {

// Every Packet and Ack starts with this value. Receivers drop any datagram whose magic or length
// differs, so stray datagrams on a port's name are ignored.
constexpr uint32_t kMagic = 0x4D494456;  // one datagram of the virtual cable
// Seconds that send_packet waits for an acknowledgement. After that, recv fails and the send
// counts as not delivered (-1).
constexpr int kAckTimeoutS = 20;         // a loaded machine under a sanitizer

// Sent and read as raw bytes of exactly sizeof(Packet). A want_ack other than 0 asks the driver
// thread to answer the sender's address with an Ack.
struct Packet {
  uint32_t magic;
  uint32_t msg;  // MIM_DATA for a short message
  uint64_t param_1;
  uint64_t param_2;
  uint32_t want_ack;
  uint32_t reserved;
};

// delivered is 1 when the driver called the input's callback for the packet, 0 when it dropped it.
struct Ack {
  uint32_t magic;
  uint32_t delivered;
};

struct PortList {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Read at every call: the world may change between tests of one process.
PortList read_ports() {
  PortList list;
  const std::string world = win32::world_folder();
  // Without a world folder there are no ports: both lists stay empty and both device counts are 0.
  // A missing file gives the same result, since the first getline fails.
  if (world.empty()) return list;
  std::ifstream in(world + "/" + win32::kMidiPortFile);
  std::string line;
  while (std::getline(in, line)) {
    // Strips a carriage return so files with CRLF line ends parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    // Blank lines, and lines whose first non-blank character is '#', are skipped.
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t word_end = line.find_first_of(" \t", start);
    // A line holding only one word, such as "in" with no name after it, is skipped.
    if (word_end == std::string::npos) continue;
    const std::string word = line.substr(start, word_end - start);
    const size_t name_start = line.find_first_not_of(" \t", word_end);
    if (name_start == std::string::npos) continue;
    std::string name = line.substr(name_start);
    // Only trailing blanks go; inner ones stay. Example: "in  Port A  " gives word "in" and name
    // "Port A".
    name.erase(name.find_last_not_of(" \t") + 1);
    // Names are cut to MAXPNAMELEN - 1 bytes here, so find_name compares the cut forms. An output
    // and an input whose names share those first bytes pair up.
    if (name.size() > MAXPNAMELEN - 1) name.resize(MAXPNAMELEN - 1);
    // Other words are ignored. One name may appear under both words, which wires that output to
    // that input.
    if (word == "in") list.inputs.push_back(name);
    if (word == "out") list.outputs.push_back(name);
  }
  return list;
}

// Returns the first index holding the name, so with duplicate names the earlier port wins; -1 when
// the name is absent.
int find_name(const std::vector<std::string>& names, const std::string& name) {
  for (size_t index = 0; index < names.size(); ++index) {
    if (names[index] == name) return static_cast<int>(index);
  }
  return -1;
}

// An abstract socket name is not zero-terminated; only the stored length marks where it ends.
struct Address {
  sockaddr_un addr = {};
  socklen_t len = 0;
};

// The abstract socket of an input port of the current world.
Address input_address(int device) {
  std::string world = win32::world_folder();
  // Resolving the folder makes every spelling of one world, relative or through links, give the
  // same socket name. If realpath fails, the folder is used as given.
  if (char* real = realpath(world.c_str(), nullptr)) {
    world = real;
    free(real);
  }
  // Example: world "/w" and device 2 give "velbrin-midi//w/in/2".
  std::string name = "velbrin-midi/" + world + "/in/" + std::to_string(device);
  Address address;
  // If the name and its leading zero byte do not fit in sun_path, the folder is replaced by 16 hex
  // digits of a hash over its bytes. A long world folder still gets a name of fixed length for
  // that world.
  if (name.size() + 1 > sizeof(address.addr.sun_path)) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : world) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    name = std::string("velbrin-midi/#") + hex + "/in/" + std::to_string(device);
  }
  address.addr.sun_family = AF_UNIX;
  // The leading zero byte puts the name in the abstract namespace: no file is made, and the name
  // is freed when its socket closes.
  address.addr.sun_path[0] = '\0';
  std::memcpy(address.addr.sun_path + 1, name.data(), name.size());
  // The length covers the zero byte and the name, with no terminator, because the kernel compares
  // abstract names over their full length.
  address.len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// Datagrams keep each Packet whole. SOCK_CLOEXEC keeps the descriptor out of programs started with
// exec.
int make_socket() { return socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

// Sends a packet to an input port; with an acknowledgement, waits for the
// driver's answer. -1 when the port is not open, else whether it delivered.
int send_packet(int device, const Packet& packet) {
  const int fd = make_socket();
  if (fd < 0) return -1;
  if (packet.want_ack) {
    // An address of our own (chosen by the kernel) for the answer.
    sockaddr_un self = {};
    self.sun_family = AF_UNIX;
    timeval timeout = {kAckTimeoutS, 0};
    // Binding with an address length that covers only the family makes the kernel pick a unique
    // abstract name. That gives the driver a sender address to answer to; without it the Ack could
    // not come back.
    if (bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof(sa_family_t)) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0) {
      close(fd);
      return -1;
    }
  }
  const Address target = input_address(device);
  int result = -1;
  // sendto fails when no socket is bound to the port's name, that is when the input is not open,
  // and then the result stays -1.
  if (sendto(fd, &packet, sizeof(packet), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target.addr),
             target.len) == static_cast<ssize_t>(sizeof(packet))) {
    // Without an acknowledgement, 0 only says the datagram was queued.
    result = 0;
    if (packet.want_ack) {
      Ack ack = {};
      // A timeout, a short reply or a wrong magic gives -1. Otherwise the result is the driver's 0
      // or 1.
      result = (recv(fd, &ack, sizeof(ack), 0) == static_cast<ssize_t>(sizeof(ack)) && ack.magic == kMagic)
                   ? static_cast<int>(ack.delivered)
                   : -1;
    }
  }
  close(fd);
  return result;
}

}  // namespace

// One object per open input. It owns the bound socket, a pipe whose only use is to wake the driver
// thread for closing, and that thread.
struct HMIDIIN__ {
  int fd = -1;
  int wake_fd[2] = {-1, -1};
  LPMIDICALLBACK callback = nullptr;
  DWORD_PTR instance = 0;
  // midiInStart stores start_ms before it releases started. The driver thread acquires started
  // first, so once it sees started as true it also sees that start's time.
  std::atomic<bool> started{false};
  std::atomic<int64_t> start_ms{0};
  std::thread driver;

  void call(UINT msg, DWORD_PTR param_1, DWORD_PTR param_2) {
    // With CALLBACK_NULL there is no callback, and every event is dropped.
    if (callback) callback(this, msg, instance, param_1, param_2);
  }

  // The driver thread's loop: it blocks in poll on the socket and on the wake pipe, and it is the
  // only reader of the socket.
  void run() {
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        // A signal only retries the poll. Any other poll error ends the thread, and the input then
        // receives nothing until it is closed.
        if (errno == EINTR) continue;
        return;
      }
      // The wake pipe wins: any event on it ends the loop even while datagrams wait, so a close
      // never waits for queued messages.
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      Packet packet = {};
      sockaddr_un from = {};
      socklen_t from_len = sizeof(from);
      // from receives the sender's kernel-chosen address, needed for the Ack.
      const ssize_t len = recvfrom(fd, &packet, sizeof(packet), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                   &from_len);
      // A malformed datagram gets no Ack, so its sender waits out the timeout.
      if (len != static_cast<ssize_t>(sizeof(packet)) || packet.magic != kMagic) continue;
      bool delivered = false;
      // Data is delivered only between midiInStart and midiInStop or midiInReset; at other times
      // it is dropped and the Ack says 0. The timestamp is milliseconds since the last start: a
      // start at 1000 and an arrival at 1250 give 250. param_1 is cut to 32 bits.
      if (packet.msg == MIM_DATA) {
        if (started.load(std::memory_order_acquire) && callback) {
          const int64_t stamp = win32::now_ms() - start_ms.load(std::memory_order_relaxed);
          call(MIM_DATA, static_cast<DWORD>(packet.param_1), static_cast<DWORD_PTR>(stamp));
          delivered = true;
        }
      } else if (callback) {
        call(packet.msg, packet.param_1, packet.param_2);
        delivered = true;
      }
      if (packet.want_ack) {
        const Ack ack = {kMagic, delivered ? 1u : 0u};
        // The answer goes to the sender's address. A failed send is ignored, and the sender then
        // times out.
        sendto(fd, &ack, sizeof(ack), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), from_len);
      }
    }
  }

  // Closes only the descriptors that were opened and skips those still -1, so midiInOpen can use
  // it on a half-built input.
  void release() {
    if (fd >= 0) close(fd);
    for (int& end : wake_fd) {
      if (end >= 0) close(end);
    }
  }
};

// fd is an unbound datagram socket. target_device is fixed at open from the port file as it was
// then, so later edits of the file do not rewire an open output.
struct HMIDIOUT__ {
  int fd = -1;
  int target_device = -1;  // the input port of the same name, or none
  // Held for the whole of each use: a close waits for the message in flight
  // before the descriptor goes back to the system and the handle is freed.
  std::mutex use_mutex;
};

namespace {

// g_mutex guards both sets. A set holds each handle that is open now, and the calls check
// membership before using a handle, so a closed or unknown handle gets MMSYSERR_INVALHANDLE.
std::mutex g_mutex;
std::set<HMIDIIN> g_inputs;
std::set<HMIDIOUT> g_outputs;

bool is_input(HMIDIIN handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_inputs.count(handle) != 0;
}

bool is_output(HMIDIOUT handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_outputs.count(handle) != 0;
}

// A name cut to the record's room ends on a whole UTF-8 character, the
// ANSI code page's form.
void copy_name(CHAR (&dest)[MAXPNAMELEN], const std::string& name) {
  // Zeroing the whole record leaves it terminated and padded, whatever length is copied.
  std::memset(dest, 0, sizeof(dest));
  size_t n = std::min(name.size(), sizeof(dest) - 1);
  // Only when the name was cut, n steps back over continuation bytes (10xxxxxx) to the lead byte
  // of the split character, so that character is dropped whole. Example: if a two-byte character
  // starts at index n-1, n becomes n-1.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(dest, name.data(), n);
}

// Only no callback and a function callback are supported: any other callback type gives
// MMSYSERR_INVALFLAG, and a function type with a zero pointer gives MMSYSERR_INVALPARAM. A result
// other than 0 is an error, which lets callers test it in an if statement.
MMRESULT check_callback_type(DWORD flags, DWORD_PTR callback) {
  const DWORD type = flags & CALLBACK_TYPEMASK;
  if (type != CALLBACK_NULL && type != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  if (type == CALLBACK_FUNCTION && callback == 0) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

}  // namespace

namespace win32::seams {

// Rewrites the whole file with every input line before every output line, so device numbers equal
// the indices in each vector. Returns false without a world folder or when the write fails.
bool set_midi_ports(const std::vector<std::string>& input_names, const std::vector<std::string>& output_names) {
  const std::string world = win32::world_folder();
  if (world.empty()) return false;
  std::ofstream out(world + "/" + kMidiPortFile, std::ios::trunc);
  for (const std::string& name : input_names) out << "in " << name << "\n";
  for (const std::string& name : output_names) out << "out " << name << "\n";
  out.close();
  return static_cast<bool>(out);
}

// The device is looked up at call time. True only when the driver thread called the callback.
// False when the name is not listed, the input is closed or not started, it has no callback, or no
// answer came in time.
bool midi_inject(const std::string& input_name, uint32_t short_msg) {
  const int device = find_name(read_ports().inputs, input_name);
  if (device < 0) return false;
  // want_ack is set, so this call waits for the driver thread's answer.
  const Packet packet = {kMagic, MIM_DATA, short_msg, 0, 1, 0};
  return send_packet(device, packet) == 1;
}

// Same as midi_inject for any message number. A message other than MIM_DATA needs only an open
// input with a callback, not a started one.
bool midi_inject_callback(const std::string& input_name, uint32_t msg, uint64_t param_1, uint64_t param_2) {
  const int device = find_name(read_ports().inputs, input_name);
  if (device < 0) return false;
  const Packet packet = {kMagic, msg, param_1, param_2, 1, 0};
  return send_packet(device, packet) == 1;
}

}  // namespace win32::seams

extern "C" {

// Reads the file on each call, so the count follows the current world's file.
UINT WINAPI midiInGetNumDevs(void) { return static_cast<UINT>(read_ports().inputs.size()); }

MMRESULT WINAPI midiInGetDevCapsA(UINT_PTR device, LPMIDIINCAPSA caps, UINT size) {
  if (!caps || size < sizeof(MIDIINCAPSA)) return MMSYSERR_INVALPARAM;
  // An injected failure is checked only after the arguments, so bad arguments still report
  // MMSYSERR_INVALPARAM.
  if (win32::injected_failure("midiInGetDevCapsA")) return MMSYSERR_ERROR;
  const PortList ports = read_ports();
  if (device >= ports.inputs.size()) return MMSYSERR_BADDEVICEID;
  // The ids and the driver version are fixed values, the same for every port.
  caps->wMid = 0xFFFF;
  caps->wPid = 0xFFFF;
  caps->vDriverVersion = 0x0100;
  copy_name(caps->szPname, ports.inputs[device]);
  caps->dwSupport = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInOpen(LPHMIDIIN result, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!result) return MMSYSERR_INVALPARAM;
  *result = nullptr;
  if (const MMRESULT check = check_callback_type(flags, callback)) return check;
  if (win32::injected_failure("midiInOpen")) return MMSYSERR_ERROR;
  if (device >= read_ports().inputs.size()) return MMSYSERR_BADDEVICEID;
  auto* input = new HMIDIIN__;
  if ((flags & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION) input->callback = reinterpret_cast<LPMIDICALLBACK>(callback);
  input->instance = instance;
  input->fd = make_socket();
  if (input->fd < 0 || pipe2(input->wake_fd, O_CLOEXEC) != 0) {
    input->release();
    delete input;
    return MMSYSERR_NOMEM;
  }
  const Address address = input_address(static_cast<int>(device));
  // Binding claims the port's abstract name. A second open of the same device from any process of
  // the world gets EADDRINUSE, reported as MMSYSERR_ALLOCATED.
  if (bind(input->fd, reinterpret_cast<const sockaddr*>(&address.addr), address.len) != 0) {
    const int err = errno;
    input->release();
    delete input;
    return err == EADDRINUSE ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR;
  }
  // MIM_OPEN goes out on the caller's thread before the driver thread exists, so it comes before
  // any other callback.
  input->call(MIM_OPEN, 0, 0);
  // Messages that arrive before midiInStart are read and dropped, not kept for later.
  input->driver = std::thread([input] { input->run(); });
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_inputs.insert(input);
  }
  *result = input;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInStart(HMIDIIN handle) {
  if (!is_input(handle)) return MMSYSERR_INVALHANDLE;
  if (win32::injected_failure("midiInStart")) return MMSYSERR_ERROR;
  // Timestamps restart at 0 with each start.
  handle->start_ms.store(win32::now_ms(), std::memory_order_relaxed);
  handle->started.store(true, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInStop(HMIDIIN handle) {
  if (!is_input(handle)) return MMSYSERR_INVALHANDLE;
  if (win32::injected_failure("midiInStop")) return MMSYSERR_ERROR;
  // The socket stays bound. Data arriving while stopped is read and dropped.
  handle->started.store(false, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

// No long-message buffers exist here, so a reset only stops the input.
MMRESULT WINAPI midiInReset(HMIDIIN handle) {
  if (!is_input(handle)) return MMSYSERR_INVALHANDLE;
  if (win32::injected_failure("midiInReset")) return MMSYSERR_ERROR;
  handle->started.store(false, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInClose(HMIDIIN handle) {
  if (!is_input(handle)) return MMSYSERR_INVALHANDLE;
  // An injected failure leaves the handle open and reports MIDIERR_STILLPLAYING.
  if (win32::injected_failure("midiInClose")) return MIDIERR_STILLPLAYING;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Removed from the set first, so calls made during the close report an invalid handle.
    g_inputs.erase(handle);
  }
  const char wake = 1;
  // One byte on the wake pipe ends run. The write is retried only when a signal interrupts it.
  while (write(handle->wake_fd[1], &wake, 1) < 0 && errno == EINTR) {
  }
  // Joining first means no callback from the driver thread can run during or after MIM_CLOSE,
  // which goes out on the caller's thread.
  if (handle->driver.joinable()) handle->driver.join();
  handle->call(MIM_CLOSE, 0, 0);
  // Closing the socket frees the port's name for the next open.
  handle->release();
  delete handle;
  return MMSYSERR_NOERROR;
}

UINT WINAPI midiOutGetNumDevs(void) { return static_cast<UINT>(read_ports().outputs.size()); }

MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR device, LPMIDIOUTCAPSA caps, UINT size) {
  if (!caps || size < sizeof(MIDIOUTCAPSA)) return MMSYSERR_INVALPARAM;
  if (win32::injected_failure("midiOutGetDevCapsA")) return MMSYSERR_ERROR;
  const PortList ports = read_ports();
  if (device >= ports.outputs.size()) return MMSYSERR_BADDEVICEID;
  caps->wMid = 0xFFFF;
  caps->wPid = 0xFFFF;
  caps->vDriverVersion = 0x0100;
  copy_name(caps->szPname, ports.outputs[device]);
  caps->wTechnology = MOD_MIDIPORT;
  caps->wVoices = 0;
  caps->wNotes = 0;
  caps->wChannelMask = 0xFFFF;
  caps->dwSupport = 0;
  return MMSYSERR_NOERROR;
}

// The instance value is not kept, and a callback is only type-checked: outputs never call back.
MMRESULT WINAPI midiOutOpen(LPHMIDIOUT result, UINT device, DWORD_PTR callback, DWORD_PTR, DWORD flags) {
  if (!result) return MMSYSERR_INVALPARAM;
  *result = nullptr;
  if (const MMRESULT check = check_callback_type(flags, callback)) return check;
  if (win32::injected_failure("midiOutOpen")) return MMSYSERR_ERROR;
  const PortList ports = read_ports();
  if (device >= ports.outputs.size()) return MMSYSERR_BADDEVICEID;
  auto* output = new HMIDIOUT__;
  output->fd = make_socket();
  if (output->fd < 0) {
    delete output;
    return MMSYSERR_NOMEM;
  }
  // Pairs by exact name with an input port. With no such input, target_device stays -1 and
  // messages are accepted and dropped.
  output->target_device = find_name(ports.inputs, ports.outputs[device]);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_outputs.insert(output);
  }
  *result = output;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD msg) {
  // Holds use_mutex from here until the function returns.
  std::unique_lock<std::mutex> use;
  {
    // Taken while the handle is known to be open, so a close cannot come between.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_outputs.count(handle) == 0) return MMSYSERR_INVALHANDLE;
    // The locks are taken in the order g_mutex, then use_mutex. midiOutClose takes use_mutex only
    // after it releases g_mutex, so neither waits on the other while holding its own lock.
    use = std::unique_lock<std::mutex>(handle->use_mutex);
  }
  if (win32::injected_failure("midiOutShortMsg")) return MMSYSERR_ERROR;
  // An unpaired output reports success and sends nothing.
  if (handle->target_device < 0) return MMSYSERR_NOERROR;
  // No acknowledgement is asked for, so sending never waits for the input's driver thread.
  const Packet packet = {kMagic, MIM_DATA, msg, 0, 0, 0};
  const Address target = input_address(handle->target_device);
  // An input that is not open loses the message, as an unplugged cable would.
  sendto(handle->fd, &packet, sizeof(packet), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target.addr),
         target.len);
  // Success even when sendto failed.
  return MMSYSERR_NOERROR;
}

// Nothing is buffered, so a reset only checks the handle.
MMRESULT WINAPI midiOutReset(HMIDIOUT handle) { return is_output(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
  if (!is_output(handle)) return MMSYSERR_INVALHANDLE;
  if (win32::injected_failure("midiOutClose")) return MMSYSERR_ERROR;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Another thread may have closed it meanwhile.
    if (g_outputs.erase(handle) == 0) return MMSYSERR_INVALHANDLE;
  }
  // No new use can begin now; the one in flight ends first.
  { std::lock_guard<std::mutex> use(handle->use_mutex); }
  // After the wait on use_mutex, no call is using the descriptor any more.
  close(handle->fd);
  delete handle;
  return MMSYSERR_NOERROR;
}

}  // extern "C"
