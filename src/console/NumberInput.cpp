// SPDX-License-Identifier: MIT
#include "console/NumberInput.h"

#include <array>
#include <cstring>
#include <utility>

#include "console/Errors.h"
#include "console/NumberParser.h"

namespace vokar {

namespace {

// Prompts for a number, edits the typed line in place on the text screen, and asks again until the
// line parses. editLine turns each key into an action on line_, length_ and pos_; redraw and
// showCursor then map line positions to cells through cellOf. The anchor rows must follow the
// text, so a scroll in mid-edit goes through scrollTextArea, which moves them too. Rows 1 to 24
// scroll; row 25 does not.
constexpr int kTextRows = 24;

bool isLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isWordChar(std::uint8_t c) {
  return isLetter(c) || (c >= '0' && c <= '9');
}

}  // namespace

NumberInput::NumberInput(const Console& console)
    : machine_(console.machine), traps_(console.traps), screen_(console.screen) {}

NumberInput::Action NumberInput::actionOfCode(std::uint8_t ch) {
  // The control characters the line acts on; every other code is typed.
  static constexpr auto kControls = std::to_array<std::pair<std::uint8_t, Action>>({
      {2, Action::WordLeft},
      {3, Action::Brk},
      {5, Action::DeleteToEnd},
      {6, Action::WordRight},
      {7, Action::Beep},
      {8, Action::Backspace},
      {9, Action::Tab},
      {10, Action::LineFeed},
      {11, Action::Home},
      {12, Action::Beep},
      {13, Action::Enter},
      {14, Action::End},
      {18, Action::Insert},
      {20, Action::KeyLabels},
      {21, Action::ClearLine},
      {27, Action::ClearLine},
      {28, Action::Right},
      {29, Action::Left},
  });
  for (const auto& [code, action] : kControls)
    if (code == ch) return action;
  return Action::Type;
}

// ch is set whenever the key carries a character, so it is valid for Type; for keys handled by
// name it keeps the caller's value.
NumberInput::Action NumberInput::actionOf(const KeyEvent& e, std::uint8_t& ch) {
  const bool ctrl = (e.mods & kModCtrl) != 0;
  switch (e.key) {
    case Key::Char: {
      if ((e.mods & kModAlt) != 0 && isLetter(e.base)) return Action::Beep;
      std::uint8_t c = e.ch;
      // Backends that give no character for Ctrl with punctuation; Ctrl with
      // a letter or Space that came without its character types nothing.
      if (c == 0 && ctrl) {
        const std::uint8_t code = ctrlCharOf(e.base);
        if (code >= 27 && code <= 31) c = code;
      }
      if (c == 0) return Action::None;
      ch = c;
      return actionOfCode(c);
    }
    case Key::Enter:
      return e.ch == 10 ? Action::LineFeed : Action::Enter;
    case Key::Esc:
      return Action::ClearLine;
    case Key::Backspace:
      return Action::Backspace;
    case Key::Tab:
      return (e.mods & kModShift) != 0 ? Action::Beep : Action::Tab;
    case Key::Ins:
      return Action::Insert;
    case Key::Del:
      return Action::Del;
    case Key::Home:
      return ctrl ? Action::Beep : Action::Home;
    case Key::End:
      return ctrl ? Action::DeleteToEnd : Action::End;
    // Ctrl or Alt with these makes keys of their own, of which only Ctrl+PgDn
    // beeps; the others mean nothing to the input.
    case Key::PgDn:
      return (e.mods & kModAlt) != 0 ? Action::None : Action::Beep;
    case Key::PgUp:
    case Key::Up:
    case Key::Down:
      return (e.mods & (kModCtrl | kModAlt)) != 0 ? Action::None : Action::Beep;
    case Key::Left:
      return ctrl ? Action::WordLeft : Action::Left;
    case Key::Right:
      return ctrl ? Action::WordRight : Action::Right;
    case Key::Break:
      return Action::Brk;
    default:
      if (functionKeyNumber(e.key) != 0)
        return (e.mods & (kModShift | kModCtrl | kModAlt)) != 0 ? Action::Beep : Action::None;
      return Action::None;
  }
}

void NumberInput::writePlain(std::string_view text) {
  for (char c : text) screen_.writeChar(static_cast<std::uint8_t>(c));
}

float NumberInput::readNumber(std::string_view prompt) {
  for (;;) {
    writePlain(prompt);
    writePlain("? ");
    // A prompt that ends in column 80 leaves the column at 81. The newline is taken now so that
    // the line is anchored at column 1 of the row it really starts on.
    if (screen_.col() > kCols) screen_.newLine();
    editLine();

    screen_.hideInputCursor();
    echoLineToPrinter();
    // At the end of a line that fills column 80 the cursor must stay in the line-full state;
    // cellOf would give the next row, and the newline below would then skip a row.
    if (pos_ == length_) {
      cursorAfterLine(length_);
    } else {
      int row, col;
      cellOf(pos_, row, col);
      screen_.setCursor(row, col);
    }
    screen_.newLine();

    // Only the first length_ bytes count, since line_ keeps older bytes past them. An empty line
    // parses as 0 and is accepted.
    const ParseResult r = parseNumber(std::string_view(reinterpret_cast<const char*>(line_.data()),
                                                       static_cast<std::size_t>(length_)));
    if (r.ok) return r.value;
    screen_.newLine();
    if (r.error != nullptr) {
      writePlain(r.error);
      screen_.newLine();
    }
    writePlain(kRedoFromStart);
    screen_.newLine();
  }
}

void NumberInput::editLine() {
  length_ = 0;
  pos_ = 0;
  insert_ = false;
  firstRow_ = screen_.row();
  // A line begun on row 24 has its second row on 25 until makeVisible scrolls it to 24. One begun
  // on row 25 stays there and goes on in the scrolling rows.
  nextRow_ = firstRow_ <= kTextRows ? firstRow_ + 1 : kRows;
  anchorCol_ = screen_.col();
  showCursor();
  for (;;) {
    const KeyEvent e = traps_.waitBufferedKey();
    std::uint8_t ch = 0;
    switch (actionOf(e, ch)) {
      case Action::None:
        break;
      case Action::Type:
        typeChar(ch);
        break;
      case Action::Enter:
        insert_ = false;
        return;
      case Action::Backspace:
        if (pos_ > 0) {
          --pos_;
          erase(pos_);
        } else if (length_ > 0) {
          erase(0);
        }
        break;
      case Action::Del:
        if (pos_ < length_) erase(pos_);
        break;
      case Action::Left:
        insert_ = false;
        if (pos_ > 0) --pos_;
        break;
      case Action::Right:
        insert_ = false;
        if (pos_ < length_) {
          ++pos_;
        } else {
          typeChar(' ');
        }
        break;
      case Action::WordLeft:
        // Skips the gap to the left, then the word: in "12 34" from position 5 it stops at 3, then
        // at 0.
        insert_ = false;
        while (pos_ > 0 && !isWordChar(line_[pos_ - 1])) --pos_;
        while (pos_ > 0 && isWordChar(line_[pos_ - 1])) --pos_;
        break;
      case Action::WordRight:
        insert_ = false;
        while (pos_ < length_ && isWordChar(line_[pos_])) ++pos_;
        while (pos_ < length_ && !isWordChar(line_[pos_])) ++pos_;
        break;
      case Action::Home:
        insert_ = false;
        pos_ = 0;
        break;
      case Action::End:
        insert_ = false;
        pos_ = length_;
        break;
      case Action::DeleteToEnd: {
        insert_ = false;
        const int old = length_;
        length_ = pos_;
        redraw(pos_, old);
        break;
      }
      case Action::ClearLine: {
        insert_ = false;
        const int old = length_;
        length_ = 0;
        pos_ = 0;
        redraw(0, old);
        break;
      }
      case Action::Insert:
        insert_ = !insert_;
        break;
      case Action::Tab:
        // Blanks up to the next multiple of 8 in the line, not on the screen: five from position
        // 3. Without insert they overwrite existing characters; a full line stops them.
        for (int n = 8 - pos_ % 8; n > 0 && typeChar(' '); --n) {
        }
        break;
      case Action::LineFeed:
        insert_ = false;
        break;
      case Action::KeyLabels:
        screen_.toggleKeyLabels();
        break;
      case Action::Brk:
        screen_.hideInputCursor();
        cursorAfterLine(length_);
        throw BreakRaised{};
      case Action::Beep:
        machine_.bell();
        break;
    }
    showCursor();
  }
}

// Overwriting works on a full line too, as the length stays the same. An insertion shifts the
// tail, so it redraws to the end of the line.
bool NumberInput::typeChar(std::uint8_t code) {
  if (insert_ || pos_ == length_) {
    if (length_ == kMaxLine) {
      machine_.bell();
      return false;
    }
    std::memmove(&line_[pos_ + 1], &line_[pos_], static_cast<std::size_t>(length_ - pos_));
    line_[pos_] = code;
    ++length_;
    ++pos_;
    redraw(pos_ - 1, length_);
  } else {
    line_[pos_] = code;
    ++pos_;
    redraw(pos_ - 1, pos_);
  }
  return true;
}

// at must lie below length_. The redraw covers one position past the new length to blank the old
// last cell: 123 without its 2 redraws position 1 as 3 and position 2 as a blank.
void NumberInput::erase(int at) {
  std::memmove(&line_[at], &line_[at + 1], static_cast<std::size_t>(length_ - at - 1));
  --length_;
  redraw(at, length_ + 1);
}

// The line runs on from the anchor like printed text: 80 cells a row.
void NumberInput::cellOf(int index, int& row, int& col) const {
  // With the anchor at column 79, index 1 gives offset 79, column 80 of the first row; index 2
  // gives offset 80, column 1 of nextRow_.
  const int offset = anchorCol_ - 1 + index;
  const int k = offset / kCols;
  col = offset % kCols + 1;
  row = k == 0 ? firstRow_ : nextRow_ + k - 1;
}

void NumberInput::makeVisible(int index) {
  // At most a few rows: 255 characters from any column span five.
  for (int guard = 0; guard < 8; ++guard) {
    int row, col;
    cellOf(index, row, col);
    // Only a continuation row may scroll; a first row on 25 is left alone. Each scroll lowers
    // nextRow_ by one.
    const bool continuation = anchorCol_ - 1 + index >= kCols;
    if (!continuation || row <= kTextRows) return;
    scrollTextArea();
  }
}

// The screen's own newline on row 24 scrolls the text area; the printer must
// not see it, since nothing was printed.
void NumberInput::scrollTextArea() {
  const bool echo = screen_.printerEcho();
  screen_.setPrinterEcho(false);
  // newLine scrolls only from row 24 or below, so the cursor is put there first; it is left there,
  // and callers must place it again.
  screen_.setCursor(kTextRows, 1);
  screen_.newLine();
  screen_.setPrinterEcho(echo);
  if (firstRow_ <= kTextRows) --firstRow_;
  --nextRow_;
}

void NumberInput::redraw(int from, int until) {
  const int fg = screen_.foreground();
  for (int i = from; i < until; ++i) {
    // Must come before cellOf, since a scroll changes the row; cells already drawn move up with
    // the text.
    makeVisible(i);
    int row, col;
    cellOf(i, row, col);
    if (row < 1 || row > kRows) continue;
    screen_.putCell(row, col, i < length_ ? line_[i] : ' ', fg);
  }
}

void NumberInput::showCursor() {
  makeVisible(pos_);
  int row, col;
  cellOf(pos_, row, col);
  screen_.setCursor(row, col);
  screen_.showInputCursor(row, col, insert_);
}

void NumberInput::cursorAfterLine(int index) {
  int row, col;
  // From column 1, index 80 would be column 1 of the next row, so the row of index 79 is used with
  // column 81. Index 0 has no character before it.
  if (index > 0 && (anchorCol_ - 1 + index) % kCols == 0) {
    cellOf(index - 1, row, col);
    screen_.setCursor(row, kCols + 1);
  } else {
    cellOf(index, row, col);
    screen_.setCursor(row, col);
  }
}

// The typed line reaches the printer once, as accepted, rather than every
// redraw of the editing.
void NumberInput::echoLineToPrinter() {
  if (!screen_.printerEcho()) return;
  for (int i = 0; i < length_; ++i) screen_.printerByte(line_[i]);
}

}  // namespace vokar
