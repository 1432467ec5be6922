// The common base of the framework's VST-side parts that need the plug-in
// object (the host's MIDI input and output, the VST port component).
#pragma once

namespace mppi {

class Vst2Plugin;

class Vst2Component {
 public:
  virtual ~Vst2Component() = default;

  // Stores the plug-in object, then tells the component.
  void set_plugin(Vst2Plugin* plugin_ptr);
  Vst2Plugin* use_plugin() const { return _plugin_ptr; }

 protected:
  virtual void on_set_plugin(Vst2Plugin*) {}

 private:
  Vst2Plugin* _plugin_ptr = nullptr;
};

}  // namespace mppi
