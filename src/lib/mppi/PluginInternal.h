// DSP base that keeps the parameter list. The product creates its parameter
// objects in init and appends them with add_param; the list shares their
// ownership through counted pointers, so use_param(i) answers element i.
// release_params (the product's deinit) drops every reference.
//
//   mppi::CountedPtr<mppi::NormalizedParamInterface> p(new ParamReso);
//   p->init(1.0, 2);
//   p->set_notified(this);
//   add_param(p);
#pragma once

#include <string>
#include <vector>

#include "mppi/CountedPtr.h"
#include "mppi/DspInterface.h"
#include "mppi/TimeUnit.h"

namespace mppi {

// An object registered with add_hook; run_hooks runs each in order.
class HookInterface {
 public:
  virtual ~HookInterface() = default;
  virtual void run_hook() = 0;
};

class PluginInternal : public virtual DspInterface {
 public:
  using ParamPtr = CountedPtr<NormalizedParamInterface>;

  PluginInternal();
  ~PluginInternal() override;

  virtual void add_param(ParamPtr param_ptr);
  virtual void add_item(void* item_ptr);
  virtual void add_hook(HookInterface* hook_ptr);
  virtual int get_nbr_items() const;
  virtual const void* use_item(int index) const;
  virtual void* use_item(int index);
  virtual void add_kept(void* obj_ptr);
  virtual TimeUnit& use_time_unit();
  virtual void run_hooks();
  // "Tarvel/" followed by the DSP's "plugin_name".
  virtual std::string get_setting_path() const;

  // Value count = parameter count; value i = parameter i's normalised value.
  void store_param_values(ProgramSlot& prog) override;

  // Releases every parameter reference (deleting parameters held by nobody
  // else), empties the lists and sets the count to 0.
  void release_params();

  // The parameters added so far (the DSP answers get_nbr_param itself).
  int get_nbr_params_added() const { return _nbr_param; }
  NormalizedParamInterface& use_added_param(int index) { return *_param_arr[index]; }

 private:
  std::vector<ParamPtr> _param_arr;
  std::vector<void*> _item_arr;
  std::vector<HookInterface*> _hook_arr;
  std::vector<void*> _kept_arr;
  int _nbr_param = 0;
  TimeUnit _time_unit;
};

}  // namespace mppi
