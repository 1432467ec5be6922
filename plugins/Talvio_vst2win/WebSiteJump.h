// The addresses of Tarvel's web pages for this product: the maker's jump page
// with the product id, the version code and the page's action.
//
//   WebSiteJump jump;
//   jump.build_url(2);   // "https://www.tarvel.example/jump.php?type=product&productid=11&version=352"
#pragma once

#include <string>

#include "mppi/WebSiteJumpInterface.h"

class WebSiteJump : public mppi::WebSiteJumpInterface {
 public:
  static constexpr int kProductId = 11;
  static constexpr int kVersion = 160;  // 1.60

  const char* build_url(int page_id) override;

 private:
  std::string _url;
};
