/*
 * Extends AudioEffect in two directions. dispatcher answers the extended opcodes by calling the
 * matching virtual method: bool results become 1 or 0, and a null ptr where a buffer or struct is
 * needed gives 0 without calling. Opcodes it does not handle fall through to
 * AudioEffect::dispatcher. The other methods go the other way: each wraps one call_host request
 * and reads the answer as a bool, a number or a pointer. Outside Windows, program names pass
 * through vst2::name_to_host on their way to the host.
 */
#include "vst2/AudioEffectX.h"

#ifndef _WIN32
#include "HostNames.h"
#endif

AudioEffectX::AudioEffectX(audioMasterCallback audio_master, VstInt32 nbr_programs, VstInt32 nbr_params)
    : AudioEffect(audio_master, nbr_programs, nbr_params) {}

VstPlugCategory AudioEffectX::getPlugCategory() {
  // Only two categories are ever reported: synth when the effect's flags carry effFlagsIsSynth,
  // unknown otherwise.
  return (_effect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // The same ptr seen as text; only the string opcodes read it this way.
  auto* text_ptr = static_cast<char*>(ptr);
  switch (opcode) {
    case effProcessEvents:
      return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return string2parameter(index, text_ptr) ? 1 : 0;
    case effGetProgramNameIndexed: {
      if (!ptr) return 0;
#ifdef _WIN32
      // On Windows the host's buffer is filled directly, since the host reads the same code page
      // the effect keeps.
      return getProgramNameIndexed(static_cast<VstInt32>(value), index, text_ptr) ? 1 : 0;
#else
      // The effect writes into a kNameScratch scratch, not the host's room, because the UTF-8 form
      // can be longer: each byte above 0x7F becomes two or three bytes. The last byte is forced to
      // a terminator before name_to_host measures it, and name_to_host cuts at a whole character
      // within kVstMaxProgNameLen bytes.
      char name[vst2::kNameScratch] = {};
      if (!getProgramNameIndexed(static_cast<VstInt32>(value), index, name)) return 0;
      name[sizeof name - 1] = '\0';
      vst2::name_to_host(name, text_ptr, kVstMaxProgNameLen);
      return 1;
#endif
    }
    case effGetInputProperties:
      return (ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr))) ? 1 : 0;
    case effGetOutputProperties:
      return (ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr))) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBypass:
      // Any nonzero value turns bypass on.
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return (ptr && getEffectName(text_ptr)) ? 1 : 0;
    case effGetVendorString:
      return (ptr && getVendorString(text_ptr)) ? 1 : 0;
    case effGetProductString:
      return (ptr && getProductString(text_ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      // canDo's answer is passed through unchanged, not folded to 1 or 0.
      return ptr ? canDo(text_ptr) : 0;
    case effGetTailSize:
      return getGetTailSize();
    case effIdle:
      return fxIdle();
    case effGetParameterProperties:
      return (ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))) ? 1 : 0;
    case effKeysRequired:
      // Answers 1 when keysRequired() is false and 0 when it is true, the reverse of the other
      // bool opcodes.
      return keysRequired() ? 0 : 1;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
      if (_editor_ptr) {
        // value and opt are narrowed to an unsigned char each; for example, opt 3.0f becomes 3.
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        return (opcode == effEditKeyDown ? _editor_ptr->onKeyDown(key) : _editor_ptr->onKeyUp(key)) ? 1 : 0;
      }
      return 0;
    case effSetEditKnobMode:
      return (_editor_ptr && _editor_ptr->setKnobMode(static_cast<VstInt32>(value))) ? 1 : 0;
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    case effSetProcessPrecision:
      return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      // Every opcode not listed above goes to the base dispatcher.
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  // filter travels in the value slot; the host's integer answer is read as a pointer, so a zero
  // answer gives null.
  return reinterpret_cast<VstTimeInfo*>(call_host(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events_ptr) {
  // Only an answer of exactly 1 counts as success.
  return call_host(audioMasterProcessEvents, 0, 0, events_ptr) == 1;
}

bool AudioEffectX::beginEdit(VstInt32 index) { return call_host(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return call_host(audioMasterEndEdit, index) != 0; }

bool AudioEffectX::updateDisplay() { return call_host(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::ioChanged() { return call_host(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  return call_host(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::getHostVendorString(char* text_ptr) {
  // The buffer is cleared first, so a host that writes nothing leaves an empty string; the buffer
  // needs at least one byte.
  text_ptr[0] = '\0';
  return call_host(audioMasterGetVendorString, 0, 0, text_ptr) != 0;
}

bool AudioEffectX::getHostProductString(char* text_ptr) {
  text_ptr[0] = '\0';
  return call_host(audioMasterGetProductString, 0, 0, text_ptr) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() {
  return static_cast<VstInt32>(call_host(audioMasterGetVendorVersion));
}

VstInt32 AudioEffectX::canHostDo(char* text_ptr) {
  return static_cast<VstInt32>(call_host(audioMasterCanDo, 0, 0, text_ptr));
}

char* AudioEffectX::getDirectory() { return reinterpret_cast<char*>(call_host(audioMasterGetDirectory)); }

bool AudioEffectX::isInputConnected(VstInt32 input) {
  // True when the host answers 0; the second argument 0 asks about an input pin, 1 about an output
  // pin.
  return call_host(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffectX::isOutputConnected(VstInt32 output) {
  return call_host(audioMasterPinConnected, output, 1) == 0;
}

VstInt32 AudioEffectX::getParameterQuantization() {
  // Passes -1 as the index.
  return static_cast<VstInt32>(call_host(audioMasterGetParameterQuantization, -1));
}
