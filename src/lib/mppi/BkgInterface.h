#pragma once

namespace mppi {

class DspInterface;

// A task run by the plug-in's background thread every 50 ms.
class BkgInterface {
 public:
  virtual ~BkgInterface() = default;

  virtual void process() = 0;
  virtual DspInterface* get_dsp() const { return _dsp_ptr; }
  virtual void set_dsp(DspInterface* dsp_ptr) { _dsp_ptr = dsp_ptr; }

 private:
  DspInterface* _dsp_ptr = nullptr;
};

}  // namespace mppi
