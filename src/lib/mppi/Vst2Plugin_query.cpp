// The host's questions: parameter texts and properties, pins, product facts,
// capabilities and vendor extensions.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "basic/fnc.h"
#include "mppi/Vst2Plugin.h"
#include "nuv/txt/out/PrintNa.h"

namespace mppi {

namespace {

// Returned by vendor_specific when it handled the request; 0 tells the host it did not.
constexpr VstIntPtr VENDOR_ANSWER = 0xBEEF;
// Parameter names, units and display texts: hosts give room for 23
// characters and the terminator, more than the interface's minimum of 8.
constexpr int PARAM_TEXT_LEN = 24;
// The text of the vendor text-to-value extension: the host's buffer holds 256 bytes.
constexpr int VENDOR_TEXT_LEN = 256;

void copy_text(char* dst_ptr, const char* src_ptr, int max_len) { copy_name_bounded(dst_ptr, src_ptr, max_len); }

// Floor and round half up, whatever the caller's rounding mode (not every
// query runs under the floating-point guard).
int floor_int(double x) { return static_cast<int>(std::floor(x)); }
int round_int(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

// The index is in the host's order and is mapped to the internal one. An index out of range leaves
// the host's buffer as it was. Exceptions are swallowed here and in the other entries so that none
// reaches the host.
void Vst2Plugin::getParameterLabel(VstInt32 index, char* text_ptr) {
  try {
    if (!is_param_index(index)) return;
    char buf[PARAM_TEXT_LEN] = {};
    _dsp_ptr->use_param(_param_reorder.to_internal(index)).get_unit(buf, PARAM_TEXT_LEN);
    copy_text(text_ptr, buf, PARAM_TEXT_LEN);
  } catch (...) {
  }
}

void Vst2Plugin::getParameterDisplay(VstInt32 index, char* text_ptr) { parameter_display(index, text_ptr); }

// This is split from getParameterDisplay so that the Windows subclass can call it under its
// floating-point guard. The text shows the parameter's current natural value.
void Vst2Plugin::parameter_display(VstInt32 index, char* text_ptr) {
  try {
    if (!is_param_index(index)) return;
    NormalizedParamInterface& param = _dsp_ptr->use_param(_param_reorder.to_internal(index));
    char buf[PARAM_TEXT_LEN] = {};
    param.conv_nat_to_str(param.get_nat_val(), buf, PARAM_TEXT_LEN);
    copy_text(text_ptr, buf, PARAM_TEXT_LEN);
  } catch (...) {
  }
}

void Vst2Plugin::getParameterName(VstInt32 index, char* text_ptr) {
  try {
    if (!is_param_index(index)) return;
    char buf[PARAM_TEXT_LEN] = {};
    _dsp_ptr->use_param(_param_reorder.to_internal(index)).get_name(buf, PARAM_TEXT_LEN);
    copy_text(text_ptr, buf, PARAM_TEXT_LEN);
  } catch (...) {
  }
}

// The parameter is automatable only when its level does not exceed the plug-in's automation level
// limit.
bool Vst2Plugin::canParameterBeAutomated(VstInt32 index) {
  try {
    if (!is_param_index(index)) return true;
    return _dsp_ptr->use_param(_param_reorder.to_internal(index)).get_level() <= _automation_level_limit;
  } catch (...) {
    return false;
  }
}

// The text is parsed as a natural value and goes in through setParameter, so the finite check and
// the priority claim still apply. The result tells only whether the text parsed, not whether the
// value was taken.
bool Vst2Plugin::string2parameter(VstInt32 index, char* text_ptr) {
  try {
    if (!text_ptr) return true;
    if (!is_param_index(index)) return false;
    NormalizedParamInterface& param = _dsp_ptr->use_param(_param_reorder.to_internal(index));
    bool ok_flag = false;
    const double nat = param.conv_str_to_nat(text_ptr, &ok_flag);
    if (ok_flag) setParameter(index, param.conv_nat_to_nrm(nat));
    return ok_flag;
  } catch (...) {
    return false;
  }
}

bool Vst2Plugin::getParameterProperties(VstInt32 index, VstParameterProperties* prop_ptr) {
  try {
    if (!is_param_index(index)) return false;
    NormalizedParamInterface& param = _dsp_ptr->use_param(_param_reorder.to_internal(index));
    // Every field the code does not set is zeroed first, so no leftovers from the host's structure
    // reach it.
    prop_ptr->stepFloat = prop_ptr->smallStepFloat = prop_ptr->largeStepFloat = 0.0f;
    prop_ptr->flags = 0;
    prop_ptr->minInteger = prop_ptr->maxInteger = prop_ptr->stepInteger = prop_ptr->largeStepInteger = 0;
    std::memset(prop_ptr->future, 0, sizeof prop_ptr->future);
    char label[kVstMaxLabelLen] = {};
    param.get_name(label, kVstMaxLabelLen);
    copy_text(prop_ptr->label, label, kVstMaxLabelLen);
    copy_text(prop_ptr->shortLabel, prop_ptr->label, kVstMaxShortLabelLen);
    // For a parameter of type 1, both ends of the range are rounded and ordered, so a falling
    // range works too. For example, ends 0 and 1 differ by 1, which makes a switch. Ends 12 and
    // -12 give min -12 and max 12.
    if (param.get_type() == 1) {
      const int a = round_int(param.conv_nrm_to_nat(0.0f));
      const int b = round_int(param.conv_nrm_to_nat(1.0f));
      const int lo = std::min(a, b);
      const int hi = std::max(a, b);
      if (hi - lo == 1) {
        prop_ptr->flags |= kVstParameterIsSwitch;
      } else {
        prop_ptr->minInteger = lo;
        prop_ptr->maxInteger = hi;
        prop_ptr->flags |= kVstParameterUsesIntegerMinMax;
      }
    } else {
      // Parameters of any other type are marked as able to ramp.
      prop_ptr->flags |= kVstParameterCanRamp;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Walks each bus's pair of pin numbers, looking at no more than the bus's first two channels, for
// the pin the host asked about. A match takes that channel's name and is flagged stereo when the
// bus has exactly two channels. With no match, false is returned and the structure is left
// untouched.
bool Vst2Plugin::fill_pin(const PinTable& pin_table, bool input_flag, VstInt32 index, VstPinProperties* prop_ptr) {
  for (size_t bus = 0; bus < pin_table.size(); ++bus) {
    const BusInfo& info = input_flag ? _dsp_ptr->use_in_bus(int(bus)) : _dsp_ptr->use_out_bus(int(bus));
    const int32_t pins[2] = {pin_table[bus].first, pin_table[bus].second};
    for (int chn = 0; chn < 2 && chn < info.get_nbr_chn(); ++chn) {
      if (pins[chn] != index) continue;
      copy_text(prop_ptr->label, info.use_chn_name(chn).c_str(), kVstMaxLabelLen - 1);
      prop_ptr->flags = kVstPinIsActive | (info.get_nbr_chn() == 2 ? kVstPinIsStereo : 0);
      return true;
    }
  }
  return false;
}

bool Vst2Plugin::getInputProperties(VstInt32 index, VstPinProperties* prop_ptr) {
  try {
    return fill_pin(_in_pin_arr, true, index, prop_ptr);
  } catch (...) {
    return false;
  }
}

bool Vst2Plugin::getOutputProperties(VstInt32 index, VstPinProperties* prop_ptr) {
  try {
    return fill_pin(_out_pin_arr, false, index, prop_ptr);
  } catch (...) {
    return false;
  }
}

bool Vst2Plugin::getEffectName(char* text_ptr) {
  try {
    // The display name is preferred; when it is empty, the plain plug-in name serves.
    std::string name = _dsp_ptr->get_info_str("plugin_name_display");
    if (name.empty()) name = _dsp_ptr->get_info_str("plugin_name");
    copy_text(text_ptr, name.c_str(), kVstMaxEffectNameLen - 1);
    return true;
  } catch (...) {
    return false;
  }
}

bool Vst2Plugin::getVendorString(char* text_ptr) {
  copy_text(text_ptr, "Tarvel", kVstMaxVendorStrLen);
  return true;
}

bool Vst2Plugin::getProductString(char* text_ptr) {
  try {
    char buf[512];
    // The version is printed with two decimals, so a version of 1.5 gives "1.50" after the
    // manufacturer and the name.
    std::snprintf(buf, sizeof buf, "%s %s %.2lf", _dsp_ptr->get_info_str("manufacturer").c_str(),
                  _dsp_ptr->get_info_str("plugin_name").c_str(), _dsp_ptr->get_info_num("plugin_version"));
    copy_text(text_ptr, buf, kVstMaxProductStrLen);
    return true;
  } catch (...) {
    return false;
  }
}

// Major, tenths and hundredths are packed as major*256 + minor*16 + revision. For 1.23: major 1,
// tenth 2.2999..., minor 2, and floor(2.999... + 0.5) gives 3, so the result is 256 + 32 + 3 =
// 291. The +0.5 absorbs the binary error in the version.
VstInt32 Vst2Plugin::getVendorVersion() {
  try {
    const double version = _dsp_ptr->get_info_num("plugin_version");
    const int major = floor_int(version);
    const double tenth = 10.0 * (version - major);
    const int minor = floor_int(tenth);
    const int revision = floor_int(10.0 * (tenth - minor) + 0.5);
    return major * 256 + minor * 16 + revision;
  } catch (...) {
    return 0;
  }
}

VstIntPtr Vst2Plugin::vendorSpecific(VstInt32 arg_1, VstIntPtr arg_2, void* ptr, float opt) {
  return vendor_specific(arg_1, arg_2, ptr, opt);
}

VstIntPtr Vst2Plugin::vendor_specific(VstInt32 arg_1, VstIntPtr arg_2, void* ptr, float opt) {
  try {
    // arg_2 carries the host's parameter index and must fit in 32 bits before it is narrowed. A
    // null buffer, a negative index or an index out of range gets 0.
    if (!ptr || arg_2 < 0 || arg_2 > 0x7FFFFFFF || !is_param_index(static_cast<VstInt32>(arg_2))) return 0;
    NormalizedParamInterface& param = _dsp_ptr->use_param(_param_reorder.to_internal(static_cast<int>(arg_2)));
    auto* text_ptr = static_cast<char*>(ptr);
    if (arg_1 == effGetParamDisplay) {
      char buf[PARAM_TEXT_LEN] = {};
      // The text is for the normalized value opt, not for the parameter's current value.
      param.conv_nat_to_str(param.conv_nrm_to_nat(opt), buf, PARAM_TEXT_LEN);
      copy_text(text_ptr, buf, PARAM_TEXT_LEN);
      return VENDOR_ANSWER;
    }
    if (arg_1 == effString2Parameter) {
      bool ok_flag = false;
      const double nat = param.conv_str_to_nat(text_ptr, &ok_flag);
      // A failed parse answers 0. The one exception is an empty text for index 0, which still gets
      // the handled answer.
      if (!ok_flag) return (arg_2 == 0 && text_ptr[0] == '\0') ? VENDOR_ANSWER : 0;
      char buf[VENDOR_TEXT_LEN] = {};
      nuv::txt::out::PrintNa print(buf, VENDOR_TEXT_LEN - 1);
      // Seven decimals, trailing zeros kept: 0.5 becomes 0.5000000.
      print.print("%1fp7v%").arg(double(param.conv_nat_to_nrm(nat)));
      copy_text(text_ptr, buf, VENDOR_TEXT_LEN);
      return VENDOR_ANSWER;
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

// Capability names are compared exactly, case included. Any name not listed gets 0.
VstInt32 Vst2Plugin::canDo(char* text_ptr) {
  if (!text_ptr) return 0;
  const auto is = [text_ptr](const char* txt_ptr) { return std::strcmp(text_ptr, txt_ptr) == 0; };
  if (is(vst2_can_do::kSendVstMidiEvent) || is(vst2_can_do::kSendVstEvents) || is(vst2_can_do::kReceiveVstMidiEvent) ||
      is(vst2_can_do::kReceiveVstEvents)) {
    // The MIDI capabilities answer yes only when a MIDI manager exists; otherwise they get -1, an
    // explicit no.
    return _midi_mgr_ptr ? 1 : -1;
  }
  if (is(vst2_can_do::kReceiveVstTimeInfo)) return 1;
  // Either extension name gets a fixed nonzero answer.
  if (is("hasCockosExtensions") || is("hasKelvraExtensions")) return static_cast<VstInt32>(0xBEEF0000u);
  return 0;
}

VstPlugCategory Vst2Plugin::getPlugCategory() {
  try {
    // The category is compared in lower case. An empty category, "effect" and "hybrid" all count
    // as an effect, and any unknown word maps to the unknown category.
    const std::string category = basic::to_lower_copy(_dsp_ptr->get_info_str("plugin_category"));
    if (category.empty() || category == "effect" || category == "hybrid") return kPlugCategEffect;
    if (category == "instrument") return kPlugCategSynth;
    if (category == "analyser") return kPlugCategAnalysis;
    return kPlugCategUnknown;
  } catch (...) {
    return kPlugCategUnknown;
  }
}

}  // namespace mppi
