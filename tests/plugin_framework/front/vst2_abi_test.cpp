// Every number and layout of the VST 2.4 interface that 64-bit hosts rely on,
// in one table per kind.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "vst2/AEffect.h"

namespace {

// One row of a check table: a label for the failure message, the value the header yields, and the
// value the interface fixes. Both numbers are widened to long long so that enumerators, macros,
// byte offsets and sizes all compare in one signed type, and a negative value such as -2 keeps its
// sign next to 0x7FFFFFFF.
struct Number {
  // Printed by check when the row fails, so it names the symbol rather than a table position.
  const char* name;
  long long actual;
  long long expected;
};

// NUM stringizes the constant's own spelling and casts its value. For example, NUM(effOpen, 0)
// becomes {"effOpen", (long long)effOpen, 0}, so a wrong enumerator is reported by name.
#define NUM(name, value) {#name, static_cast<long long>(name), value}
// OFF joins the type and field into one label, such as "AEffect.flags", by adjacent string
// literals. The offset is in bytes from the start of the record, so a missing or resized field
// moves every later row.
#define OFF(type, field, value) {#type "." #field, static_cast<long long>(offsetof(type, field)), value}
// SIZE counts trailing padding as well. A record whose fields all sit right but which has grown at
// the end still fails here, which matters wherever the host steps through arrays of these records.
#define SIZE(type, value) {"sizeof " #type, static_cast<long long>(sizeof(type)), value}

// EXPECT_EQ rather than ASSERT_EQ lets every wrong row of a table be reported in one run instead
// of stopping at the first. count must be the table's length, which every caller takes from
// std::size.
void check(const Number* table, size_t count) {
  // The streamed name appears only when a row fails.
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(table[i].actual, table[i].expected) << table[i].name;
}

// The entries' types, spelled in the machine's own integer types: x86-64 has one
// C calling convention, so the types alone fix how arguments travel.
static_assert(sizeof(VstInt16) == 2 && sizeof(VstInt32) == 4 && sizeof(VstInt64) == 8 && sizeof(VstIntPtr) == 8);
// Signedness is part of the contract: a dispatcher may answer a negative VstIntPtr, and indices
// and enumerators such as kSpeakerArrEmpty (-1) would change meaning if these types were unsigned.
static_assert(std::is_signed_v<VstInt32> && std::is_signed_v<VstIntPtr>);
using DispatcherType = std::int64_t (*)(AEffect*, std::int32_t, std::int32_t, std::int64_t, void*, float);
// The host callback and the plug-in dispatcher have one signature: opcode and index as 32-bit
// values, value as 64-bit, then a pointer and a float. is_same demands an exact match, so a 32-bit
// value parameter or a narrower return type fails to compile rather than misreading registers at
// run time.
static_assert(std::is_same_v<audioMasterCallback, DispatcherType>);
// The dispatcher member is checked against the same type, so both directions of the conversation
// stay in step.
static_assert(std::is_same_v<decltype(AEffect::dispatcher), DispatcherType>);
// Sample buffers are arrays of channel pointers and the frame count is a 32-bit integer.
static_assert(std::is_same_v<decltype(AEffect::process), void (*)(AEffect*, float**, float**, std::int32_t)>);
// Both slots hold the same pointer type, so one check covers the second slot as well.
static_assert(std::is_same_v<decltype(AEffect::processReplacing), decltype(AEffect::process)>);
// The double-precision slot differs from the float slots only in the sample type of its buffers.
static_assert(
    std::is_same_v<decltype(AEffect::processDoubleReplacing), void (*)(AEffect*, double**, double**, std::int32_t)>);
// The parameter index is 32-bit and the value is a float in both directions.
static_assert(std::is_same_v<decltype(AEffect::setParameter), void (*)(AEffect*, std::int32_t, float)>);
static_assert(std::is_same_v<decltype(AEffect::getParameter), float (*)(AEffect*, std::int32_t)>);
// ioRatio is a four-byte float at offset 92, which leaves the object pointer at 96 on an
// eight-byte boundary, as the layout table below requires.
static_assert(std::is_same_v<decltype(AEffect::ioRatio), float>);
// VstTimeInfo starts with doubles, so its first field sits at offset 0 with no padding.
static_assert(std::is_same_v<decltype(VstTimeInfo::samplePos), double>);

// Worked layout: the 4-byte magic is followed by 4 bytes of padding, so dispatcher lands at 8.
// Four pointers fill 8 to 40, and five 32-bit counts and flags fill 40 to 60, padded to 64 for
// resvd1. The tail runs to processDoubleReplacing at 128, and future fills the last 56 bytes up to
// 192. Each flag is a single bit; 64 and 128 are not listed.
TEST(Vst2Abi, EffectRecordLayoutAndFlags) {
  // Opcodes, flags and offsets share one table because every row reduces to an integer.
  const Number table[] = {
      NUM(kEffectMagic, 0x56737450), NUM(kVstVersion, 2400),
      SIZE(AEffect, 192),
      OFF(AEffect, magic, 0), OFF(AEffect, dispatcher, 8), OFF(AEffect, process, 16),
      OFF(AEffect, setParameter, 24), OFF(AEffect, getParameter, 32), OFF(AEffect, numPrograms, 40),
      OFF(AEffect, numParams, 44), OFF(AEffect, numInputs, 48), OFF(AEffect, numOutputs, 52),
      OFF(AEffect, flags, 56), OFF(AEffect, resvd1, 64), OFF(AEffect, resvd2, 72),
      OFF(AEffect, initialDelay, 80), OFF(AEffect, realQualities, 84), OFF(AEffect, offQualities, 88),
      OFF(AEffect, ioRatio, 92), OFF(AEffect, object, 96), OFF(AEffect, user, 104),
      OFF(AEffect, uniqueID, 112), OFF(AEffect, version, 116), OFF(AEffect, processReplacing, 120),
      OFF(AEffect, processDoubleReplacing, 128), OFF(AEffect, future, 136),
      NUM(effFlagsHasEditor, 1), NUM(effFlagsHasClip, 2), NUM(effFlagsHasVu, 4), NUM(effFlagsCanMono, 8),
      NUM(effFlagsCanReplacing, 16), NUM(effFlagsProgramChunks, 32), NUM(effFlagsIsSynth, 256),
      NUM(effFlagsNoSoundInStop, 512), NUM(effFlagsExtIsAsync, 1024), NUM(effFlagsExtHasBuffer, 2048),
      NUM(effFlagsCanDoubleReplacing, 4096),
  };
  // std::size of a local array is the row count at compile time, so adding a row needs no count to
  // be kept in step.
  check(table, std::size(table));
}

// Hosts send dispatcher opcodes as raw integers, so every enumerator from effOpen (0) to
// effGetNumMidiOutputChannels (79) is pinned. The run is dense, so an inserted or removed
// enumerator shifts every later row and fails loudly.
TEST(Vst2Abi, DispatcherOpcodes) {
  // Rows follow the numeric order, so a gap in the listed values would show at a glance.
  const Number table[] = {
      NUM(effOpen, 0), NUM(effClose, 1), NUM(effSetProgram, 2), NUM(effGetProgram, 3),
      NUM(effSetProgramName, 4), NUM(effGetProgramName, 5), NUM(effGetParamLabel, 6),
      NUM(effGetParamDisplay, 7), NUM(effGetParamName, 8), NUM(effGetVu, 9), NUM(effSetSampleRate, 10),
      NUM(effSetBlockSize, 11), NUM(effMainsChanged, 12), NUM(effEditGetRect, 13), NUM(effEditOpen, 14),
      NUM(effEditClose, 15), NUM(effEditDraw, 16), NUM(effEditMouse, 17), NUM(effEditKey, 18),
      NUM(effEditIdle, 19), NUM(effEditTop, 20), NUM(effEditSleep, 21), NUM(effIdentify, 22),
      NUM(effGetChunk, 23), NUM(effSetChunk, 24), NUM(effProcessEvents, 25), NUM(effCanBeAutomated, 26),
      NUM(effString2Parameter, 27), NUM(effGetNumProgramCategories, 28), NUM(effGetProgramNameIndexed, 29),
      NUM(effCopyProgram, 30), NUM(effConnectInput, 31), NUM(effConnectOutput, 32),
      NUM(effGetInputProperties, 33), NUM(effGetOutputProperties, 34), NUM(effGetPlugCategory, 35),
      NUM(effGetCurrentPosition, 36), NUM(effGetDestinationBuffer, 37), NUM(effOfflineNotify, 38),
      NUM(effOfflinePrepare, 39), NUM(effOfflineRun, 40), NUM(effProcessVarIo, 41),
      NUM(effSetSpeakerArrangement, 42), NUM(effSetBlockSizeAndSampleRate, 43), NUM(effSetBypass, 44),
      NUM(effGetEffectName, 45), NUM(effGetErrorText, 46), NUM(effGetVendorString, 47),
      NUM(effGetProductString, 48), NUM(effGetVendorVersion, 49), NUM(effVendorSpecific, 50),
      NUM(effCanDo, 51), NUM(effGetTailSize, 52), NUM(effIdle, 53), NUM(effGetIcon, 54),
      NUM(effSetViewPosition, 55), NUM(effGetParameterProperties, 56), NUM(effKeysRequired, 57),
      NUM(effGetVstVersion, 58), NUM(effEditKeyDown, 59), NUM(effEditKeyUp, 60),
      NUM(effSetEditKnobMode, 61), NUM(effGetMidiProgramName, 62), NUM(effGetCurrentMidiProgram, 63),
      NUM(effGetMidiProgramCategory, 64), NUM(effHasMidiProgramsChanged, 65), NUM(effGetMidiKeyName, 66),
      NUM(effBeginSetProgram, 67), NUM(effEndSetProgram, 68), NUM(effGetSpeakerArrangement, 69),
      NUM(effShellGetNextPlugin, 70), NUM(effStartProcess, 71), NUM(effStopProcess, 72),
      NUM(effSetTotalSampleToProcess, 73), NUM(effSetPanLaw, 74), NUM(effBeginLoadBank, 75),
      NUM(effBeginLoadProgram, 76), NUM(effSetProcessPrecision, 77), NUM(effGetNumMidiInputChannels, 78),
      NUM(effGetNumMidiOutputChannels, 79),
  };
  // Checks all eighty opcode rows.
  check(table, std::size(table));
}

// The host callback numbering is not dense: the rows jump from audioMasterPinConnected (4) to
// audioMasterWantMidi (6), so no enumerator may take 5. The process level, automation state and
// language values travel as plain integers and are pinned in the same table.
TEST(Vst2Abi, HostCallbackOpcodes) {
  // Grouped as callback opcodes, then process levels, automation states and language codes.
  const Number table[] = {
      NUM(audioMasterAutomate, 0), NUM(audioMasterVersion, 1), NUM(audioMasterCurrentId, 2),
      NUM(audioMasterIdle, 3), NUM(audioMasterPinConnected, 4), NUM(audioMasterWantMidi, 6),
      NUM(audioMasterGetTime, 7), NUM(audioMasterProcessEvents, 8), NUM(audioMasterSetTime, 9),
      NUM(audioMasterTempoAt, 10), NUM(audioMasterGetNumAutomatableParameters, 11),
      NUM(audioMasterGetParameterQuantization, 12), NUM(audioMasterIOChanged, 13),
      NUM(audioMasterNeedIdle, 14), NUM(audioMasterSizeWindow, 15), NUM(audioMasterGetSampleRate, 16),
      NUM(audioMasterGetBlockSize, 17), NUM(audioMasterGetInputLatency, 18),
      NUM(audioMasterGetOutputLatency, 19), NUM(audioMasterGetPreviousPlug, 20),
      NUM(audioMasterGetNextPlug, 21), NUM(audioMasterWillReplaceOrAccumulate, 22),
      NUM(audioMasterGetCurrentProcessLevel, 23), NUM(audioMasterGetAutomationState, 24),
      NUM(audioMasterOfflineStart, 25), NUM(audioMasterOfflineRead, 26), NUM(audioMasterOfflineWrite, 27),
      NUM(audioMasterOfflineGetCurrentPass, 28), NUM(audioMasterOfflineGetCurrentMetaPass, 29),
      NUM(audioMasterSetOutputSampleRate, 30), NUM(audioMasterGetOutputSpeakerArrangement, 31),
      NUM(audioMasterGetVendorString, 32), NUM(audioMasterGetProductString, 33),
      NUM(audioMasterGetVendorVersion, 34), NUM(audioMasterVendorSpecific, 35), NUM(audioMasterSetIcon, 36),
      NUM(audioMasterCanDo, 37), NUM(audioMasterGetLanguage, 38), NUM(audioMasterOpenWindow, 39),
      NUM(audioMasterCloseWindow, 40), NUM(audioMasterGetDirectory, 41), NUM(audioMasterUpdateDisplay, 42),
      NUM(audioMasterBeginEdit, 43), NUM(audioMasterEndEdit, 44), NUM(audioMasterOpenFileSelector, 45),
      NUM(audioMasterCloseFileSelector, 46), NUM(audioMasterEditFile, 47), NUM(audioMasterGetChunkFile, 48),
      NUM(audioMasterGetInputSpeakerArrangement, 49),
      NUM(kVstProcessLevelUnknown, 0), NUM(kVstProcessLevelUser, 1), NUM(kVstProcessLevelRealtime, 2),
      NUM(kVstProcessLevelPrefetch, 3), NUM(kVstProcessLevelOffline, 4),
      NUM(kVstAutomationUnsupported, 0), NUM(kVstAutomationOff, 1), NUM(kVstAutomationRead, 2),
      NUM(kVstAutomationWrite, 3), NUM(kVstAutomationReadWrite, 4),
      NUM(kVstLangEnglish, 1), NUM(kVstLangGerman, 2), NUM(kVstLangFrench, 3), NUM(kVstLangItalian, 4),
      NUM(kVstLangSpanish, 5), NUM(kVstLangJapanese, 6),
  };
  // Checks every callback opcode and enumeration row.
  check(table, std::size(table));
}

// Worked sizes: VstEvent is four 32-bit fields (0 to 16) plus 16 data bytes, which makes 32.
// VstEvents pads numEvents to 8 for its pointer-sized reserved field, and its 32 bytes leave room
// for two event pointers from 16. VstMidiEvent keeps VstEvent's 32 bytes and header, so it can be
// handed over as a generic event. VstTimeInfo is eight doubles (0 to 64) then six 32-bit fields,
// ending at 88 with no padding.
TEST(Vst2Abi, EventsTimeAndPropertyRecords) {
  // The label lengths agree with the field widths checked here: kVstMaxLabelLen 64 matches
  // VstPinProperties.label (0 to 64), kVstMaxShortLabelLen 8 matches shortLabel (72 to 80), and
  // kVstMaxCategLabelLen 24 matches categoryLabel (112 to 136). VstMidiSysexEvent pads dumpBytes
  // (16 to 20) up to 24 for its pointer-sized reserved field. VstKeyCode pads its two bytes at 4
  // and 5 out to 8. Only the ends of the numpad (24 to 33) and function-key (40 to 51) runs are
  // checked, and the SMPTE values skip 8 and 9.
  const Number table[] = {
      SIZE(VstEvent, 32), OFF(VstEvent, type, 0), OFF(VstEvent, byteSize, 4), OFF(VstEvent, deltaFrames, 8),
      OFF(VstEvent, flags, 12), OFF(VstEvent, data, 16),
      SIZE(VstEvents, 32), OFF(VstEvents, numEvents, 0), OFF(VstEvents, reserved, 8), OFF(VstEvents, events, 16),
      NUM(kVstMidiType, 1), NUM(kVstAudioType, 2), NUM(kVstVideoType, 3), NUM(kVstParameterType, 4),
      NUM(kVstTriggerType, 5), NUM(kVstSysExType, 6), NUM(kVstMidiEventIsRealtime, 1),
      SIZE(VstMidiEvent, 32), OFF(VstMidiEvent, type, 0), OFF(VstMidiEvent, byteSize, 4),
      OFF(VstMidiEvent, deltaFrames, 8), OFF(VstMidiEvent, flags, 12), OFF(VstMidiEvent, noteLength, 16),
      OFF(VstMidiEvent, noteOffset, 20), OFF(VstMidiEvent, midiData, 24), OFF(VstMidiEvent, detune, 28),
      OFF(VstMidiEvent, noteOffVelocity, 29), OFF(VstMidiEvent, reserved1, 30),
      OFF(VstMidiEvent, reserved2, 31),
      SIZE(VstMidiSysexEvent, 48), OFF(VstMidiSysexEvent, type, 0), OFF(VstMidiSysexEvent, byteSize, 4),
      OFF(VstMidiSysexEvent, deltaFrames, 8), OFF(VstMidiSysexEvent, flags, 12), OFF(VstMidiSysexEvent, dumpBytes, 16), OFF(VstMidiSysexEvent, resvd1, 24),
      OFF(VstMidiSysexEvent, sysexDump, 32), OFF(VstMidiSysexEvent, resvd2, 40),
      SIZE(VstTimeInfo, 88), OFF(VstTimeInfo, samplePos, 0), OFF(VstTimeInfo, sampleRate, 8),
      OFF(VstTimeInfo, nanoSeconds, 16), OFF(VstTimeInfo, ppqPos, 24), OFF(VstTimeInfo, tempo, 32),
      OFF(VstTimeInfo, barStartPos, 40), OFF(VstTimeInfo, cycleStartPos, 48),
      OFF(VstTimeInfo, cycleEndPos, 56), OFF(VstTimeInfo, timeSigNumerator, 64),
      OFF(VstTimeInfo, timeSigDenominator, 68), OFF(VstTimeInfo, smpteOffset, 72),
      OFF(VstTimeInfo, smpteFrameRate, 76), OFF(VstTimeInfo, samplesToNextClock, 80),
      OFF(VstTimeInfo, flags, 84),
      NUM(kVstTransportChanged, 1), NUM(kVstTransportPlaying, 2), NUM(kVstTransportCycleActive, 4),
      NUM(kVstTransportRecording, 8), NUM(kVstAutomationWriting, 64), NUM(kVstAutomationReading, 128),
      NUM(kVstNanosValid, 256), NUM(kVstPpqPosValid, 512), NUM(kVstTempoValid, 1024),
      NUM(kVstBarsValid, 2048), NUM(kVstCyclePosValid, 4096), NUM(kVstTimeSigValid, 8192),
      NUM(kVstSmpteValid, 16384), NUM(kVstClockValid, 32768),
      NUM(kVstSmpte24fps, 0), NUM(kVstSmpte25fps, 1), NUM(kVstSmpte2997fps, 2), NUM(kVstSmpte30fps, 3),
      NUM(kVstSmpte2997dfps, 4), NUM(kVstSmpte30dfps, 5), NUM(kVstSmpteFilm16mm, 6), NUM(kVstSmpteFilm35mm, 7),
      NUM(kVstSmpte239fps, 10), NUM(kVstSmpte249fps, 11), NUM(kVstSmpte599fps, 12), NUM(kVstSmpte60fps, 13),
      SIZE(VstPinProperties, 128), OFF(VstPinProperties, label, 0), OFF(VstPinProperties, flags, 64),
      OFF(VstPinProperties, arrangementType, 68), OFF(VstPinProperties, shortLabel, 72),
      OFF(VstPinProperties, future, 80),
      NUM(kVstPinIsActive, 1), NUM(kVstPinIsStereo, 2), NUM(kVstPinUseSpeaker, 4),
      SIZE(VstPatchChunkInfo, 64), OFF(VstPatchChunkInfo, version, 0), OFF(VstPatchChunkInfo, pluginUniqueID, 4),
      OFF(VstPatchChunkInfo, pluginVersion, 8), OFF(VstPatchChunkInfo, numElements, 12),
      OFF(VstPatchChunkInfo, future, 16),
      NUM(kLinearPanLaw, 0), NUM(kEqualPowerPanLaw, 1),
      SIZE(VstParameterProperties, 152), OFF(VstParameterProperties, stepFloat, 0),
      OFF(VstParameterProperties, smallStepFloat, 4), OFF(VstParameterProperties, largeStepFloat, 8),
      OFF(VstParameterProperties, label, 12), OFF(VstParameterProperties, flags, 76),
      OFF(VstParameterProperties, minInteger, 80), OFF(VstParameterProperties, maxInteger, 84),
      OFF(VstParameterProperties, stepInteger, 88), OFF(VstParameterProperties, largeStepInteger, 92),
      OFF(VstParameterProperties, shortLabel, 96), OFF(VstParameterProperties, displayIndex, 104),
      OFF(VstParameterProperties, category, 106), OFF(VstParameterProperties, numParametersInCategory, 108),
      OFF(VstParameterProperties, reserved, 110), OFF(VstParameterProperties, categoryLabel, 112),
      OFF(VstParameterProperties, future, 136),
      NUM(kVstParameterIsSwitch, 1), NUM(kVstParameterUsesIntegerMinMax, 2),
      NUM(kVstParameterUsesFloatStep, 4), NUM(kVstParameterUsesIntStep, 8),
      NUM(kVstParameterSupportsDisplayIndex, 16), NUM(kVstParameterSupportsDisplayCategory, 32),
      NUM(kVstParameterCanRamp, 64),
      SIZE(ERect, 8), OFF(ERect, top, 0), OFF(ERect, left, 2), OFF(ERect, bottom, 4), OFF(ERect, right, 6),
      SIZE(VstKeyCode, 8), OFF(VstKeyCode, character, 0), OFF(VstKeyCode, virt, 4), OFF(VstKeyCode, modifier, 5),
      NUM(VKEY_BACK, 1), NUM(VKEY_TAB, 2), NUM(VKEY_CLEAR, 3), NUM(VKEY_RETURN, 4), NUM(VKEY_PAUSE, 5),
      NUM(VKEY_ESCAPE, 6), NUM(VKEY_SPACE, 7), NUM(VKEY_NEXT, 8), NUM(VKEY_END, 9), NUM(VKEY_HOME, 10),
      NUM(VKEY_LEFT, 11), NUM(VKEY_UP, 12), NUM(VKEY_RIGHT, 13), NUM(VKEY_DOWN, 14), NUM(VKEY_PAGEUP, 15),
      NUM(VKEY_PAGEDOWN, 16), NUM(VKEY_SELECT, 17), NUM(VKEY_PRINT, 18), NUM(VKEY_ENTER, 19),
      NUM(VKEY_SNAPSHOT, 20), NUM(VKEY_INSERT, 21), NUM(VKEY_DELETE, 22), NUM(VKEY_HELP, 23),
      NUM(VKEY_NUMPAD0, 24), NUM(VKEY_NUMPAD9, 33), NUM(VKEY_MULTIPLY, 34), NUM(VKEY_ADD, 35),
      NUM(VKEY_SEPARATOR, 36), NUM(VKEY_SUBTRACT, 37), NUM(VKEY_DECIMAL, 38), NUM(VKEY_DIVIDE, 39),
      NUM(VKEY_F1, 40), NUM(VKEY_F12, 51), NUM(VKEY_NUMLOCK, 52), NUM(VKEY_SCROLL, 53), NUM(VKEY_SHIFT, 54),
      NUM(VKEY_CONTROL, 55), NUM(VKEY_ALT, 56), NUM(VKEY_EQUALS, 57),
      NUM(MODIFIER_SHIFT, 1), NUM(MODIFIER_ALTERNATE, 2), NUM(MODIFIER_COMMAND, 4), NUM(MODIFIER_CONTROL, 8),
      NUM(kPlugCategUnknown, 0), NUM(kPlugCategEffect, 1), NUM(kPlugCategSynth, 2),
      NUM(kPlugCategAnalysis, 3), NUM(kPlugCategMastering, 4), NUM(kPlugCategSpacializer, 5),
      NUM(kPlugCategRoomFx, 6), NUM(kPlugSurroundFx, 7), NUM(kPlugCategRestoration, 8),
      NUM(kPlugCategOfflineProcess, 9), NUM(kPlugCategShell, 10), NUM(kPlugCategGenerator, 11),
      NUM(kVstMaxProgNameLen, 24), NUM(kVstMaxParamStrLen, 8), NUM(kVstMaxVendorStrLen, 64),
      NUM(kVstMaxProductStrLen, 64), NUM(kVstMaxEffectNameLen, 32), NUM(kVstMaxNameLen, 64),
      NUM(kVstMaxLabelLen, 64), NUM(kVstMaxShortLabelLen, 8), NUM(kVstMaxCategLabelLen, 24),
      NUM(kVstMaxFileNameLen, 100), NUM(kVstProcessPrecision32, 0), NUM(kVstProcessPrecision64, 1),
  };
  // Checks every event, time, property and key row.
  check(table, std::size(table));
}

// Worked size: VstSpeakerProperties is three floats and a reserved field (0 to 16), a 64-byte name
// (16 to 80), a 32-bit type and 28 bytes of future, which makes 112. VstSpeakerArrangement is 8
// bytes of header plus 8 × 112 = 896 bytes of speakers, so 904 bytes holds exactly eight speaker
// records.
TEST(Vst2Abi, SpeakerArrangements) {
  // kSpeakerS and kSpeakerCs are both 9, so the table checks that two names share one value.
  // kSpeakerUndefined is the largest 32-bit signed value, which is why rows are compared as long
  // long.
  const Number table[] = {
      SIZE(VstSpeakerProperties, 112), OFF(VstSpeakerProperties, azimuth, 0),
      OFF(VstSpeakerProperties, elevation, 4), OFF(VstSpeakerProperties, radius, 8),
      OFF(VstSpeakerProperties, reserved, 12), OFF(VstSpeakerProperties, name, 16),
      OFF(VstSpeakerProperties, type, 80), OFF(VstSpeakerProperties, future, 84),
      SIZE(VstSpeakerArrangement, 904), OFF(VstSpeakerArrangement, type, 0),
      OFF(VstSpeakerArrangement, numChannels, 4), OFF(VstSpeakerArrangement, speakers, 8),
      NUM(kSpeakerArrUserDefined, -2), NUM(kSpeakerArrEmpty, -1), NUM(kSpeakerArrMono, 0),
      NUM(kSpeakerArrStereo, 1), NUM(kSpeakerArrStereoSurround, 2), NUM(kSpeakerArrStereoCenter, 3),
      NUM(kSpeakerArrStereoSide, 4), NUM(kSpeakerArrStereoCLfe, 5), NUM(kSpeakerArr30Cine, 6),
      NUM(kSpeakerArr30Music, 7), NUM(kSpeakerArr31Cine, 8), NUM(kSpeakerArr31Music, 9),
      NUM(kSpeakerArr40Cine, 10), NUM(kSpeakerArr40Music, 11), NUM(kSpeakerArr41Cine, 12),
      NUM(kSpeakerArr41Music, 13), NUM(kSpeakerArr50, 14), NUM(kSpeakerArr51, 15), NUM(kSpeakerArr60Cine, 16),
      NUM(kSpeakerArr60Music, 17), NUM(kSpeakerArr61Cine, 18), NUM(kSpeakerArr61Music, 19),
      NUM(kSpeakerArr70Cine, 20), NUM(kSpeakerArr70Music, 21), NUM(kSpeakerArr71Cine, 22),
      NUM(kSpeakerArr71Music, 23), NUM(kSpeakerArr80Cine, 24), NUM(kSpeakerArr80Music, 25),
      NUM(kSpeakerArr81Cine, 26), NUM(kSpeakerArr81Music, 27), NUM(kSpeakerArr102, 28), NUM(kNumSpeakerArr, 29),
      NUM(kSpeakerUndefined, 0x7FFFFFFF), NUM(kSpeakerM, 0), NUM(kSpeakerL, 1), NUM(kSpeakerR, 2),
      NUM(kSpeakerC, 3), NUM(kSpeakerLfe, 4), NUM(kSpeakerLs, 5), NUM(kSpeakerRs, 6), NUM(kSpeakerLc, 7),
      NUM(kSpeakerRc, 8), NUM(kSpeakerS, 9), NUM(kSpeakerCs, 9), NUM(kSpeakerSl, 10), NUM(kSpeakerSr, 11),
      NUM(kSpeakerTm, 12), NUM(kSpeakerTfl, 13), NUM(kSpeakerTfc, 14), NUM(kSpeakerTfr, 15),
      NUM(kSpeakerTrl, 16), NUM(kSpeakerTrc, 17), NUM(kSpeakerTrr, 18), NUM(kSpeakerLfe2, 19),
  };
  // Checks every speaker layout and enumeration row.
  check(table, std::size(table));
}

// Capability queries are matched by text, so these strings must agree character for character,
// including case.
TEST(Vst2Abi, CapabilityTexts) {
  // A separate row type, because strings do not fit the Number row's integers.
  struct Text {
    const char* actual;
    const char* expected;
  };
  // The left column names the header's constants, and the right column spells the text a host
  // sends or expects.
  const Text table[] = {
      {vst2_can_do::kSendVstEvents, "sendVstEvents"},
      {vst2_can_do::kSendVstMidiEvent, "sendVstMidiEvent"},
      {vst2_can_do::kReceiveVstEvents, "receiveVstEvents"},
      {vst2_can_do::kReceiveVstMidiEvent, "receiveVstMidiEvent"},
      {vst2_can_do::kReceiveVstTimeInfo, "receiveVstTimeInfo"},
      {vst2_can_do::kOffline, "offline"},
      {vst2_can_do::kMidiProgramNames, "midiProgramNames"},
      {vst2_can_do::kBypass, "bypass"},
      {vst2_can_do::kSendVstTimeInfo, "sendVstTimeInfo"},
      {vst2_can_do::kReportConnectionChanges, "reportConnectionChanges"},
      {vst2_can_do::kAcceptIOChanges, "acceptIOChanges"},
      {vst2_can_do::kSizeWindow, "sizeWindow"},
      {vst2_can_do::kOpenFileSelector, "openFileSelector"},
      {vst2_can_do::kCloseFileSelector, "closeFileSelector"},
      {vst2_can_do::kStartStopProcess, "startStopProcess"},
      {vst2_can_do::kShellCategory, "shellCategory"},
      {vst2_can_do::kSendVstMidiEventFlagIsRealtime, "sendVstMidiEventFlagIsRealtime"},
  };
  // EXPECT_STREQ compares the contents, not the pointers, so identical strings stored separately
  // still pass.
  for (const Text& t : table) EXPECT_STREQ(t.actual, t.expected);
}

}  // namespace
