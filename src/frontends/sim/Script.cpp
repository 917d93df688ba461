// SPDX-License-Identifier: MIT
#include "frontends/sim/Script.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "frontends/common/Cp437.h"
#include "frontends/common/Utf8.h"
#include "frontends/sim/Simulator.h"
#include "frontends/sim/VirtualMachine.h"

namespace vokar {

namespace {

// Sizes are compared first, so a prefix such as "Ctr" does not match "Ctrl". The casts to unsigned
// char are needed because tolower takes no negative value, which a plain char above 0x7F can be.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The US layout: the unshifted key of a character typed with Shift.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
// Runs parallel to kShifted, position by position: index 2 pairs '#' with '3', and the last pair
// is '~' and '`'. keyOfChar and shiftedOf look up in one string and index the other, so a
// character added to one needs its partner at the same place in the other.
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";

// What must be pressed to type a character: 'A' gives {'a', true}, '!' gives {'1', true} and '7'
// gives {'7', false}.
struct CharKey {
  std::uint8_t base;  // the key's unshifted character, 0 beyond ASCII
  bool shift;         // the character needs Shift
};

CharKey keyOfChar(std::uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') return {static_cast<std::uint8_t>(ch - 'A' + 'a'), true};
  if (const auto i = kShifted.find(static_cast<char>(ch)); i != std::string_view::npos)
    return {static_cast<std::uint8_t>(kUnshifted[i]), true};
  // Letters and the shifted signs have returned by now, so what is left of ASCII stands for its
  // own key without Shift.
  if (ch < 0x80) return {ch, false};
  return {0, false};
}

// The inverse of keyOfChar for keys that change with Shift. A key without a shifted partner, such
// as the space, comes back as it is.
std::uint8_t shiftedOf(std::uint8_t base) {
  if (base >= 'a' && base <= 'z') return static_cast<std::uint8_t>(base - 'a' + 'A');
  if (const auto i = kUnshifted.find(static_cast<char>(base)); i != std::string_view::npos)
    return static_cast<std::uint8_t>(kShifted[i]);
  return base;
}

// The typed character of a character key with `mods` held.
KeyEvent charEvent(std::uint8_t ch, std::uint8_t mods) {
  const CharKey k = keyOfChar(ch);
  // The character's own Shift joins the named modifiers, so '!' carries kModShift even when no
  // Shift key was pressed for it.
  if (k.shift) mods |= kModShift;
  std::uint8_t typed = ch;
  // Alt outranks Ctrl, and Ctrl outranks Shift. With Alt the key types no character, which is a
  // `ch` of 0, and only the base tells which key it was.
  if ((mods & kModAlt) != 0) {
    typed = 0;
  } else if ((mods & kModCtrl) != 0) {
    typed = ctrlCharOf(k.base);
  } else if ((mods & kModShift) != 0) {
    // Shift with '1' types '!' this way, and '!' itself goes through base '1' back to '!'. A
    // character beyond ASCII has no base to shift, so it stays as given.
    typed = k.base != 0 ? shiftedOf(k.base) : ch;
  }
  return charKey(typed, k.base, mods);
}

struct NamedKey {
  std::string_view name;
  Key key;
};

// Serves both directions: namedEvent finds a key by its name, ignoring case, and nameOfKey finds
// the spelling a recording uses. The last entry has an empty name and both loops skip it, so
// Key::None never gets a name here.
constexpr std::array<NamedKey, 25> kNames = {{
    {"Enter", Key::Enter},
    {"Esc", Key::Esc},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Space", Key::Char},
    {"Ins", Key::Ins},
    {"Del", Key::Del},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PgUp", Key::PgUp},
    {"PgDn", Key::PgDn},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Shift", Key::Shift},
    {"Ctrl", Key::Ctrl},
    {"Alt", Key::Alt},
    {"CapsLock", Key::CapsLock},
    {"NumLock", Key::NumLock},
    {"ScrollLock", Key::ScrollLock},
    {"Pause", Key::Pause},
    {"PrtSc", Key::PrtSc},
    {"Break", Key::Break},
    {"", Key::None},
}};

// Gives 0 for a key that is no modifier, so callers can OR it in or mask it out without asking
// first what kind of key they have.
std::uint8_t modBitOf(Key k) {
  switch (k) {
    case Key::Shift:
      return kModShift;
    case Key::Ctrl:
      return kModCtrl;
    case Key::Alt:
      return kModAlt;
    default:
      return 0;
  }
}

// A named key with `mods` held; Key::None if the name is unknown.
KeyEvent namedEvent(std::string_view name, std::uint8_t mods) {
  // F1 to F12: two digits at most, so that a long run of digits cannot overflow.
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') {
        // A non-digit makes the number fail the range check below, and the name then falls through
        // to the table.
        n = -1;
        break;
      }
      n = n * 10 + (c - '0');
    }
    // Counts on F1 to F12 being consecutive in Key. F0 and F13 to F99 fail here, and "F05" is
    // taken as F5.
    if (n >= 1 && n <= 12)
      return specialKey(static_cast<Key>(static_cast<int>(Key::F1) + n - 1), mods);
  }
  Key key = Key::None;
  for (const NamedKey& k : kNames)
    if (!k.name.empty() && equalsNoCase(k.name, name)) key = k.key;
  // Ctrl changes the character that Enter and Backspace carry: 10 in place of 13, and 127 in place
  // of 8. Shift takes the 9 away from Tab.
  const bool ctrl = (mods & kModCtrl) != 0;
  switch (key) {
    case Key::None:
      return KeyEvent{Key::None};
    case Key::Char:  // Space
      return charKey((mods & kModAlt) != 0 ? 0 : ' ', ' ', mods);
    case Key::Enter:
      return specialKey(key, mods, true, ctrl ? 10 : 13);
    case Key::Esc:
      return specialKey(key, mods, true, 27);
    case Key::Backspace:
      return specialKey(key, mods, true, ctrl ? 127 : 8);
    case Key::Tab:
      return specialKey(key, mods, true, (mods & kModShift) != 0 ? 0 : 9);
    default:
      // A modifier key is held from its own press on.
      return specialKey(key, static_cast<std::uint8_t>(mods | modBitOf(key)));
  }
}

// The same event as a release. A modifier key drops its own bit, the mirror of namedEvent setting
// it on the press, so a lone "Shift" goes down with kModShift and comes up with no modifiers.
// Other keys keep their modifiers.
KeyEvent released(KeyEvent e) {
  e.press = false;
  e.mods = static_cast<std::uint8_t>(e.mods & ~modBitOf(e.key));
  return e;
}

// One code point of UTF-8 from the front of `s`; 0 if malformed.
char32_t takeCodePoint(std::string_view& s) {
  // A NUL character gives 0 too, so callers cannot tell it from a malformed byte and refuse both.
  char32_t cp = 0;
  return takeUtf8(s, cp) ? cp : 0;
}

// The code page 437 code of a text that is one character, or 0.
std::uint8_t singleChar(std::string_view s) {
  if (s.empty()) return 0;
  const char32_t cp = takeCodePoint(s);
  // Anything left after the first character makes this a name, so "F" is the letter key while "F1"
  // goes on to namedEvent.
  if (cp == 0 || !s.empty()) return 0;
  if (cp >= 0x21 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  const std::uint8_t code = unicodeToCp437(cp);
  // Outside printable ASCII only codes from 0x80 up count as characters. A lower code would be
  // confused with an ASCII character or a control code.
  return code >= 0x80 ? code : 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only: a sign, a blank or an empty text fails, and `out` is then left as it was. Leading
// zeros are accepted.
bool parseDecimal(std::string_view s, std::int64_t limit, std::int64_t& out) {
  if (s.empty()) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Checked after each digit, so a long run of digits stops early. With limits of at most
    // 1000000000, as the callers here pass, `v` stays far inside 64 bits.
    if (v > limit) return false;
  }
  out = v;
  return true;
}

// HH:MM:SS.hh (the hundredths may be left out) in hundredths of a second.
std::optional<int> parseClock(std::string_view s) {
  // h, m and sec are set by parseDecimal and read only once all three have parsed. hs starts at 0
  // because the hundredths may be missing.
  std::int64_t h, m, sec, hs = 0;
  const auto c1 = s.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const auto c2 = s.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  std::string_view secs = s.substr(c2 + 1);
  std::string_view hund;
  if (const auto dot = secs.find('.'); dot != std::string_view::npos) {
    hund = secs.substr(dot + 1);
    secs = secs.substr(0, dot);
    if (hund.size() != 2 || !parseDecimal(hund, 99, hs)) return std::nullopt;
  }
  const std::string_view hh = s.substr(0, c1), mm = s.substr(c1 + 1, c2 - c1 - 1);
  // Hours may have one digit, minutes and seconds need two. Empty hours pass this test but fail in
  // parseDecimal.
  if (hh.size() > 2 || mm.size() != 2 || secs.size() != 2) return std::nullopt;
  if (!parseDecimal(hh, 23, h) || !parseDecimal(mm, 59, m) || !parseDecimal(secs, 59, sec))
    return std::nullopt;
  // 12:34:56.78 becomes ((12 * 60 + 34) * 60 + 56) * 100 + 78 = 4529678. The largest value,
  // 23:59:59.99, is 8639999 and fits an int.
  return static_cast<int>(((h * 60 + m) * 60 + sec) * 100 + hs);
}

// The key a name gives on its own: F1-F12, the named keys, `Char` or `Other`.
// `Other` is a key the game knows no name for (keypad 5 without Num Lock, a
// key the PC keyboard lacks, a dead key): it still ends a wait or a pause.
std::optional<Key> keyOfName(std::string_view name) {
  if (name == "Char") return Key::Char;
  if (name == "Other") return Key::None;
  const KeyEvent named = namedEvent(name, 0);
  // "Space" is refused here, since it is a character key: an `event` line writes it as `Char` with
  // its base and character.
  if (named.key == Key::None || named.key == Key::Char) return std::nullopt;
  return named.key;
}

// The name of a key that is not a character key.
std::string nameOfKey(Key key) {
  if (const int n = functionKeyNumber(key); n != 0) {
    // Appended, not prepended to a temporary: GCC 12 at -O3 takes a one-letter
    // literal put before a temporary string for an overlapping copy.
    std::string name = "F";
    name += std::to_string(n);
    return name;
  }
  for (const NamedKey& k : kNames)
    if (k.key == key && !k.name.empty() && k.key != Key::Char) return std::string(k.name);
  // Empty for Key::Char and Key::None. scriptLineOf handles those two itself, as `Char` and
  // `Other`.
  return {};
}

// `-`, or modifiers joined with "+" (`Ctrl+Alt`), each once.
std::optional<std::uint8_t> parseMods(std::string_view s) {
  if (s == "-") return 0;
  std::uint8_t mods = 0;
  while (!s.empty()) {
    const auto plus = s.find('+');
    const std::string_view mod = s.substr(0, plus);
    std::uint8_t bit = 0;
    if (mod == "Shift") bit = kModShift;
    if (mod == "Ctrl") bit = kModCtrl;
    if (mod == "Alt") bit = kModAlt;
    // An unknown name, an empty one (as in "Shift++Alt") or a modifier given twice fails the whole
    // text. Case matters here, unlike in parseKey.
    if (bit == 0 || (mods & bit) != 0) return std::nullopt;
    mods |= bit;
    if (plus == std::string_view::npos) break;
    s.remove_prefix(plus + 1);
    // A "+" must be followed by another modifier, so "Ctrl+" is refused instead of being read as
    // "Ctrl".
    if (s.empty()) return std::nullopt;
  }
  return mods;
}

// Writes what parseMods reads back to the same bits, in the fixed order Shift, Ctrl, Alt, with "-"
// for none so that the word is never missing from an `event` line.
std::string modsName(std::uint8_t mods) {
  std::string out;
  for (const auto& [bit, name] :
       {std::pair{kModShift, "Shift"}, std::pair{kModCtrl, "Ctrl"}, std::pair{kModAlt, "Alt"}}) {
    if ((mods & bit) == 0) continue;
    if (!out.empty()) out += '+';
    out += name;
  }
  return out.empty() ? "-" : out;
}

// The blank-separated words of `s`.
std::vector<std::string_view> words(std::string_view s) {
  // The words are views into `s`, so they last only as long as the text behind it.
  std::vector<std::string_view> out;
  for (;;) {
    s = trim(s);
    if (s.empty()) return out;
    const auto end = s.find_first_of(" \t");
    out.push_back(s.substr(0, end));
    if (end == std::string_view::npos) return out;
    s.remove_prefix(end);
  }
}

// What the game acts on in a key event (the keypad flag and the physical
// code are the backend's own and do not reach it).
bool sameForTheGame(const KeyEvent& a, const KeyEvent& b) {
  return a.key == b.key && a.press == b.press && a.mods == b.mods && a.base == b.base &&
         a.ch == b.ch;
}

}  // namespace

// Turns a name such as "Ctrl+Alt+Del" into the key events of a whole chord. The modifiers are
// gathered first, then the main key is built with all of them held, and last the presses and
// releases are laid out in order.
std::optional<KeyChord> parseKey(std::string_view name) {
  std::uint8_t mods = 0;
  std::vector<Key> held;
  // Modifiers come first, each followed by "+"; a lone "+" is the key itself.
  for (;;) {
    const auto plus = name.find('+');
    // A "+" at the front or at the very end joins nothing. "Ctrl++" gives up "Ctrl" first and
    // leaves "+", which is then the main key; "Ctrl+" stays whole and fails below as an unknown
    // name.
    if (plus == std::string_view::npos || plus == 0 || plus + 1 >= name.size()) break;
    const std::string_view mod = name.substr(0, plus);
    Key k;
    if (equalsNoCase(mod, "Ctrl")) {
      k = Key::Ctrl;
    } else if (equalsNoCase(mod, "Shift")) {
      k = Key::Shift;
    } else if (equalsNoCase(mod, "Alt")) {
      k = Key::Alt;
    } else {
      return std::nullopt;
    }
    if ((mods & modBitOf(k)) != 0) return std::nullopt;
    mods |= modBitOf(k);
    held.push_back(k);
    name.remove_prefix(plus + 1);
  }
  KeyEvent main;
  if (const std::uint8_t ch = singleChar(name); ch != 0) {
    // With a modifier named, a capital letter names its key: Ctrl+C is Ctrl+c.
    const std::uint8_t c = (!held.empty() && ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch;
    main = charEvent(c, mods);
  } else {
    main = namedEvent(name, mods);
    if (main.key == Key::None) return std::nullopt;
  }
  KeyChord chord;
  // `down` holds the modifiers pressed so far. Ctrl+Alt+Del presses Ctrl with {Ctrl}, Alt with
  // {Ctrl, Alt}, then Del.
  std::uint8_t down = 0;
  for (Key k : held) {
    down |= modBitOf(k);
    chord.presses.push_back(specialKey(k, down));
  }
  chord.presses.push_back(main);
  chord.releases.push_back(released(main));
  // Modifiers come up in the reverse order, each without its own bit: after Del, Alt is released
  // with {Ctrl} still held, then Ctrl with none.
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    down = static_cast<std::uint8_t>(down & ~modBitOf(*it));
    chord.releases.push_back(specialKey(*it, down, false));
  }
  return chord;
}

std::optional<std::int64_t> parseSeconds(std::string_view text) {
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // One side of the point may be missing, so "5." and ".5" are times, but "" and "." are not.
  if (whole.empty() && frac.empty()) return std::nullopt;
  // Nine digits reach one nanosecond. More are refused, not cut off.
  if (frac.size() > 9) return std::nullopt;
  std::int64_t w = 0, f = 0;
  if (!whole.empty() && !parseDecimal(whole, 1000000000, w)) return std::nullopt;
  if (!frac.empty() && !parseDecimal(frac, 999999999, f)) return std::nullopt;
  // Pads the fraction to nanoseconds: "1.5" reads f = 5, and eight more digits make it 500000000,
  // for 1500000000 in all.
  for (std::size_t i = frac.size(); i < 9; ++i) f *= 10;
  return w * 1000000000 + f;
}

// Whole seconds are converted apart from the rest, so only a remainder below one second is
// multiplied before dividing, which keeps the product small even for very long times. Adding half
// of kGiga rounds to the nearest tick.
Clocks clocksOfNanos(std::int64_t nanos) {
  constexpr std::int64_t kGiga = 1000000000;
  return nanos / kGiga * kClocksPerSecond + (nanos % kGiga * kClocksPerSecond + kGiga / 2) / kGiga;
}

namespace {

// Lines of a stream, each at most kMaxScriptLine bytes, read through a fixed
// buffer: nothing of the stream is held beyond the line being read.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  // The next line without its line end; false at the end of the stream.
  bool next(std::string& line, int lineNo) {
    line.clear();
    // Tells a last line without a line end, which is returned, from a stream with nothing left. A
    // file that ends in '\n' therefore gives no extra empty line.
    bool any = false;
    for (;;) {
      if (pos_ == len_ && !fill()) return any;
      any = true;
      const char* begin = buf_.data() + pos_;
      const void* nl = std::memchr(begin, '\n', len_ - pos_);
      const std::size_t take =
          nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : len_ - pos_;
      // Tested before the append, so `line` never grows past the limit, even when a line spans
      // several fills of the buffer.
      if (line.size() + take > kMaxScriptLine)
        throw ScriptError{lineNo,
                          "the line is longer than " + std::to_string(kMaxScriptLine) + " bytes"};
      line.append(begin, take);
      pos_ += take;
      if (nl) {
        // Steps over the '\n', which is not part of the line.
        ++pos_;
        return true;
      }
    }
  }

 private:
  bool fill() {
    if (done_) return false;
    // A failing stream throws here rather than looking like its end.
    const auto mask = in_.exceptions();
    // Only badbit may throw during the read. Reaching the end sets eofbit and failbit, which is
    // the normal way for the last block to come in.
    try {
      in_.exceptions(std::ios::badbit);
      in_.read(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    } catch (const std::system_error& e) {
      throw ScriptReadError{e.code().message()};
    }
    in_.exceptions(mask);
    // The last read may be short and still bring bytes, so `done_` only stops the next fill; what
    // arrived now is still handed out.
    if (!in_) done_ = true;
    pos_ = 0;
    len_ = static_cast<std::size_t>(in_.gcount());
    return len_ > 0;
  }

  std::istream& in_;
  std::array<char, 1 << 16> buf_{};
  std::size_t pos_ = 0, len_ = 0;
  bool done_ = false;
};

}  // namespace

// Makes text from a script fit to print in a message: characters that could control a terminal,
// and bytes that are not UTF-8, are shown as escapes.
std::string quoteForMessage(std::string_view text, std::size_t limit) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t count = 0;
  while (!text.empty()) {
    // The limit counts characters of the source, an escape being one, so the result can be longer
    // than `limit`. The dots appear only when something was left out.
    if (count == limit) {
      out += "...";
      break;
    }
    const Utf8Char c = decodeUtf8(text);
    const auto byte = static_cast<unsigned char>(text.front());
    if (c.status == Utf8Char::Status::Ok && c.codePoint >= 0x20 && c.codePoint != 0x7F &&
        !(c.codePoint >= 0x80 && c.codePoint < 0xA0) && c.codePoint != '\\') {
      out.append(text.substr(0, c.length));
      text.remove_prefix(c.length);
    } else if (c.status == Utf8Char::Status::Ok && c.codePoint >= 0x80) {
      // A control character beyond ASCII (U+0080-U+009F): terminals obey some.
      out += "\\u00";
      out += kHex[c.codePoint >> 4];
      out += kHex[c.codePoint & 15];
      text.remove_prefix(c.length);
    } else if (byte == '\\') {
      // A backslash is doubled, so a real "\x41" in the text cannot be mistaken for an escape made
      // here.
      out += "\\\\";
      text.remove_prefix(1);
    } else {
      // ASCII control characters, DEL and malformed bytes, one byte at a time: a tab gives \x09, a
      // stray 0xFF gives \xff.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      text.remove_prefix(1);
    }
    ++count;
  }
  return out;
}

// One half of typing a character. A capital carries kModShift, but no separate Shift key event is
// made for it.
KeyEvent typedKey(std::uint8_t code, bool press) {
  const KeyEvent k = charEvent(code, 0);
  return press ? k : released(k);
}

// Spells out one event as key events: a text of three characters gives six, press before release
// for each. Settings and dumps give none. ReplayMachine::takeDueKey steps through a text in the
// same order.
std::vector<KeyEvent> keyEventsOf(const Script& script, const ScriptEvent& e) {
  std::vector<KeyEvent> keys;
  if (e.kind == ScriptEvent::Kind::Key) keys.push_back(e.key);
  if (e.kind == ScriptEvent::Kind::Text) {
    for (const char c : script.texts.at(static_cast<std::size_t>(e.value))) {
      keys.push_back(typedKey(static_cast<std::uint8_t>(c), true));
      keys.push_back(typedKey(static_cast<std::uint8_t>(c), false));
    }
  }
  return keys;
}

std::string formatScriptTime(Clocks t) {
  constexpr std::int64_t kGiga = 1000000000;
  const std::int64_t whole = t / kClocksPerSecond;
  // Rounds to the nearest nanosecond. As long as a tick is longer than a nanosecond, parseSeconds
  // and clocksOfNanos bring the text back to the same tick.
  const std::int64_t nanos =
      (t % kClocksPerSecond * kGiga + kClocksPerSecond / 2) / kClocksPerSecond;
  std::string out = std::to_string(whole);
  if (nanos != 0) {
    std::string frac = std::to_string(nanos);
    // The leading zeros are part of the value: 50000000 ns has eight digits, becomes 050000000,
    // and prints as .05 once the trailing zeros are gone.
    frac.insert(0, 9 - frac.size(), '0');
    while (frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  return out;
}

namespace {

// Used both to read the `printer` command and to write it, so a recorded state always reads back
// as itself.
constexpr std::array<std::pair<PrinterStatus, std::string_view>, 5> kPrinterWords = {{
    {PrinterStatus::Ok, "ready"},
    {PrinterStatus::Timeout, "timeout"},
    {PrinterStatus::OutOfPaper, "out-of-paper"},
    {PrinterStatus::Fault, "fault"},
    {PrinterStatus::IoError, "io-error"},
}};

}  // namespace

std::string printerWord(PrinterStatus status) {
  for (const auto& [s, word] : kPrinterWords)
    if (s == status) return std::string(word);
  // For a status that has no word in the table, so that the line written is still one readPrinter
  // accepts.
  return "fault";
}

std::string formatTimeOfDay(int centis) {
  // By hand, not by printf: the page links this, and printf's float code
  // would cost it more than the recorder.
  const int fields[] = {centis / 360000 % 100, centis / 6000 % 60, centis / 100 % 60, centis % 100};
  std::string out = "00:00:00.00";
  for (std::size_t f = 0; f < 4; ++f) {
    out[f * 3] = static_cast<char>('0' + fields[f] / 10);
    out[f * 3 + 1] = static_cast<char>('0' + fields[f] % 10);
  }
  return out;
}

// Prefers the short `press` or `release` form, but only after parsing the name back and finding
// the same event. Otherwise it spells out the fields. An 'A' with Shift becomes "press A"; an 'A'
// without it, as Caps Lock gives, becomes "event press Char - 97 65".
std::string scriptLineOf(const KeyEvent& e) {
  const char* dir = e.press ? "press" : "release";
  std::string name;
  if (e.key == Key::Char) {
    // A space would be trimmed away as an argument, so it goes by its name. Control characters and
    // 0 leave the name empty and lead to the `event` form.
    if (e.ch == ' ') {
      name = "Space";
    } else if (e.ch > ' ' && e.ch != 0x7F) {
      appendGlyphUtf8(name, e.ch);
    }
  } else {
    name = nameOfKey(e.key);
  }
  if (!name.empty()) {
    if (const auto chord = parseKey(name)) {
      const std::vector<KeyEvent>& events = e.press ? chord->presses : chord->releases;
      if (events.size() == 1 && sameForTheGame(events[0], e)) return dir + (" " + name);
    }
  }
  std::string line = "event ";
  line += dir;
  line += ' ';
  line += e.key == Key::Char ? "Char" : e.key == Key::None ? "Other" : nameOfKey(e.key);
  line += ' ';
  line += modsName(e.mods);
  line += ' ';
  line += std::to_string(e.base);
  line += ' ';
  line += std::to_string(e.ch);
  return line;
}

// The arguments of one line, filled in by argsOf. The views point into the line readScript is on,
// and the next line overwrites it, so a reader copies what it wants to keep.
struct ScriptArgs {
  std::string_view words;  // ScriptGrammar::Words
  std::string_view text;   // ScriptGrammar::Text
  KeyChord chord;          // ScriptGrammar::Key
};

// The script read so far and where the reading is.
struct ScriptReader {
  Script script;
  int line = 0;
  const ScriptCommand* command = nullptr;  // the command of `line`
  // Relative times are added up here in nanoseconds and converted from the sum, so many small "+"
  // steps do not pile up the rounding to ticks.
  std::int64_t atNanos = 0;                // the last `at`, exactly
  Clocks at = 0;
  bool seenAt = false;

  [[noreturn]] void fail(const std::string& what) const { throw ScriptError{line, what}; }

  // Every event of a script is made here: at the last `at`, by this line's command.
  void add(ScriptEvent::Kind kind, std::int64_t value = 0, const KeyEvent& key = {}) {
    // The command is kept by address; it points into kCommands, which lives as long as the
    // program. readAt refuses to go back, so events are stored in order of time, and ReplayMachine
    // counts on that when it stops at the first one not yet due.
    script.events.push_back(ScriptEvent{kind, at, key, value, command});
  }
  void addKeys(const std::vector<KeyEvent>& keys) {
    for (const KeyEvent& k : keys) add(ScriptEvent::Kind::Key, 0, k);
  }
};

namespace {

std::string quoted(std::string_view s) {
  std::string q = "'";
  q += quoteForMessage(s);
  q += '\'';
  return q;
}

void readType(ScriptReader& r, const ScriptArgs& a) {
  std::string_view text = a.text;
  std::string codes;
  while (!text.empty()) {
    const std::string_view before = text;
    const char32_t cp = takeCodePoint(text);
    std::uint8_t code = 0;
    if (cp >= 0x20 && cp < 0x7F) {
      code = static_cast<std::uint8_t>(cp);
    } else if (cp != 0) {
      code = unicodeToCp437(cp);
      // A code below 0x80 is refused, as in singleChar; plain ASCII has been taken by the branch
      // above.
      if (code < 0x80) code = 0;
    }
    if (code == 0) {
      // A byte that is no character is quoted alone.
      const std::size_t length = cp == 0 ? 1 : before.size() - text.size();
      r.fail("cannot type the character " + quoted(before.substr(0, length)));
    }
    codes += static_cast<char>(code);
  }
  // No event for an empty text: takeDueKey reads a character before it checks for the end, so each
  // stored text must have at least one.
  if (codes.empty()) return;
  // The event stores the index its text is about to get, so it must be added before the push_back.
  r.add(ScriptEvent::Kind::Text, static_cast<std::int64_t>(r.script.texts.size()));
  r.script.texts.push_back(std::move(codes));
}

void readPress(ScriptReader& r, const ScriptArgs& a) {
  r.addKeys(a.chord.presses);
}
void readRelease(ScriptReader& r, const ScriptArgs& a) {
  r.addKeys(a.chord.releases);
}
// Presses and releases all fall at the same time, the last `at`; their order in the list keeps
// them apart.
void readTap(ScriptReader& r, const ScriptArgs& a) {
  r.addKeys(a.chord.presses);
  r.addKeys(a.chord.releases);
}

// One key event exactly: press|release KEY MODS BASE CH.
void readEvent(ScriptReader& r, const ScriptArgs& a) {
  // For example "press Char - 97 65": the fields scriptLineOf writes, in its order.
  const std::vector<std::string_view> w = words(a.words);
  if (w.size() != 5)
    r.fail("'event' needs press or release, a key, modifiers, a base and a character");
  if (w[0] != "press" && w[0] != "release") r.fail("bad direction " + quoted(w[0]));
  const auto key = keyOfName(w[1]);
  if (!key) r.fail("unknown key " + quoted(w[1]));
  const auto mods = parseMods(w[2]);
  if (!mods) r.fail("bad modifiers " + quoted(w[2]));
  std::int64_t base = 0, ch = 0;
  if (!parseDecimal(w[3], 127, base)) r.fail("bad base character " + quoted(w[3]));
  if (!parseDecimal(w[4], 255, ch)) r.fail("bad character " + quoted(w[4]));
  KeyEvent k;
  k.key = *key;
  k.press = w[0] == "press";
  k.mods = *mods;
  k.base = static_cast<std::uint8_t>(base);
  k.ch = static_cast<std::uint8_t>(ch);
  r.add(ScriptEvent::Kind::Key, 0, k);
}

void readAt(ScriptReader& r, const ScriptArgs& a) {
  const std::string_view arg = a.words;
  if (arg.empty()) r.fail("'at' needs a time in seconds");
  const bool relative = arg.front() == '+';
  const auto t = parseSeconds(relative ? arg.substr(1) : arg);
  if (!t) r.fail("bad time " + quoted(arg));
  // Cannot overflow: the limit below keeps atNanos at 10^18 or less, and parseSeconds adds little
  // more than that.
  const std::int64_t next = relative ? r.atNanos + *t : *t;
  // The same time again is allowed.
  if (next < r.atNanos)
    r.fail("time " + quoteForMessage(arg) + " is earlier than the previous 'at'");
  if (next > std::int64_t{1000000000} * 1000000000)
    r.fail("time " + quoteForMessage(arg) + " is too late");
  r.atNanos = next;
  r.at = clocksOfNanos(next);
  r.seenAt = true;
}

int timeOfDayArg(const ScriptReader& r, std::string_view arg) {
  const auto centis = parseClock(arg);
  if (!centis) r.fail("bad time of day " + quoted(arg) + " (HH:MM:SS.hh)");
  // Reached only with a value, since fail() throws.
  return *centis;
}

void readClock(ScriptReader& r, const ScriptArgs& a) {
  // The start time is one value for the whole script, and ReplayMachine takes it when it is built,
  // before any event runs.
  if (r.seenAt) r.fail("'clock' must come before the first 'at'");
  r.script.startCentis = timeOfDayArg(r, a.words);
}

// The settings work in two stages: the reader checks the argument and stores it as a number in an
// event, and the run function hands that number to the target when the event falls due.
void readClockRead(ScriptReader& r, const ScriptArgs& a) {
  r.add(ScriptEvent::Kind::Setting, timeOfDayArg(r, a.words));
}
void runClockRead(ScriptSettings& target, std::int64_t centis) {
  target.setNextReading(static_cast<int>(centis));
}

void readStepCost(ScriptReader& r, const ScriptArgs& a) {
  std::int64_t us = 0;
  if (!parseDecimal(a.words, 1000000000, us)) r.fail("bad step cost " + quoted(a.words));
  // Microseconds to ticks; adding 500000, half the divisor, rounds to the nearest.
  const Clocks cost = (us * kClocksPerSecond + 500000) / 1000000;
  // Before the first `at` this is the cost the script starts with. After it, the change is an
  // event that takes effect at its time.
  if (r.seenAt) {
    r.add(ScriptEvent::Kind::Setting, cost);
  } else {
    r.script.stepCost = cost;
  }
}
void runStepCost(ScriptSettings& target, std::int64_t cost) {
  target.setStepCost(cost);
}

void readPrinter(ScriptReader& r, const ScriptArgs& a) {
  for (const auto& [status, word] : kPrinterWords) {
    if (a.words == word) {
      // Stored as the number of the enumerator. runPrinter can cast it back because only states
      // from the table get this far.
      r.add(ScriptEvent::Kind::Setting, static_cast<int>(status));
      return;
    }
  }
  r.fail("bad printer state " + quoted(a.words) +
         " (ready, timeout, out-of-paper, fault or io-error)");
}
void runPrinter(ScriptSettings& target, std::int64_t status) {
  target.setPrinterStatus(static_cast<PrinterStatus>(status));
}

// `on` or `off`, as 1 or 0.
void readOnOff(ScriptReader& r, const ScriptArgs& a) {
  // Shared by `game-mode` and `hold-keys`; the name in the message comes from r.command, which
  // readScript sets before it calls a reader.
  if (a.words != "on" && a.words != "off")
    r.fail(quoted(r.command->name) + " takes on or off, not " + quoted(a.words));
  r.add(ScriptEvent::Kind::Setting, a.words == "on" ? 1 : 0);
}
void runGameMode(ScriptSettings& target, std::int64_t on) {
  target.setGameModeAvailable(on != 0);
}
void runHoldKeys(ScriptSettings& target, std::int64_t on) {
  target.setHoldKeys(on != 0);
}

void readQuit(ScriptReader& r, const ScriptArgs& a) {
  std::int64_t status = 0;
  if (!parseDecimal(a.words, 255, status))
    r.fail("bad exit status " + quoted(a.words) + " (0-255)");
  r.add(ScriptEvent::Kind::Setting, status);
}
void runQuit(ScriptSettings& /*target*/, std::int64_t status) {
  // The exception ends the program from inside the game's wait for a key, and the status travels
  // with it.
  throw QuitRequested{static_cast<int>(status)};
}

void readDump(ScriptReader& r, const ScriptArgs& /*a*/) {
  // The event carries no value: the command stored with it tells which dump to make.
  r.add(ScriptEvent::Kind::Dump);
}
// Only a run that dumps its tones keeps a log of them.
void readTonesDump(ScriptReader& r, const ScriptArgs& a) {
  r.script.logsTones = true;
  readDump(r, a);
}

using G = ScriptGrammar;
// A new command is a line here, its reader (and run) above, and its line in
// docs/simulator.md.
constexpr auto kCommands = std::to_array<ScriptCommand>({
    {"type", G::Text, readType, nullptr, nullptr},
    {"screen", G::Nothing, readDump, nullptr, dumpScreen},
    {"colors", G::Nothing, readDump, nullptr, dumpColors},
    {"tones", G::Nothing, readTonesDump, nullptr, dumpTones},
    {"press", G::Key, readPress, nullptr, nullptr},
    {"release", G::Key, readRelease, nullptr, nullptr},
    {"tap", G::Key, readTap, nullptr, nullptr},
    {"at", G::Words, readAt, nullptr, nullptr},
    {"clock", G::Words, readClock, nullptr, nullptr},
    {"step-cost", G::Words, readStepCost, runStepCost, nullptr},
    {"clock-read", G::Words, readClockRead, runClockRead, nullptr},
    {"printer", G::Words, readPrinter, runPrinter, nullptr},
    {"game-mode", G::Words, readOnOff, runGameMode, nullptr},
    {"hold-keys", G::Words, readOnOff, runHoldKeys, nullptr},
    {"quit", G::Words, readQuit, runQuit, nullptr},
    {"event", G::Words, readEvent, nullptr, nullptr},
});

// The arguments of `line` after its command's name, by the command's grammar.
ScriptArgs argsOf(const ScriptReader& r, std::string_view command, std::string_view rest) {
  ScriptArgs a;
  a.words = trim(rest);
  switch (r.command->grammar) {
    case G::Nothing:
      if (!a.words.empty()) r.fail(quoted(command) + " takes nothing after it");
      break;
    case G::Key: {
      // A missing key gets its own message, apart from a name that parseKey does not know.
      if (a.words.empty()) r.fail(quoted(command) + " needs a key");
      auto chord = parseKey(a.words);
      if (!chord) r.fail("unknown key " + quoted(a.words));
      a.chord = std::move(*chord);
      break;
    }
    case G::Text:
      a.text = rest;
      // Takes off just the one blank that ends the command's name. Further blanks belong to the
      // text, so "type" followed by two spaces and "a" types a space and an "a".
      if (!a.text.empty()) a.text.remove_prefix(1);
      break;
    case G::Words:
      break;
  }
  return a;
}

}  // namespace

// Reads and checks the whole script before any of it runs, so a mistake on the last line is
// reported, by ScriptError, before the game has started on the first.
Script readScript(std::istream& in) {
  ScriptReader r;
  LineReader lines(in);
  std::string raw;
  // The reader is given the number of the line it is about to read, as r.line still counts the one
  // before.
  while (lines.next(raw, r.line + 1)) {
    ++r.line;
    std::string_view line = raw;
    // A byte-order mark is how some editors begin a UTF-8 file.
    if (r.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    // Lines that end in CR LF arrive with the CR, which `type` would otherwise take as a character
    // to type.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    const std::string_view command = content.substr(0, content.find_first_of(" \t"));
    // Cut from `line`, not from the trimmed `content`, so blanks at the end of a `type` text are
    // kept. Only blanks can stand before the command, so the first match is the command itself.
    const std::string_view rest = line.substr(line.find(command) + command.size());
    r.command = nullptr;
    for (const ScriptCommand& c : kCommands)
      if (c.name == command) r.command = &c;
    if (r.command == nullptr) r.fail("unknown command " + quoted(command));
    r.command->read(r, argsOf(r, command, rest));
  }
  // A member is not moved out by a plain return, so the move is spelled out to avoid copying all
  // events and texts.
  return std::move(r.script);
}

}  // namespace vokar
