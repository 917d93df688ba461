// SPDX-License-Identifier: MIT
// PNG files of the few-coloured pictures the build draws (the icons, the
// screenshots): a palette of their colours, as few bits a pixel as that
// allows, compressed.
#pragma once

#include <string>
#include <vector>

#include "platform/ScreenModel.h"

namespace vokar {

// `pixels` row by row from the top, at most 256 colours; false with a
// one-line reason otherwise or if the file cannot be written.
bool writeIndexedPng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                     std::string& error);

}  // namespace vokar
