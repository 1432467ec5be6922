// Every number and layout of the VST 2.4 interface that 64-bit hosts rely on,
// in one table per kind.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "vst2/AEffect.h"

namespace {

struct Number {
  const char* name;
  long long actual;
  long long expected;
};

#define NUM(name, value) {#name, static_cast<long long>(name), value}
#define OFF(type, field, value) {#type "." #field, static_cast<long long>(offsetof(type, field)), value}
#define SIZE(type, value) {"sizeof " #type, static_cast<long long>(sizeof(type)), value}

void check(const Number* table, size_t count) {
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(table[i].actual, table[i].expected) << table[i].name;
}

TEST(Vst2Abi, EffectRecordLayoutAndFlags) {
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
      NUM(effFlagsHasEditor, 1), NUM(effFlagsCanReplacing, 16), NUM(effFlagsProgramChunks, 32),
      NUM(effFlagsIsSynth, 256), NUM(effFlagsNoSoundInStop, 512), NUM(effFlagsCanDoubleReplacing, 4096),
  };
  check(table, std::size(table));
}

TEST(Vst2Abi, DispatcherOpcodes) {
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
  check(table, std::size(table));
}

TEST(Vst2Abi, HostCallbackOpcodes) {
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
  };
  check(table, std::size(table));
}

TEST(Vst2Abi, EventsTimeAndPropertyRecords) {
  const Number table[] = {
      SIZE(VstEvent, 32), OFF(VstEvent, deltaFrames, 8), OFF(VstEvent, data, 16),
      SIZE(VstEvents, 32), OFF(VstEvents, numEvents, 0), OFF(VstEvents, reserved, 8), OFF(VstEvents, events, 16),
      NUM(kVstMidiType, 1), NUM(kVstSysExType, 6), NUM(kVstMidiEventIsRealtime, 1),
      SIZE(VstMidiEvent, 32), OFF(VstMidiEvent, type, 0), OFF(VstMidiEvent, byteSize, 4),
      OFF(VstMidiEvent, deltaFrames, 8), OFF(VstMidiEvent, flags, 12), OFF(VstMidiEvent, noteLength, 16),
      OFF(VstMidiEvent, noteOffset, 20), OFF(VstMidiEvent, midiData, 24), OFF(VstMidiEvent, detune, 28),
      OFF(VstMidiEvent, noteOffVelocity, 29), OFF(VstMidiEvent, reserved1, 30),
      OFF(VstMidiEvent, reserved2, 31),
      SIZE(VstMidiSysexEvent, 48), OFF(VstMidiSysexEvent, dumpBytes, 16), OFF(VstMidiSysexEvent, resvd1, 24),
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
      SIZE(VstPinProperties, 128), OFF(VstPinProperties, label, 0), OFF(VstPinProperties, flags, 64),
      OFF(VstPinProperties, arrangementType, 68), OFF(VstPinProperties, shortLabel, 72),
      OFF(VstPinProperties, future, 80),
      NUM(kVstPinIsActive, 1), NUM(kVstPinIsStereo, 2), NUM(kVstPinUseSpeaker, 4),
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
      SIZE(VstKeyCode, 8), OFF(VstKeyCode, virt, 4), OFF(VstKeyCode, modifier, 5),
      NUM(kPlugCategUnknown, 0), NUM(kPlugCategEffect, 1), NUM(kPlugCategSynth, 2),
      NUM(kPlugCategAnalysis, 3), NUM(kPlugCategMastering, 4), NUM(kPlugCategSpacializer, 5),
      NUM(kPlugCategRoomFx, 6), NUM(kPlugSurroundFx, 7), NUM(kPlugCategRestoration, 8),
      NUM(kPlugCategOfflineProcess, 9), NUM(kPlugCategShell, 10), NUM(kPlugCategGenerator, 11),
      NUM(kVstMaxProgNameLen, 24), NUM(kVstMaxParamStrLen, 8), NUM(kVstMaxVendorStrLen, 64),
      NUM(kVstMaxProductStrLen, 64), NUM(kVstMaxEffectNameLen, 32), NUM(kVstMaxNameLen, 64),
      NUM(kVstMaxLabelLen, 64), NUM(kVstMaxShortLabelLen, 8), NUM(kVstMaxCategLabelLen, 24),
      NUM(kVstMaxFileNameLen, 100), NUM(kVstProcessPrecision32, 0), NUM(kVstProcessPrecision64, 1),
  };
  check(table, std::size(table));
}

TEST(Vst2Abi, CapabilityTexts) {
  struct Text {
    const char* actual;
    const char* expected;
  };
  const Text table[] = {
      {vst2_can_do::kSendVstEvents, "sendVstEvents"},
      {vst2_can_do::kSendVstMidiEvent, "sendVstMidiEvent"},
      {vst2_can_do::kReceiveVstEvents, "receiveVstEvents"},
      {vst2_can_do::kReceiveVstMidiEvent, "receiveVstMidiEvent"},
      {vst2_can_do::kReceiveVstTimeInfo, "receiveVstTimeInfo"},
      {vst2_can_do::kSendVstTimeInfo, "sendVstTimeInfo"},
      {vst2_can_do::kSizeWindow, "sizeWindow"},
  };
  for (const Text& t : table) EXPECT_STREQ(t.actual, t.expected);
}

}  // namespace
