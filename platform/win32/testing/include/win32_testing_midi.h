// Test controls of the MIDI devices. The stand-in's MIDI ports are virtual:
// the emulated world's folder holds the port list, "midi_ports.txt", one port
// a line, "in <name>" or "out <name>" (device numbers count the lines of each
// direction from 0; empty lines and lines starting with '#' are skipped).
// Without a world folder or without the file there are no ports.
//
// An output port that has the name of an input port is wired to it: what is
// sent there arrives at that input, in this module or in any other module or
// process of the same world, on the input's driver thread, as from a cable.
// Sending to an output port without such an input goes nowhere.
//
//   win32test::set_midi_ports({"Loop"}, {"Loop"});
//   ... the system opens input 0 with a callback and starts it ...
//   win32test::midi_inject("Loop", 0x7F07B0);   // controller 7 = 127, channel 1
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/seams.h"
#include "win32/world.h"

namespace win32test {

using win32::kMidiPortFile;

// Writes the port list into the world folder; false without a world folder
// or when the file cannot be written.
using win32::seams::set_midi_ports;

// Sends a short message (status | data 1 << 8 | data 2 << 16) to the first
// input port of that name as its device would, and waits until the port's
// driver has handled it. True when an open and started input passed it to its
// callback as MIM_DATA; false when the port is missing, closed or stopped
// (the message is then lost, as on a cable).
using win32::seams::midi_inject;

// Makes the driver of that input call its callback with any message and
// parameters (MIM_LONGDATA, MIM_ERROR, ...), whether started or not; true
// when an open input took it.
using win32::seams::midi_inject_callback;

}  // namespace win32test
