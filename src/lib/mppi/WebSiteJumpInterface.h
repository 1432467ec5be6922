// The maker's web pages as the setup menu opens them: the product builds the
// address of a page id, and the framework knows which action each page asks
// of the maker's jump page.
//
//   const char* url = jump.build_url(3);   // ".../jump.php?type=product&...&action=update"
//   sys::open_url(url);
#pragma once

#include <string>

namespace mppi {

// The maker and its web site: the about box names them, every page address
// starts with the site.
constexpr const char* kMakerName = "Tarvel";
constexpr const char* kMakerUrl = "https://www.tarvel.example";

class WebSiteJumpInterface {
 public:
  // The page ids of the setup menu's web entries.
  enum Page { kPageInfo = 2, kPageUpdates = 3, kPagePresets = 4, kPageDocumentation = 5 };

  virtual ~WebSiteJumpInterface() = default;
  // The address of the page; valid until the next call.
  virtual const char* build_url(int page_id) = 0;
  // The page's "action=..." part, empty for a page without one.
  virtual void get_action(std::string& action, int page_id);
};

// Each decimal digit of val as one hexadecimal digit: 160 gives 0x160.
int digits_to_hex(int val);

}  // namespace mppi
