/*
 * Builds a product jump-page address into a member string, so the returned pointer stays valid
 * until the next build_url call on this object.
 */
#include "WebSiteJump.h"

#include <cstdio>

const char* WebSiteJump::build_url(int page_id) {
  _url = mppi::kMakerUrl;
  _url += "/jump.php?type=product&";
  char ids[64];
  std::snprintf(ids, sizeof(ids), "productid=%ld&version=%d", long(kProductId), mppi::digits_to_hex(kVersion));
  _url += ids;
  std::string action;
  get_action(action, page_id);
  if (!action.empty()) {
    _url += "&";
    _url += action;
  }
  return _url.c_str();
}
