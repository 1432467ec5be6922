/*
 * Sizes the channel-name list, where a count of zero or below gives a bus with no channels.
 */
#include "mppi/BusInfo.h"

namespace mppi {

BusInfo::BusInfo() : _chn_name_arr(1) {}

BusInfo::BusInfo(int nbr_chn) : _chn_name_arr(nbr_chn > 0 ? static_cast<size_t>(nbr_chn) : 0) {}

}  // namespace mppi
