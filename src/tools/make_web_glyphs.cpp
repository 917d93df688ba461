// SPDX-License-Identifier: MIT
// Writes the page's glyph table as C++ source, rasterized from the EGA font by
// the window's own glyph loader, so both draw the very same pixels:
//   vokar_web_glyphs OUT.cpp
#include <cstdio>
#include <string>

#include "frontends/common/BuildInfo.h"
#include "frontends/window/GlyphAtlas.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vokar_web_glyphs OUT.cpp\n");
    return 2;
  }
  vokar::GlyphAtlas atlas;
  std::string error;
  if (!atlas.load(vokar::kEgaFontPath, error)) {
    std::fprintf(stderr, "vokar_web_glyphs: %s\n", error.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "vokar_web_glyphs: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated from %s by vokar_web_glyphs: do not edit.\n"
               "// The glyphs are those of the fonts-pc package's EGA font, by VileR,\n"
               "// under CC-BY-SA-4.0 (see data/package/copyright).\n"
               "#include \"frontends/web/WebGlyphs.h\"\n\n"
               "namespace vokar {\n\nconst GlyphTable kWebGlyphs{{\n",
               vokar::kEgaFontPath);
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "    {{");
    const auto& g = atlas.glyph(static_cast<std::uint8_t>(code));
    for (int y = 0; y < vokar::kGlyphHeight; ++y)
      std::fprintf(out, "%s0x%02x", y ? ", " : "", static_cast<unsigned>(g[y]));
    std::fprintf(out, "}},  // %d\n", code);
  }
  std::fprintf(out, "}};\n\n}  // namespace vokar\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
