/*
 * Queues packets from any thread into the current one of two buffers. The audio thread's
 * process_pre swaps the buffers and hands the filled one to the host. Until start sizes the
 * buffers they hold no room, so every send answers 0.
 */
#include "mppi/Vst2MidiOut.h"

#include <cstring>
#include <thread>

#include "mppi/Vst2Plugin.h"

namespace mppi {

// Spins, yielding, until this thread is the one that turned the flag from false to true.
void Vst2MidiOut::take_busy() {
  while (_busy_flag.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}

int Vst2MidiOut::start() {
  take_busy();
  for (Buffer& buf : _buf_arr) {
    buf.event_arr.assign(size_t(_capacity), VstMidiEvent());
    // The VstEvents header plus one pointer per event, in VstIntPtr words: 8224 bytes for 1024
    // events, with either pointer size.
    buf.block_arr.assign((8 * size_t(_capacity) + 32) / sizeof(VstIntPtr), 0);
    buf.nbr_queued = 0;
  }
  give_busy();
  return 0;
}

int Vst2MidiOut::open() {
  // What was queued while the output was not the selected one is dropped.
  take_busy();
  Buffer& buf = _buf_arr[_cur_buf.load(std::memory_order_relaxed)];
  buf.nbr_queued = 0;
  // Before start the block has no storage, so it must not be written.
  if (!buf.block_arr.empty()) buf.use_block()->numEvents = 0;
  give_busy();
  _enabled_flag.store(true, std::memory_order_release);
  return 0;
}

int Vst2MidiOut::close() {
  _enabled_flag.store(false, std::memory_order_release);
  return 0;
}

int Vst2MidiOut::send(int status, int data_1, int data_2, int data_3) {
  take_busy();
  Buffer& buf = _buf_arr[_cur_buf.load(std::memory_order_relaxed)];
  // A full buffer drops the packet, and send answers 0.
  if (buf.nbr_queued >= int(buf.event_arr.size())) {
    give_busy();
    return 0;
  }
  VstMidiEvent& event = buf.event_arr[size_t(buf.nbr_queued)];
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = 0;
  event.midiData[0] = char(status);
  event.midiData[1] = char(data_1);
  event.midiData[2] = char(data_2);
  event.midiData[3] = char(data_3);
  VstEvents* block_ptr = buf.use_block();
  VstEvent** ptr_arr = block_ptr->events;
  // event_arr is only resized in start, so this pointer stays valid until the buffer is handed
  // over.
  ptr_arr[buf.nbr_queued] = reinterpret_cast<VstEvent*>(&event);
  block_ptr->numEvents = buf.nbr_queued + 1;
  ++buf.nbr_queued;
  give_busy();
  return 1;
}

void Vst2MidiOut::process_pre() {
  if (!is_enabled()) return;
  // Never waits: a producer busy with the buffers delays the hand-over by a block.
  if (_busy_flag.exchange(true, std::memory_order_acquire)) return;
  const int cur = _cur_buf.load(std::memory_order_relaxed);
  Buffer& buf = _buf_arr[cur];
  if (buf.nbr_queued == 0) {
    give_busy();
    return;
  }
  // The next buffer is emptied before it becomes current, so producers append from index 0.
  Buffer& next = _buf_arr[1 - cur];
  next.nbr_queued = 0;
  next.use_block()->numEvents = 0;
  _cur_buf.store(1 - cur, std::memory_order_release);
  give_busy();
  // Called after the flag is released: producers now write the other buffer, so buf stays
  // untouched until the next swap.
  if (Vst2Plugin* plugin_ptr = use_plugin()) plugin_ptr->sendVstEventsToHost(buf.use_block());
}

}  // namespace mppi
