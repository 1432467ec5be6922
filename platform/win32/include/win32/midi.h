// Multimedia MIDI devices: short-message input with a callback function and
// short-message output. The stand-in's ports are virtual (see
// win32_testing_midi.h); the numbers below are those Windows programs rely on.
#pragma once

#include "win32/time.h"
#include "win32/types.h"

struct HMIDIIN__;
typedef HMIDIIN__* HMIDIIN;
// midiInOpen writes the new handle through this pointer, as midiOutOpen does through LPHMIDIOUT.
typedef HMIDIIN* LPHMIDIIN;
struct HMIDIOUT__;
typedef HMIDIOUT__* HMIDIOUT;
typedef HMIDIOUT* LPHMIDIOUT;

typedef UINT MMVERSION;

#define MAXPNAMELEN 32

#define MMSYSERR_BASE 0
#define MMSYSERR_ERROR (MMSYSERR_BASE + 1)
#define MMSYSERR_BADDEVICEID (MMSYSERR_BASE + 2)
#define MMSYSERR_NOTENABLED (MMSYSERR_BASE + 3)
#define MMSYSERR_ALLOCATED (MMSYSERR_BASE + 4)
#define MMSYSERR_INVALHANDLE (MMSYSERR_BASE + 5)
#define MMSYSERR_NODRIVER (MMSYSERR_BASE + 6)
#define MMSYSERR_NOMEM (MMSYSERR_BASE + 7)
// Offsets 8 and 9 from the base are not defined here.
#define MMSYSERR_INVALFLAG (MMSYSERR_BASE + 10)
#define MMSYSERR_INVALPARAM (MMSYSERR_BASE + 11)
// MIDI errors form their own range above the system ones, so MIDIERR_STILLPLAYING is 65 and
// MIDIERR_NOTREADY is 67.
#define MIDIERR_BASE 64
#define MIDIERR_STILLPLAYING (MIDIERR_BASE + 1)
#define MIDIERR_NOTREADY (MIDIERR_BASE + 3)

// The callback kind is fdwOpen & CALLBACK_TYPEMASK: CALLBACK_FUNCTION gives 0x30000 & 0x70000 =
// 0x30000.
#define CALLBACK_TYPEMASK 0x00070000l
#define CALLBACK_NULL 0x00000000l
#define CALLBACK_WINDOW 0x00010000l
#define CALLBACK_TASK 0x00020000l
#define CALLBACK_THREAD CALLBACK_TASK
#define CALLBACK_FUNCTION 0x00030000l
#define CALLBACK_EVENT 0x00050000l

// The MIM_ messages reach an input callback; the MOM_ messages below belong to output devices.
#define MIM_OPEN 0x3C1
#define MIM_CLOSE 0x3C2
#define MIM_DATA 0x3C3
#define MIM_LONGDATA 0x3C4
#define MIM_ERROR 0x3C5
#define MIM_LONGERROR 0x3C6
#define MIM_MOREDATA 0x3CC
#define MOM_OPEN 0x3C7
#define MOM_CLOSE 0x3C8
#define MOM_DONE 0x3C9

// A wTechnology value of MIDIOUTCAPSA.
#define MOD_MIDIPORT 1

// dwUser carries the dwInstance passed to midiInOpen, and uMsg is one of the MIM_ codes above.
typedef void(CALLBACK* LPMIDICALLBACK)(HMIDIIN hdrvr, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

typedef struct tagMIDIINCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  // Holds at most MAXPNAMELEN characters, the terminator included.
  CHAR szPname[MAXPNAMELEN];
  DWORD dwSupport;
} MIDIINCAPSA, *PMIDIINCAPSA, *LPMIDIINCAPSA;

typedef struct tagMIDIOUTCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  WORD wTechnology;
  WORD wVoices;
  WORD wNotes;
  WORD wChannelMask;
  DWORD dwSupport;
} MIDIOUTCAPSA, *PMIDIOUTCAPSA, *LPMIDIOUTCAPSA;

extern "C" {
// Device identifiers for the caps and open calls run from 0 up to this count minus one.
UINT WINAPI midiInGetNumDevs(void);
MMRESULT WINAPI midiInGetDevCapsA(UINT_PTR uDeviceID, LPMIDIINCAPSA pmic, UINT cbmic);
// Only CALLBACK_NULL and CALLBACK_FUNCTION; the function is called on a
// thread of the driver.
MMRESULT WINAPI midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                           DWORD fdwOpen);
MMRESULT WINAPI midiInStart(HMIDIIN hmi);
MMRESULT WINAPI midiInStop(HMIDIIN hmi);
MMRESULT WINAPI midiInReset(HMIDIIN hmi);
// Returns once the callback has run for the last time (MIM_CLOSE).
MMRESULT WINAPI midiInClose(HMIDIIN hmi);

UINT WINAPI midiOutGetNumDevs(void);
MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR uDeviceID, LPMIDIOUTCAPSA pmoc, UINT cbmoc);
MMRESULT WINAPI midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                            DWORD fdwOpen);
// The short message packs status in the low byte and the two data bytes above it: note 60 (0x3C)
// at velocity 100 (0x64) on channel 1 is 0x00643C90.
MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
MMRESULT WINAPI midiOutReset(HMIDIOUT hmo);
MMRESULT WINAPI midiOutClose(HMIDIOUT hmo);
}
