// The product description: one process-wide record, made before the host can
// call main and never changed afterwards. The plug-in's entry fills it with
// the product's facts (vendor, codes, unique identifier, settings root, name,
// version).
//
//   const mppi::PluginInfo& info = mppi::PluginInfo::use_instance();
//   int32_t id = info.get_unique_id();   // 'Qzvk'
#pragma once

#include <cstdint>
#include <string>

namespace mppi {

class PluginInfo {
 public:
  struct Desc {
    uint32_t manufacturer_code = 0;
    uint32_t manufacturer_code_2 = 0;
    std::string vendor;
    std::string vendor_info;
    int32_t unique_id = 0;
    std::string settings_root;
    std::string settings_suffix;
    std::string extra_name;
    std::string product_name;
    int32_t version_index = 0;
    int32_t version_code = 0;
    int32_t version_hundredths = 0;
    float version = 0.0f;
    bool flag_1 = false;
    bool flag_2 = false;
    bool flag_3 = false;
  };

  explicit PluginInfo(const Desc& desc) : _desc(desc) {}
  virtual ~PluginInfo() = default;

  // The product's description (defined with the plug-in's entry).
  static const PluginInfo& use_instance();

  uint32_t get_manufacturer_code() const { return _desc.manufacturer_code; }
  uint32_t get_manufacturer_code_2() const { return _desc.manufacturer_code_2; }
  const std::string& get_vendor() const { return _desc.vendor; }
  const std::string& get_vendor_info() const { return _desc.vendor_info; }
  int32_t get_unique_id() const { return _desc.unique_id; }
  const std::string& get_settings_root() const { return _desc.settings_root; }
  const std::string& get_settings_suffix() const { return _desc.settings_suffix; }
  const std::string& get_extra_name() const { return _desc.extra_name; }
  const std::string& get_product_name() const { return _desc.product_name; }
  int32_t get_version_index() const { return _desc.version_index; }
  int32_t get_version_code() const { return _desc.version_code; }
  int32_t get_version_hundredths() const { return _desc.version_hundredths; }
  float get_version() const { return _desc.version; }
  bool get_flag_1() const { return _desc.flag_1; }
  bool get_flag_2() const { return _desc.flag_2; }
  bool get_flag_3() const { return _desc.flag_3; }

  // A four-character code, first character in the most significant byte.
  static constexpr uint32_t make_code(const char (&txt)[5]) {
    return (uint32_t(uint8_t(txt[0])) << 24) | (uint32_t(uint8_t(txt[1])) << 16) | (uint32_t(uint8_t(txt[2])) << 8) |
           uint32_t(uint8_t(txt[3]));
  }

 private:
  Desc _desc;
};

}  // namespace mppi
