/*
 * Screens and records the game's requests to open links.
 */
#include "backends/headless/headless_app.h"

#include "platform/log.h"

namespace hh {

bool HeadlessAppServices::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    // A refused address is logged but never reaches `opened_`.
    Log::error("openUrl: refusing a non-web address");
    return false;
  }
  opened_.emplace_back(url);
  return true;
}

}  // namespace hh
