/*
 * Connects a host to an effect object through the effect record. The constructor fills the record
 * with free entry functions, which recover the object from the record's object field, forward to
 * its virtual methods and turn any exception into a zero or empty result. The dispatcher maps
 * opcodes to those methods, checks pointers and ranges, converts program names through the
 * host-name helpers except on Windows, and deletes the object on effClose. The base editor
 * holder's methods are defined at the end.
 */
#include "vst2/AudioEffect.h"

#include "EditorPump.h"
#ifndef _WIN32
#include "HostNames.h"
#endif

#include <cstring>

namespace {

// A null record gives a null object; the constructor sets object to this.
AudioEffect* effect_of(AEffect* effect) { return effect ? static_cast<AudioEffect*>(effect->object) : nullptr; }

// The record's entries: no exception reaches the host.
VstIntPtr dispatch_entry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  AudioEffect* obj_ptr = effect_of(effect);
  if (!obj_ptr) return 0;
  try {
    return obj_ptr->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    // An exception answers 0, as an opcode that is not handled does.
    return 0;
  }
}

void process_entry(AEffect* effect, float** inputs, float** outputs, VstInt32 nbr_frames) {
  if (AudioEffect* obj_ptr = effect_of(effect)) {
    try {
      obj_ptr->process(inputs, outputs, nbr_frames);
    } catch (...) {
    }
  }
}

void process_replacing_entry(AEffect* effect, float** inputs, float** outputs, VstInt32 nbr_frames) {
  if (AudioEffect* obj_ptr = effect_of(effect)) {
    try {
      obj_ptr->processReplacing(inputs, outputs, nbr_frames);
    } catch (...) {
    }
  }
}

void process_double_entry(AEffect* effect, double** inputs, double** outputs, VstInt32 nbr_frames) {
  if (AudioEffect* obj_ptr = effect_of(effect)) {
    try {
      obj_ptr->processDoubleReplacing(inputs, outputs, nbr_frames);
    } catch (...) {
    }
  }
}

void set_parameter_entry(AEffect* effect, VstInt32 index, float value) {
  if (AudioEffect* obj_ptr = effect_of(effect)) {
    try {
      obj_ptr->setParameter(index, value);
    } catch (...) {
    }
  }
}

float get_parameter_entry(AEffect* effect, VstInt32 index) {
  AudioEffect* obj_ptr = effect_of(effect);
  if (!obj_ptr) return 0.0f;
  try {
    return obj_ptr->getParameter(index);
  } catch (...) {
    return 0.0f;
  }
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audio_master, VstInt32 nbr_programs, VstInt32 nbr_params)
    : _audio_master(audio_master), _nbr_programs(nbr_programs), _nbr_params(nbr_params) {
  // Zeroing comes first, so reserved, future, flags, uniqueID and delay fields start at 0 and only
  // the fields set below differ.
  std::memset(&_effect, 0, sizeof _effect);
  _effect.magic = kEffectMagic;
  _effect.dispatcher = dispatch_entry;
  _effect.process = process_entry;
  _effect.setParameter = set_parameter_entry;
  _effect.getParameter = get_parameter_entry;
  _effect.numPrograms = nbr_programs;
  _effect.numParams = nbr_params;
  // Defaults of one input and two outputs; setNumInputs and setNumOutputs change them.
  _effect.numInputs = 1;
  _effect.numOutputs = 2;
  _effect.ioRatio = 1.0f;
  _effect.object = this;
  _effect.version = 1;
  _effect.processReplacing = process_replacing_entry;
  _effect.processDoubleReplacing = process_double_entry;
}

AudioEffect::~AudioEffect() {
  delete _editor_ptr;
  _editor_ptr = nullptr;
}

VstIntPtr AudioEffect::call_host(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // With no callback every query answers 0, which getMasterVersion turns into 1.
  return _audio_master ? _audio_master(&_effect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::set_flag(VstInt32 flag, bool state) {
  if (state) {
    _effect.flags |= flag;
  } else {
    _effect.flags &= ~flag;
  }
}

void AudioEffect::setEditor(AEffEditor* editor_ptr) {
  // Passing the held editor again keeps it; setEditor(nullptr) deletes the current one and clears
  // the editor flag.
  if (_editor_ptr != editor_ptr) delete _editor_ptr;
  _editor_ptr = editor_ptr;
  set_flag(effFlagsHasEditor, editor_ptr != nullptr);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  // The host gets the parameter index in index and its value in opt.
  call_host(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getChunk(void** data_ptr_ptr, bool) {
  if (data_ptr_ptr) *data_ptr_ptr = nullptr;
  return 0;
}

VstInt32 AudioEffect::getMasterVersion() {
  const VstIntPtr version = call_host(audioMasterVersion);
  return version ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(call_host(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { call_host(audioMasterIdle); }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      // The record is a member, so it is freed together with the object; nothing here touches
      // members after delete, and the host must not use the record again.
      delete this;
      return 1;
    case effSetProgram:
      // With 8 programs, values 0 to 7 select a program; 8 or a negative value is ignored.
      if (value >= 0 && value < _nbr_programs.load()) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr) {
#ifdef _WIN32
        setProgramName(static_cast<char*>(ptr));
#else
        std::string name = vst2::name_from_host(static_cast<const char*>(ptr));
        setProgramName(name.data());
#endif
      }
      return 0;
    case effGetProgramName:
      if (ptr) {
#ifdef _WIN32
        getProgramName(static_cast<char*>(ptr));
#else
        // The current program's name keeps within one byte less than the
        // interface's room, as the effect keeps it.
        char name[vst2::kNameScratch] = {};
        getProgramName(name);
        // Forces a terminator in case getProgramName filled the whole scratch buffer.
        name[sizeof name - 1] = '\0';
        // Writes at most kVstMaxProgNameLen - 1, that is 23, to the host's buffer.
        vst2::name_to_host(name, static_cast<char*>(ptr), kVstMaxProgNameLen - 1);
#endif
      }
      return 0;
    case effGetParamLabel:
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      // A nonzero value resumes processing and zero suspends it.
      if (value) {
        resume();
      } else {
        suspend();
      }
      return 0;
    case effEditGetRect:
      return (_editor_ptr && ptr) ? _editor_ptr->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen:
      return _editor_ptr ? _editor_ptr->open(ptr) : 0;
    case effEditClose:
      if (_editor_ptr) _editor_ptr->close();
      return 0;
    case effEditIdle:
      if (_editor_ptr) {
        // Editor messages are pumped before the editor's own idle, and only while an editor
        // exists.
        vst2::pump_editor_messages();
        _editor_ptr->idle();
      }
      return 0;
    case effGetChunk:
      // A nonzero index asks for a single program rather than a bank.
      return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
      // value is the chunk's size: negative sizes and sizes above the largest VstInt32 answer 0
      // without calling setChunk, so the cast cannot wrap.
      return (ptr && value >= 0 && value <= 0x7FFFFFFF) ? setChunk(ptr, static_cast<VstInt32>(value), index != 0) : 0;
    default:
      return 0;
  }
}

bool AEffEditor::getRect(ERect** rect_ptr_ptr) {
  if (rect_ptr_ptr) *rect_ptr_ptr = nullptr;
  return false;
}

bool AEffEditor::open(void* parent_ptr) {
  // Records the parent as the window, so isOpen is true after open although it answers false;
  // close clears it.
  _system_window_ptr = parent_ptr;
  return false;
}

void AEffEditor::close() { _system_window_ptr = nullptr; }
