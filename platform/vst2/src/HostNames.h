// Program names between the effect and a Linux host.
//
// The effect keeps program names as Windows hosts read them: bytes of
// Windows-1252, which is also how banks and chunks store them, so a bank
// reads the same on every system. A Linux host reads and writes UTF-8. So at
// this boundary, and only in the Linux build, a name going to the host is
// turned into UTF-8 and cut at a character within the host's room, and a
// name coming from the host is turned into 1252: a character 1252 lacks
// becomes '?', as the editor's name field does, since a bank cannot hold it.
// A host that copies a name by bytes may cut its last character: a text that
// is UTF-8 but for an incomplete character at its end is read without it. A
// host text that is not UTF-8 elsewhere was written in an 8-bit code page;
// its bytes are taken as the 1252 they most likely are. The Windows build
// passes the bytes as they are: there the host reads the same code page the
// effect keeps.
#pragma once

#include <cstddef>
#include <string>

namespace vst2 {

// Room for a name as the effect writes it, whatever room it was granted.
constexpr size_t kNameScratch = 256;

// A 1252 name into the host's room (terminator included) as UTF-8, cut at
// a character; nothing after the terminator is touched.
void name_to_host(const char* name, char* out, size_t room);
// A name the host gave (UTF-8, terminated, its last character perhaps cut)
// in the effect's 1252; at most the first kNameScratch bytes of the host's
// text are read.
std::string name_from_host(const char* text);

}  // namespace vst2
