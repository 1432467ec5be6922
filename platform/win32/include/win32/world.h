// The emulated world: a folder holding the registry hives, the special
// folders, the trash and the MIDI port list, named by an environment
// variable.
#pragma once

namespace win32 {

constexpr const char* kWorldVariable = "VELBRIN_WORLD";

// The MIDI port list in the world folder, one port a line, "in <name>" or
// "out <name>".
constexpr const char* kMidiPortFile = "midi_ports.txt";

}  // namespace win32
