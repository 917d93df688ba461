// SPDX-License-Identifier: MIT
// Turns the bytes a terminal sends into key events: legacy escape sequences of
// the common terminals, the kitty keyboard protocol, bracketed paste and UTF-8
// text. Pure: no I/O, time comes in as an argument.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyEvent.h"
#include "platform/Machine.h"

namespace vokar {

struct DecodedInput {
  std::vector<KeyEvent> keys;
  std::optional<int> kittyFlags;   // the terminal answered CSI ? u
  bool deviceAttributes = false;   // the terminal answered CSI c
  std::optional<int> cursorStyle;  // the terminal answered the cursor style query
};

// Where terminals disagree on what a sequence means, the decoder follows
// the one it runs in.
enum class KeyDialect { Standard, Rxvt, Linux, St };
// rxvt-unicode (and its 256-colour entry), st and the Linux console by TERM;
// every other the standard.
KeyDialect keyDialectOf(const char* term);

class KeyDecoder {
 public:
  // A lone Esc is the Esc key once this long has passed with nothing after
  // it: long enough for the rest of a key's bytes over a slow link, short
  // enough not to be felt as a lag.
  static constexpr Clocks kEscDelay = 250 * kClocksPerSecond / 1000;
  // A begun sequence (ESC [ or ESC O and more) waits this long after its
  // last byte for the rest, as tmux does by default.
  static constexpr Clocks kSequenceWait = 500 * kClocksPerSecond / 1000;
  // Bytes closer together than this are one burst (a paste, or one key's
  // sequence).
  static constexpr Clocks kBurstGap = 30 * kClocksPerSecond / 1000;
  // A paste with no end marker ends this long after its last byte.
  static constexpr Clocks kPasteTimeout = 2 * kClocksPerSecond;

  explicit KeyDecoder(KeyDialect dialect = KeyDialect::Standard) : dialect_(dialect) {}

  // Both waits at once, the way ncurses' ESCDELAY sets them.
  void setDelays(Clocks loneEsc, Clocks sequence) {
    escDelay_ = loneEsc;
    sequenceWait_ = sequence;
  }

  // The keyboard flags in force: with the kitty protocol's event types (2) a
  // key without an event field is a press whose release comes on its own;
  // without them every key is a press followed at once by its release.
  void setKittyFlags(int flags) { kittyFlags_ = flags; }
  int kittyFlags() const { return kittyFlags_; }
  // Answers to queries (ESC P ... ESC \) are awaited from this call until
  // the device attributes come or expectAnswers(false); at other times ESC P
  // is Alt+Shift+P.
  void expectAnswers(bool expected = true) { answersExpected_ = expected; }

  void feed(std::string_view bytes, Clocks now, DecodedInput& out);
  // When the bytes held back (an Esc that may begin a sequence) are to be
  // resolved, or kNoDeadline.
  Clocks flushDeadline() const;
  // Resolves what is held back if its deadline has passed.
  void flush(Clocks now, DecodedInput& out);

 private:
  enum class Parse { Done, Incomplete };
  void run(DecodedInput& out, bool final);
  Parse escape(std::size_t& i, DecodedInput& out);
  Parse escapeEscape(std::size_t& i, DecodedInput& out);
  Parse csi(std::size_t& i, DecodedInput& out);
  Parse ss3(std::size_t& i, DecodedInput& out);
  Parse dcs(std::size_t& i, DecodedInput& out);
  void controlByte(unsigned char b, std::uint8_t extraMods, DecodedInput& out);
  void emitText(char32_t cp, std::uint8_t extraMods, DecodedInput& out);
  void emit(KeyEvent e, bool explicitEvent, DecodedInput& out);
  void emitCoded(long code, long shifted, long mods, long event, bool encoded, DecodedInput& out);
  void emitSequence(KeyEvent e, long event, DecodedInput& out);
  bool stKey(char final, std::string_view params, DecodedInput& out);
  bool onlyEscapes() const;

  KeyDialect dialect_;
  Clocks escDelay_ = kEscDelay;
  Clocks sequenceWait_ = kSequenceWait;
  std::string buf_;
  // Where in buf_ the bytes of the last read begin, when they came after a
  // pause behind a held Esc: that Esc was pressed on its own.
  std::size_t lateFrom_ = std::string::npos;
  Clocks heldSince_ = 0;
  Clocks lastInput_ = 0;
  bool answersExpected_ = false;
  bool paste_ = false;
  bool pasteTail_ = false;  // after an end marker, until the burst is over
  bool pasteCr_ = false;    // a CR LF pair in a paste is one blank
  int kittyFlags_ = 0;
  // Keys seen in the protocol's own encoding: their plain bytes, which some
  // terminals send again on release, are then echoes, not presses.
  bool encodedEnter_ = false;
  bool encodedTab_ = false;
  bool encodedBackspace_ = false;
};

}  // namespace vokar
