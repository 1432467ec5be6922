// The host's parameter order and the DSP's internal order: two inverse
// permutations. The plug-in object maps every host index it receives to the
// internal index, and every index it reports to the host back.
#pragma once

#include <vector>

namespace mppi {

class DspInterface;

class ParamReorder {
 public:
  virtual ~ParamReorder() = default;

  // N = the DSP's parameter count; both maps become the identity.
  void init(DspInterface& dsp);
  // Indices outside 0..N-1 are answered unchanged.
  int to_internal(int host_index) const;
  int to_host(int internal_index) const;
  // Lists of N entries, -1 for unset; completed so that they stay inverse
  // permutations.
  void set_maps(const std::vector<int>& to_internal_arr, const std::vector<int>& to_host_arr);
  int get_nbr_param() const { return _nbr_param; }

 private:
  void complete(std::vector<int>& host_to_int, std::vector<int>& int_to_host) const;

  DspInterface* _dsp_ptr = nullptr;
  int _nbr_param = 0;
  std::vector<int> _to_host_arr;
  std::vector<int> _to_internal_arr;
};

}  // namespace mppi
