// SPDX-License-Identifier: MIT
#include "frontends/window/tools/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vokar {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the most significant byte first, the order PNG uses for its numbers: 640 becomes 00 00 02
// 80.
void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers the type and the data, so the two
// are joined in `body` first. `type` must have four characters.
void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

bool writeIndexedPng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                     std::string& error) {
  // Colours are numbered in the order they first appear. The pixel loop below looks its indices up
  // in this same list, and PLTE is written from it, so the order must not change in between.
  std::vector<Rgb> palette;
  for (const Rgb& c : pixels)
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  if (palette.size() > 256) {
    error = "more than 256 colours";
    return false;
  }
  const std::size_t n = palette.size();
  // The smallest depth PNG allows for the palette: 5 colours take 4 bits, since there is no depth
  // of 3.
  const int bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  const int perByte = 8 / bits;
  // Rounded up, so that a row ends on a whole byte: 10 pixels at 2 bits, four to a byte, take 3
  // bytes.
  const int rowBytes = (width + perByte - 1) / perByte;
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(rowBytes + 1) * static_cast<std::size_t>(height));
  auto pixel = pixels.begin();
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    Bytes row(static_cast<std::size_t>(rowBytes), 0);
    for (int x = 0; x < width; ++x) {
      const Rgb c = *pixel++;
      const auto index =
          static_cast<unsigned>(std::find(palette.begin(), palette.end(), c) - palette.begin());
      // The leftmost pixel sits in the highest bits. At 2 bits, x = 0 is shifted by 6 and x = 3 by
      // 0.
      const int shift = 8 - bits * (x % perByte + 1);
      row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(index << shift);
    }
    raw.insert(raw.end(), row.begin(), row.end());
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    error = "cannot compress the picture";
    return false;
  }
  // compress2 has replaced the upper bound in `packedSize` by the real length; without the cut,
  // IDAT would carry the unused tail.
  packed.resize(packedSize);

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  // Colour type 3: palette indices, no interlace.
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bits), 3, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  Bytes plte;
  for (const Rgb& c : palette) plte.insert(plte.end(), {c.r, c.g, c.b});
  chunk(png, "PLTE", plte);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Buffered bytes may fail to reach the disk as late as the close, so a failed close counts as a
  // failed write.
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!f || !written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace vokar
