// What the command line sets for the window and terminal frontends.
#pragma once

#include <string>

#include "frontends/common/Volume.h"

namespace vokar {

struct FrontendOptions {
  int volume = kDefaultVolume;  // 0-100
  bool mute = false;
  std::string printerPath;  // empty: no printer attached
  bool fullscreen = false;
};

}  // namespace vokar
