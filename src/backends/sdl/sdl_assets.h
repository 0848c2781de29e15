#pragma once
// Asset reads through SDL_RWops: plain files on the desktop, the package's assets on Android.

#include <memory>

#include "platform/assets.h"

namespace hh {

std::unique_ptr<AssetReader> makeSdlAssetReader();

}  // namespace hh
