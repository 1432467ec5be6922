#include "mppi/ParamReorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "mppi/DspInterface.h"

namespace mppi {

namespace {

constexpr int NAME_BUF_LEN = 256;

// The decimal number at the start of the text (leading white space and a sign
// allowed), or false when the text does not start with one.
bool read_leading_int(const std::string& text, long& val) {
  const char* start_ptr = text.c_str();
  char* end_ptr = nullptr;
  errno = 0;
  val = std::strtol(start_ptr, &end_ptr, 10);
  return end_ptr != start_ptr && errno != ERANGE;
}

}  // namespace

void ParamReorder::init(DspInterface& dsp) {
  _dsp_ptr = &dsp;
  _nbr_param = dsp.get_nbr_param();
  if (_nbr_param < 0) _nbr_param = 0;
  _to_host_arr = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(_nbr_param));
  _to_internal_arr = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(_nbr_param));
  for (int index = 0; index < _nbr_param; ++index) {
    _to_host_arr[index].store(index, std::memory_order_relaxed);
    _to_internal_arr[index].store(index, std::memory_order_relaxed);
  }
}

int ParamReorder::to_internal(int host_index) const {
  if (host_index < 0 || host_index >= _nbr_param) return host_index;
  return _to_internal_arr[host_index].load(std::memory_order_relaxed);
}

int ParamReorder::to_host(int internal_index) const {
  if (internal_index < 0 || internal_index >= _nbr_param) return internal_index;
  return _to_host_arr[internal_index].load(std::memory_order_relaxed);
}

int ParamReorder::save(basic::ConfKeyMulti& section) {
  basic::ConfKeyContentMulti list;
  for (int host = 0; host < _nbr_param; ++host) {
    const int internal = to_internal(host);
    char buf[NAME_BUF_LEN] = {};
    int len = std::snprintf(buf, sizeof(buf), "%d_", internal);
    if (len < 0 || len >= NAME_BUF_LEN) len = 0;
    if (_dsp_ptr) _dsp_ptr->use_param(internal).get_name(buf + len, NAME_BUF_LEN - len);
    buf[NAME_BUF_LEN - 1] = '\0';
    list.push_back(basic::ConfKeyContentString(basic::ConfKeyInterface::make_valid_name(buf)));
  }
  section.set_key(basic::ConfKeyData(KEY_NAME, list));
  return 0;
}

int ParamReorder::load(basic::ConfKeyMulti& section) {
  const int key_index = section.find_index(KEY_NAME, 0);
  if (key_index < 0) return 0;
  // A section of that name is no order: the cast throws std::bad_cast.
  const auto& key = dynamic_cast<const basic::ConfKeyData&>(section.use_key_at(key_index));
  const auto* list_ptr = dynamic_cast<const basic::ConfKeyContentMulti*>(&key.use_content());
  if (!list_ptr) return 0;

  std::vector<int> host_to_int(static_cast<size_t>(_nbr_param), -1);
  std::vector<int> int_to_host(static_cast<size_t>(_nbr_param), -1);
  for (int pos = 0; pos < list_ptr->get_size() && pos < _nbr_param; ++pos) {
    const auto* text_ptr = dynamic_cast<const basic::ConfKeyContentString*>(&list_ptr->use_content(pos));
    long internal = -1;
    // The text after the number is not compared with the parameter's name.
    if (text_ptr && read_leading_int(text_ptr->use_string(), internal) && internal >= 0 && internal < _nbr_param) {
      pair(host_to_int, int_to_host, pos, static_cast<int>(internal));
    }
  }
  complete_and_apply(host_to_int, int_to_host);
  return 0;
}

void ParamReorder::set_maps(const std::vector<int>& to_internal_arr, const std::vector<int>& to_host_arr) {
  std::vector<int> host_to_int(static_cast<size_t>(_nbr_param), -1);
  std::vector<int> int_to_host(static_cast<size_t>(_nbr_param), -1);
  for (int host = 0; host < _nbr_param && host < static_cast<int>(to_internal_arr.size()); ++host) {
    pair(host_to_int, int_to_host, host, to_internal_arr[host]);
  }
  for (int internal = 0; internal < _nbr_param && internal < static_cast<int>(to_host_arr.size()); ++internal) {
    pair(host_to_int, int_to_host, to_host_arr[internal], internal);
  }
  complete_and_apply(host_to_int, int_to_host);
}

bool ParamReorder::pair(std::vector<int>& host_to_int, std::vector<int>& int_to_host, int host, int internal) const {
  if (host < 0 || host >= _nbr_param || internal < 0 || internal >= _nbr_param) return false;
  if (host_to_int[host] >= 0 || int_to_host[internal] >= 0) return false;
  host_to_int[host] = internal;
  int_to_host[internal] = host;
  return true;
}

void ParamReorder::complete_and_apply(std::vector<int>& host_to_int, std::vector<int>& int_to_host) {
  // Where neither side of an index is taken, the index keeps its place.
  for (int index = 0; index < _nbr_param; ++index) {
    if (host_to_int[index] < 0 && int_to_host[index] < 0) {
      host_to_int[index] = index;
      int_to_host[index] = index;
    }
  }
  // The remaining free host indices take the free internal indices in
  // ascending order. Pairs are made one to one, so both sides have as many
  // free entries and the cursor stays inside the list.
  int cursor = 0;
  for (int host = 0; host < _nbr_param; ++host) {
    if (host_to_int[host] >= 0) continue;
    while (cursor < _nbr_param && int_to_host[cursor] >= 0) ++cursor;
    if (cursor >= _nbr_param) break;
    host_to_int[host] = cursor;
    int_to_host[cursor] = host;
    ++cursor;
  }
  for (int index = 0; index < _nbr_param; ++index) {
    _to_internal_arr[index].store(host_to_int[index], std::memory_order_relaxed);
    _to_host_arr[index].store(int_to_host[index], std::memory_order_relaxed);
  }
}

}  // namespace mppi
