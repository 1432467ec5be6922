// Base of a plug-in's editor holder: the host opens it inside a window of its
// own (effEditOpen with the parent window), asks its rectangle and lets it
// idle. The effect object owns its editor holder and deletes it.
#pragma once

#include "vst2/AEffect.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect_ptr = nullptr) : _effect_ptr(effect_ptr) {}
  virtual ~AEffEditor() = default;

  virtual AudioEffect* getEffect() { return _effect_ptr; }
  // Answers the editor's rectangle through rect_ptr_ptr.
  virtual bool getRect(ERect** rect_ptr_ptr);
  virtual bool open(void* parent_ptr);
  virtual void close();
  virtual bool isOpen() { return _system_window_ptr != nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(VstKeyCode&) { return false; }
  virtual bool onKeyUp(VstKeyCode&) { return false; }
  virtual bool onWheel(float) { return false; }
  virtual bool setKnobMode(VstInt32) { return false; }

 protected:
  AudioEffect* _effect_ptr;
  void* _system_window_ptr = nullptr;
};
