// Base of a VST 2.4 effect object: it owns the effect record handed to the
// host, turns the host's calls into virtual operations and offers the host
// callback's basic services. The record's `object` points back at the effect
// object; effClose deletes it.
//
//   class MyEffect : public AudioEffectX {
//     MyEffect(audioMasterCallback cb) : AudioEffectX(cb, 8, 4) { setUniqueID(...); }
//     void processReplacing(float** in, float** out, VstInt32 n) override;
//   };
//   AEffect* e = (new MyEffect(cb))->getAeffect();
#pragma once

#include <atomic>

#include "vst2/AEffEditor.h"
#include "vst2/AEffect.h"

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audio_master, VstInt32 nbr_programs, VstInt32 nbr_params);
  virtual ~AudioEffect();
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Host -> plug-in. The dispatcher maps opcodes to the operations below.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float sample_rate) { _sample_rate = sample_rate; }
  virtual void setBlockSize(VstInt32 block_size) { _block_size = block_size; }
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 nbr_frames) = 0;
  virtual void processDoubleReplacing(double**, double**, VstInt32) {}
  // The deprecated accumulating entry.
  virtual void process(float**, float**, VstInt32) {}
  virtual void setParameter(VstInt32, float) {}
  virtual float getParameter(VstInt32) { return 0.0f; }
  virtual void setParameterAutomated(VstInt32 index, float value);
  virtual void setProgram(VstInt32 program) { _cur_program = program; }
  virtual VstInt32 getProgram() { return _cur_program; }
  virtual void setProgramName(char*) {}
  virtual void getProgramName(char* name_ptr) { name_ptr[0] = '\0'; }
  virtual void getParameterLabel(VstInt32, char*) {}
  virtual void getParameterDisplay(VstInt32, char*) {}
  virtual void getParameterName(VstInt32, char*) {}
  // Answers the chunk's size and its address through data_ptr_ptr.
  virtual VstInt32 getChunk(void** data_ptr_ptr, bool is_preset = false);
  virtual VstInt32 setChunk(void*, VstInt32, bool = false) { return 0; }

  // Plug-in -> host.
  virtual VstInt32 getMasterVersion();
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();

  // Effect record settings.
  virtual void setUniqueID(VstInt32 id) { _effect.uniqueID = id; }
  virtual void setNumInputs(VstInt32 nbr) { _effect.numInputs = nbr; }
  virtual void setNumOutputs(VstInt32 nbr) { _effect.numOutputs = nbr; }
  virtual void canProcessReplacing(bool state = true) { set_flag(effFlagsCanReplacing, state); }
  virtual void canDoubleReplacing(bool state = true) { set_flag(effFlagsCanDoubleReplacing, state); }
  virtual void programsAreChunks(bool state = true) { set_flag(effFlagsProgramChunks, state); }
  virtual void setInitialDelay(VstInt32 delay) { _effect.initialDelay = delay; }
  // Takes ownership of the editor holder (deleting a previous one) and sets
  // the editor flag when there is one.
  virtual void setEditor(AEffEditor* editor_ptr);

  AEffect* getAeffect() { return &_effect; }
  AEffEditor* getEditor() { return _editor_ptr; }
  float getSampleRate() const { return _sample_rate; }
  VstInt32 getBlockSize() const { return _block_size; }
  audioMasterCallback getAudioMaster() const { return _audio_master; }

  // The host callback, or 0 when there is none.
  VstIntPtr call_host(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

 protected:
  void set_flag(VstInt32 flag, bool state);

  audioMasterCallback _audio_master;
  AEffEditor* _editor_ptr = nullptr;
  float _sample_rate = 44100.0f;
  VstInt32 _block_size = 1024;
  // A bank load may change it under the subclass's own lock while another
  // host thread selects a program: the dispatcher's range check reads it
  // without that lock.
  std::atomic<VstInt32> _nbr_programs;
  VstInt32 _nbr_params;
  VstInt32 _cur_program = 0;
  AEffect _effect;
};
