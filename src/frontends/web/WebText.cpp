/*
 * Appends every cell of a row, then cuts the row back to the end of its last visible character, so
 * blanks inside a row stay and keep the columns aligned.
 */
#include "frontends/web/WebText.h"

#include "frontends/common/Cp437.h"

namespace vokar {

std::string screenText(const ScreenModel& model) {
  std::string out;
  if (!model.gameMode) return out;
  const Rgb back = rgbOf64(model.palette[0] & 63);
  for (int row = 0; row < kRows; ++row) {
    if (row > 0) out += '\n';
    const std::size_t start = out.size();
    std::size_t end = start;  // just past the row's last character that shows
    for (const Cell& cell : model.cells[static_cast<std::size_t>(row)]) {
      // Colours are compared, not palette indices, since two entries can hold the same one.
      const bool shows = rgbOf64(model.palette[cell.fg & 15] & 63) != back;
      const std::uint8_t code = shows ? cell.code : ' ';
      appendGlyphUtf8(out, code);
      if (code != ' ' && code != 0 && code != 255) end = out.size();
    }
    out.resize(end);
  }
  return out;
}

}  // namespace vokar
