#pragma once

#include <string>
#include <vector>

namespace mppi {

// One audio bus of a DSP: its name and the names of its channels. The plug-in
// object numbers the host's pins from the channel counts and names them from
// the channel names.
class BusInfo {
 public:
  BusInfo();  // one channel without a name
  explicit BusInfo(int nbr_chn);

  int get_nbr_chn() const { return static_cast<int>(_chn_name_arr.size()); }
  const std::string& use_chn_name(int chn) const { return _chn_name_arr[chn]; }
  const std::string& use_name() const { return _name; }
  void set_name(const std::string& name) { _name = name; }
  void set_chn_name(int chn, const std::string& name) { _chn_name_arr[chn] = name; }

 private:
  std::string _name;
  std::vector<std::string> _chn_name_arr;
};

}  // namespace mppi
