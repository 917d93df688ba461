// Writes the program's icon as a PNG, drawn from the EGA font's glyphs, each
// pixel made SCALE x SCALE (the page's icons are larger than the desktop's):
//   vokar_icon OUT.png [SCALE]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/window/GlyphAtlas.h"
#include "frontends/window/Icon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks: the icon is small.
Bytes zlibStored(const Bytes& raw) {
  Bytes z{0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  return z;
}

// The icon has a handful of colours: a palette of them, packed as few bits a
// pixel as that allows, keeps the stored (uncompressed) image small.
struct Indexed {
  std::vector<vokar::Rgb> palette;
  int bits = 8;
};

Indexed paletteOf(const std::vector<vokar::Rgb>& px) {
  Indexed ix;
  for (const vokar::Rgb& c : px)
    if (std::find(ix.palette.begin(), ix.palette.end(), c) == ix.palette.end())
      ix.palette.push_back(c);
  const std::size_t n = ix.palette.size();
  ix.bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  return ix;
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc < 2 || argc > 3 || scale < 1 || scale > 16) {
    std::fprintf(stderr, "usage: %s OUT.png [SCALE 1-16]\n", argv[0]);
    return 2;
  }
  vokar::GlyphAtlas atlas;
  std::string error;
  if (!atlas.load(vokar::kEgaFontPath, error)) {
    std::fprintf(stderr, "vokar_icon: %s\n", error.c_str());
    return 1;
  }
  const std::vector<vokar::Rgb> px = vokar::drawIcon(atlas);
  const int n = vokar::kIconSize;
  const int out = n * scale;
  const Indexed ix = paletteOf(px);
  if (ix.palette.size() > 256) {
    std::fprintf(stderr, "vokar_icon: the icon has more than 256 colours\n");
    return 1;
  }
  const int perByte = 8 / ix.bits;
  const int rowBytes = (out + perByte - 1) / perByte;
  Bytes raw;
  for (int y = 0; y < out; ++y) {
    raw.push_back(0);  // no filter
    Bytes row(static_cast<std::size_t>(rowBytes), 0);
    for (int x = 0; x < out; ++x) {
      const vokar::Rgb c = px[(y / scale) * n + x / scale];
      const auto index = static_cast<unsigned>(std::find(ix.palette.begin(), ix.palette.end(), c) -
                                               ix.palette.begin());
      const int shift = 8 - ix.bits * (x % perByte + 1);
      row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(index << shift);
    }
    raw.insert(raw.end(), row.begin(), row.end());
  }
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32(ihdr, out);
  put32(ihdr, out);
  // Colour type 3: palette indices, no interlace.
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(ix.bits), 3, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  Bytes plte;
  for (const vokar::Rgb& c : ix.palette) plte.insert(plte.end(), {c.r, c.g, c.b});
  chunk(png, "PLTE", plte);
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", {});
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "vokar_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
