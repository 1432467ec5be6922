// The host's parameter order and the DSP's internal order: two inverse
// permutations of 0..N-1 (to-host indexed by internal index, to-internal by
// host index). The plug-in object maps every host index it receives to the
// internal index and every index it reports to the host back. The order is a
// setting: the key "parameter_reorder_map" lists, in host order, the internal
// index and the name of each parameter ("0_Cutoff_Freq", ...). A map read from
// a file is taken entry by entry: malformed, out-of-range and repeated entries
// are ignored, and the free host indices are paired with the free internal
// indices in ascending order, so the maps always stay inverse permutations.
//
// The maps are sized once by init; later changes (load, set_maps) rewrite the
// entries in place, one atomic word each, so a host thread that converts an
// index meanwhile reads valid indices (of the old or the new order).
//
//   order.init(dsp);                            // the identity
//   order.load(section);                        // e.g. "1_B", "0_A"
//   dsp.use_param(order.to_internal(host_index));
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "basic/SettingClientInterface.h"

namespace mppi {

class DspInterface;

class ParamReorder : public basic::SettingClientInterface {
 public:
  static constexpr const char* KEY_NAME = "parameter_reorder_map";

  ParamReorder() = default;
  ParamReorder(const ParamReorder&) = delete;
  ParamReorder& operator=(const ParamReorder&) = delete;
  ~ParamReorder() override = default;

  // Adds "parameter_reorder_map" to the section: for each host index, the
  // internal index, '_' and the parameter's name, made a valid key name. 0.
  int save(basic::ConfKeyMulti& section) override;
  // Reads "parameter_reorder_map" when the section has it and it holds a list
  // (otherwise the order stays); 0. Throws std::bad_cast when the key is a
  // section rather than a value.
  int load(basic::ConfKeyMulti& section) override;

  // N = the DSP's parameter count; both maps become the identity. Not while
  // other threads convert indices.
  void init(DspInterface& dsp);
  // Indices outside 0..N-1 are answered unchanged.
  int to_internal(int host_index) const;
  int to_host(int internal_index) const;
  // A host-to-internal and an internal-to-host list, -1 (or a missing or
  // out-of-range entry) for unset. Consistent entries are kept, the host-to-
  // internal list first; the rest is completed.
  void set_maps(const std::vector<int>& to_internal_arr, const std::vector<int>& to_host_arr);
  int get_nbr_param() const { return _nbr_param; }

 private:
  using IndexArr = std::unique_ptr<std::atomic<int>[]>;

  // Pairs host index `host` with internal index `internal` in the work lists
  // when both are valid and free.
  bool pair(std::vector<int>& host_to_int, std::vector<int>& int_to_host, int host, int internal) const;
  // Completes the work lists and makes them the current maps.
  void complete_and_apply(std::vector<int>& host_to_int, std::vector<int>& int_to_host);

  DspInterface* _dsp_ptr = nullptr;
  int _nbr_param = 0;
  IndexArr _to_host_arr;      // N entries, by internal index
  IndexArr _to_internal_arr;  // N entries, by host index
};

}  // namespace mppi
