#include "mppi/ParamReorder.h"

#include "mppi/DspInterface.h"

namespace mppi {

void ParamReorder::init(DspInterface& dsp) {
  _dsp_ptr = &dsp;
  _nbr_param = dsp.get_nbr_param();
  if (_nbr_param < 0) _nbr_param = 0;
  _to_host_arr.resize(static_cast<size_t>(_nbr_param));
  _to_internal_arr.resize(static_cast<size_t>(_nbr_param));
  for (int index = 0; index < _nbr_param; ++index) {
    _to_host_arr[index] = index;
    _to_internal_arr[index] = index;
  }
}

int ParamReorder::to_internal(int host_index) const {
  return (host_index >= 0 && host_index < _nbr_param) ? _to_internal_arr[host_index] : host_index;
}

int ParamReorder::to_host(int internal_index) const {
  return (internal_index >= 0 && internal_index < _nbr_param) ? _to_host_arr[internal_index] : internal_index;
}

void ParamReorder::set_maps(const std::vector<int>& to_internal_arr, const std::vector<int>& to_host_arr) {
  std::vector<int> host_to_int(static_cast<size_t>(_nbr_param), -1);
  std::vector<int> int_to_host(static_cast<size_t>(_nbr_param), -1);
  // Only consistent pairs are kept; the completion fills the rest.
  for (int host = 0; host < _nbr_param && host < int(to_internal_arr.size()); ++host) {
    const int internal = to_internal_arr[host];
    if (internal >= 0 && internal < _nbr_param && int_to_host[internal] < 0 &&
        (internal >= int(to_host_arr.size()) || to_host_arr[internal] < 0 || to_host_arr[internal] == host)) {
      host_to_int[host] = internal;
      int_to_host[internal] = host;
    }
  }
  complete(host_to_int, int_to_host);
  _to_internal_arr.swap(host_to_int);
  _to_host_arr.swap(int_to_host);
}

void ParamReorder::complete(std::vector<int>& host_to_int, std::vector<int>& int_to_host) const {
  for (int index = 0; index < _nbr_param; ++index) {
    if (host_to_int[index] < 0 && int_to_host[index] < 0) {
      host_to_int[index] = index;
      int_to_host[index] = index;
    }
  }
  int cursor = 0;
  for (int host = 0; host < _nbr_param; ++host) {
    if (host_to_int[host] >= 0) continue;
    while (int_to_host[cursor] >= 0) ++cursor;
    host_to_int[host] = cursor;
    int_to_host[cursor] = host;
    ++cursor;
  }
}

}  // namespace mppi
