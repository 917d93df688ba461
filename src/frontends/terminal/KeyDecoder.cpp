// SPDX-License-Identifier: MIT
#include "frontends/terminal/KeyDecoder.h"

#include <algorithm>
#include <array>

#include "frontends/common/Cp437.h"
#include "frontends/common/Utf8.h"

namespace vokar {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr std::string_view kPasteStart = "\x1b[200~";

// The kitty protocol's codes for keys that have no character.
constexpr long kCapsLock = 57358;
constexpr long kScrollLock = 57359;
constexpr long kNumLock = 57360;
constexpr long kPrintScreen = 57361;
constexpr long kPauseKey = 57362;
constexpr long kKp0 = 57399;
constexpr long kKpEnter = 57414;
constexpr long kLeftShift = 57441;
constexpr long kLeftControl = 57442;
constexpr long kLeftAlt = 57443;
constexpr long kRightShift = 57447;
constexpr long kRightControl = 57448;
constexpr long kRightAlt = 57449;
constexpr long kPrivateFirst = 57344;
constexpr long kPrivateLast = 63743;

// Pairs of (shifted, unshifted) characters of the US layout, the one the
// game's keyboard had; used where a terminal tells only one of the two.
constexpr std::array<std::pair<char, char>, 21> kShiftPairs{{
    {'!', '1'},  {'@', '2'}, {'#', '3'},  {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'},  {'(', '9'}, {')', '0'},  {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'}, {'~', '`'},
}};

bool isUpper(char32_t c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char32_t c) {
  return c >= 'a' && c <= 'z';
}

// The key's unshifted character for an ASCII character, and whether Shift is
// needed to type it.
std::uint8_t baseOf(char32_t c, bool& shifted) {
  shifted = false;
  if (isUpper(c)) {
    shifted = true;
    return static_cast<std::uint8_t>(c - 'A' + 'a');
  }
  for (const auto& [s, u] : kShiftPairs) {
    if (static_cast<char32_t>(s) == c) {
      shifted = true;
      return static_cast<std::uint8_t>(u);
    }
  }
  return c < 0x80 ? static_cast<std::uint8_t>(c) : 0;
}

char32_t shiftOf(char32_t c) {
  if (isLower(c)) return c - 'a' + 'A';
  for (const auto& [s, u] : kShiftPairs) {
    if (static_cast<char32_t>(u) == c) return static_cast<char32_t>(s);
  }
  return c;
}

// The modifier field of the xterm and kitty forms: 1 + a bit set.
std::uint8_t modsOf(long field) {
  // No terminal sends more than the protocol's eight modifier bits.
  if (field < 1 || field > 256) return 0;
  const long bits = field - 1;
  std::uint8_t m = 0;
  if (bits & 1) m |= kModShift;
  if (bits & (2 | 32)) m |= kModAlt;  // Alt, and Meta where a terminal sends that
  if (bits & 4) m |= kModCtrl;
  return m;
}

bool capsLockOn(long field) {
  return field >= 1 && ((field - 1) & 64) != 0;
}

// Parameters of a CSI sequence: fields split by ';', sub-fields by ':'.
struct CsiParams {
  std::array<std::array<long, 3>, 4> v{};
  CsiParams() {
    for (auto& f : v) f.fill(-1);
  }
  long at(int field, int sub, long fallback) const {
    const long x = v[field][sub];
    return x < 0 ? fallback : x;
  }
};

CsiParams parseParams(std::string_view p) {
  CsiParams out;
  int field = 0;
  int sub = 0;
  for (char c : p) {
    if (c == ';') {
      if (++field >= 4) break;
      sub = 0;
    } else if (c == ':') {
      if (sub < 2) ++sub;
    } else if (c >= '0' && c <= '9') {
      long& x = out.v[field][sub];
      if (x < 0) x = 0;
      if (x < 10000000) x = x * 10 + (c - '0');
    }
  }
  return out;
}

// The numbered keys of CSI n ~ (and rxvt-unicode's $ ^ @ endings). 25-34
// are the shifted function keys; which ones depends on the terminal: the
// Linux console and the terminfo convention count Shift+F1 as F13 (25~),
// rxvt-unicode counts Shift+F1 as F11 and sends 25~ for Shift+F3.
struct NumberedKey {
  long code;
  Key key;
  std::uint8_t mods;
};
constexpr std::array<NumberedKey, 20> kNumberedKeys{{
    {1, Key::Home, 0}, {2, Key::Ins, 0},  {3, Key::Del, 0},  {4, Key::End, 0},  {5, Key::PgUp, 0},
    {6, Key::PgDn, 0}, {7, Key::Home, 0}, {8, Key::End, 0},  {11, Key::F1, 0},  {12, Key::F2, 0},
    {13, Key::F3, 0},  {14, Key::F4, 0},  {15, Key::F5, 0},  {17, Key::F6, 0},  {18, Key::F7, 0},
    {19, Key::F8, 0},  {20, Key::F9, 0},  {21, Key::F10, 0}, {23, Key::F11, 0}, {24, Key::F12, 0},
}};
constexpr std::array<long, 8> kShiftedCodes{25, 26, 28, 29, 31, 32, 33, 34};
constexpr std::array<Key, 8> kShiftedStandard{Key::F1, Key::F2, Key::F3, Key::F4,
                                              Key::F5, Key::F6, Key::F7, Key::F8};
constexpr std::array<Key, 8> kShiftedRxvt{Key::F3, Key::F4, Key::F5, Key::F6,
                                          Key::F7, Key::F8, Key::F9, Key::F10};

NumberedKey numberedKey(long code, KeyDialect dialect) {
  for (const NumberedKey& k : kNumberedKeys) {
    if (k.code == code) return k;
  }
  for (std::size_t i = 0; i < kShiftedCodes.size(); ++i) {
    if (kShiftedCodes[i] == code)
      return {code, dialect == KeyDialect::Rxvt ? kShiftedRxvt[i] : kShiftedStandard[i], kModShift};
  }
  return {code, Key::None, 0};
}

// rxvt-unicode's endings of the numbered keys in place of ~.
std::uint8_t suffixMods(char final) {
  switch (final) {
    case '$':
      return kModShift;
    case '^':
      return kModCtrl;
    case '@':
      return kModCtrl | kModShift;
    default:
      return 0;
  }
}

// The keys named by a final letter, after CSI or SS3. Lower-case arrows are
// rxvt-unicode's: Shift after CSI, Ctrl after SS3.
struct LetterKey {
  char final;
  Key key;
  std::uint8_t csiMods;
  std::uint8_t ss3Mods;
};
constexpr std::array<LetterKey, 14> kLetterKeys{{
    {'A', Key::Up, 0, 0},
    {'B', Key::Down, 0, 0},
    {'C', Key::Right, 0, 0},
    {'D', Key::Left, 0, 0},
    {'H', Key::Home, 0, 0},
    {'F', Key::End, 0, 0},
    {'P', Key::F1, 0, 0},
    {'Q', Key::F2, 0, 0},
    {'R', Key::F3, 0, 0},
    {'S', Key::F4, 0, 0},
    {'a', Key::Up, kModShift, kModCtrl},
    {'b', Key::Down, kModShift, kModCtrl},
    {'c', Key::Right, kModShift, kModCtrl},
    {'d', Key::Left, kModShift, kModCtrl},
}};

const LetterKey* letterKey(char final) {
  for (const LetterKey& k : kLetterKeys) {
    if (k.final == final) return &k;
  }
  return nullptr;
}

// The characters of the numeric keypad in application mode (SS3 forms).
constexpr std::string_view kKeypadFinals = "pqrstuvwxyjklmnoX";
constexpr std::string_view kKeypadChars = "0123456789*+,-./=";

char keypadChar(char final) {
  const std::size_t at = kKeypadFinals.find(final);
  return at == std::string_view::npos ? 0 : kKeypadChars[at];
}

// The kitty protocol's codes of keys that type no character, or that come
// from the numeric keypad.
struct ProtocolKey {
  long code;
  Key key;
  char keypadChar;  // the keypad's character, where the key is one
  bool keypad;
};
constexpr std::array<ProtocolKey, 11> kLockAndModifierKeys{{
    {kCapsLock, Key::CapsLock, 0, false},
    {kScrollLock, Key::ScrollLock, 0, false},
    {kNumLock, Key::NumLock, 0, false},
    {kPrintScreen, Key::PrtSc, 0, false},
    {kPauseKey, Key::Pause, 0, false},
    {kLeftShift, Key::Shift, 0, false},
    {kRightShift, Key::Shift, 0, false},
    {kLeftControl, Key::Ctrl, 0, false},
    {kRightControl, Key::Ctrl, 0, false},
    {kLeftAlt, Key::Alt, 0, false},
    {kRightAlt, Key::Alt, 0, false},
}};

// The keypad's codes run in one block from its 0: the keys that type a
// character (Enter, a 0 here, is decoded on its own), then its cursor keys.
constexpr std::string_view kKeypadCodeChars{"0123456789./*-+\0=,", 18};
constexpr std::array kKeypadCursorKeys{Key::Left, Key::Right, Key::Up,  Key::Down, Key::PgUp,
                                       Key::PgDn, Key::Home,  Key::End, Key::Ins,  Key::Del};

constexpr auto kProtocolKeys = [] {
  std::array<ProtocolKey,
             kLockAndModifierKeys.size() + kKeypadCodeChars.size() - 1 + kKeypadCursorKeys.size()>
      keys{};
  std::size_t n = 0;
  for (const ProtocolKey& k : kLockAndModifierKeys) keys[n++] = k;
  long code = kKp0;
  for (const char c : kKeypadCodeChars) {
    if (c != 0) keys[n++] = {code, Key::Char, c, true};
    ++code;
  }
  for (const Key k : kKeypadCursorKeys) keys[n++] = {code++, k, 0, true};
  return keys;
}();

// st's own forms outside keypad-transmit mode: editing commands of its
// screen in place of the numbered keys (its keypad-transmit forms are the
// standard ones). Home and Ctrl+Home send the same bytes there in both modes.
struct StKey {
  char final;
  std::string_view params;
  Key key;
  std::uint8_t mods;
};
constexpr std::array<StKey, 9> kStKeys{{
    {'P', "", Key::Del, 0},
    {'h', "4", Key::Ins, 0},
    {'l', "4", Key::Ins, kModShift},
    {'J', "", Key::End, kModCtrl},
    {'J', "2", Key::Home, kModShift},
    {'K', "", Key::End, kModShift},
    {'K', "2", Key::Del, kModShift},
    {'M', "", Key::Del, kModCtrl},
    {'L', "", Key::Ins, kModCtrl},
}};

const ProtocolKey* protocolKey(long code) {
  for (const ProtocolKey& k : kProtocolKeys) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

}  // namespace

KeyDialect keyDialectOf(const char* term) {
  const std::string_view t = term != nullptr ? term : "";
  if (t.substr(0, 4) == "rxvt") return KeyDialect::Rxvt;
  if (t == "linux") return KeyDialect::Linux;
  if (t == "st" || t.substr(0, 3) == "st-" || t.substr(0, 6) == "stterm") return KeyDialect::St;
  return KeyDialect::Standard;
}

void KeyDecoder::emit(KeyEvent e, bool withRelease, DecodedInput& out) {
  out.keys.push_back(e);
  if (withRelease && e.press) {
    e.press = false;
    out.keys.push_back(e);
  }
}

void KeyDecoder::emitText(char32_t cp, std::uint8_t extraMods, DecodedInput& out) {
  const std::uint8_t ch = unicodeToCp437(cp);
  // No glyph for it in the game's character set, or the glyph of a control
  // code (a typed or pasted heart would be Ctrl+C): nothing is typed.
  if (ch < 0x20 || ch == 0x7f) return;
  bool shifted = false;
  const std::uint8_t base = baseOf(cp, shifted);
  std::uint8_t mods = extraMods;
  if (shifted) mods |= kModShift;
  // Alt with a character key types nothing on the game's keyboard.
  emit(charKey((extraMods & kModAlt) ? 0 : ch, base, mods), true, out);
}

void KeyDecoder::controlByte(unsigned char b, std::uint8_t extraMods, DecodedInput& out) {
  const bool kitty = (kittyFlags_ & 8) != 0;
  KeyEvent e;
  switch (b) {
    case 0x0d:
    case 0x0a:
      // LF is Ctrl+J, but also the keypad Enter of some terminals (tmux):
      // the two cannot be told apart, and a dead Enter key is the worse failure.
      if (kitty && encodedEnter_) return;
      e = specialKey(Key::Enter, extraMods, true, 13);
      break;
    case 0x09:
      if (kitty && encodedTab_) return;
      e = specialKey(Key::Tab, extraMods, true, 9);
      break;
    case 0x7f:
      if (kitty && encodedBackspace_) return;
      e = specialKey(Key::Backspace, extraMods, true, 8);
      break;
    case 0x00:
      e = charKey(0, ' ', kModCtrl | extraMods);
      break;
    case 0x1c:
      e = charKey(28, '\\', kModCtrl | extraMods);
      break;
    case 0x1d:
      e = charKey(29, ']', kModCtrl | extraMods);
      break;
    case 0x1e:
      e = charKey(30, '6', kModCtrl | extraMods);
      break;
    case 0x1f:
      e = charKey(31, '-', kModCtrl | extraMods);
      break;
    default:  // 0x01-0x1a: Ctrl with a letter (0x08 is Ctrl+H, 0x1b never comes here)
      e = charKey(b, static_cast<std::uint8_t>('a' + b - 1), kModCtrl | extraMods);
      break;
  }
  if (e.key == Key::Char && (extraMods & kModAlt)) e.ch = 0;
  emit(e, true, out);
}

void KeyDecoder::emitCoded(long code, long shifted, long modField, long event, bool encoded,
                           DecodedInput& out) {
  const std::uint8_t mods = modsOf(modField);
  const bool ctrl = (mods & kModCtrl) != 0;
  const bool alt = (mods & kModAlt) != 0;
  KeyEvent e;
  switch (code) {
    case 13:
      e = specialKey(Key::Enter, mods, true, ctrl ? 10 : 13);
      if (encoded) encodedEnter_ = true;
      break;
    case 27:
      e = specialKey(Key::Esc, mods, true, 27);
      break;
    case 9:
      e = specialKey(Key::Tab, mods, true, (mods & kModShift) ? 0 : 9);
      if (encoded) encodedTab_ = true;
      break;
    case 127:
    case 8:
      e = specialKey(Key::Backspace, mods, true, ctrl ? 127 : 8);
      if (encoded) encodedBackspace_ = true;
      break;
    case kKpEnter:
      e = specialKey(Key::Enter, mods, true, ctrl ? 10 : 13);
      e.keypad = true;
      break;
    case kPauseKey:
      // Ctrl with Pause is the Break key of the game's keyboard.
      e = specialKey(ctrl ? Key::Break : Key::Pause, mods);
      break;
    default:
      if (const ProtocolKey* k = protocolKey(code)) {
        if (k->key == Key::Char) {
          const auto c = static_cast<std::uint8_t>(k->keypadChar);
          e = charKey((ctrl || alt) ? 0 : c, c, mods);
        } else {
          e = specialKey(k->key, mods);
        }
        e.keypad = k->keypad;
        break;
      }
      // Other function keys of the protocol (F13 and up, media keys, Super,
      // Hyper, Meta, level shifts) mean nothing to the game.
      if (code < 0x20 || (code >= kPrivateFirst && code <= kPrivateLast) || code > 0x10FFFF) return;
      {
        const auto base = static_cast<char32_t>(code);
        std::uint8_t ch = 0;
        if (ctrl && !alt) {
          ch = base < 0x80 ? ctrlCharOf(static_cast<std::uint8_t>(base)) : 0;
        } else if (!alt) {
          char32_t typed = base;
          if (mods & kModShift)
            typed = shifted > 0 ? static_cast<char32_t>(shifted) : shiftOf(base);
          if (capsLockOn(modField)) {
            if (isLower(typed)) {
              typed = typed - 'a' + 'A';
            } else if (isUpper(typed)) {
              typed = typed - 'A' + 'a';
            }
          }
          ch = unicodeToCp437(typed);
          if (ch < 0x20 || ch == 0x7f) ch = 0;
        }
        bool ignored = false;
        const std::uint8_t key = base < 0x80 ? baseOf(base, ignored) : 0;
        // A key that neither types a character of the game's set nor names
        // one of its keys (an unpaired surrogate, a letter of another script
        // held with Ctrl or Alt) means nothing here.
        if (ch == 0 && key == 0) return;
        e = charKey(ch, key, mods);
      }
      break;
  }
  if (!encoded) {
    emit(e, true, out);
    return;
  }
  emitSequence(e, event, out);
}

void KeyDecoder::emitSequence(KeyEvent e, long event, DecodedInput& out) {
  // Event types: 1 press, 2 repeat, 3 release; none given is a press, whose
  // release comes on its own only where the terminal reports releases.
  if (event == 3) e.press = false;
  emit(e, event < 1 && (kittyFlags_ & 2) == 0, out);
}

bool KeyDecoder::stKey(char final, std::string_view params, DecodedInput& out) {
  for (const StKey& k : kStKeys) {
    if (k.final == final && k.params == params) {
      emit(specialKey(k.key, k.mods), true, out);
      return true;
    }
  }
  return false;
}

KeyDecoder::Parse KeyDecoder::csi(std::size_t& i, DecodedInput& out) {
  std::size_t j = i + 2;
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (j < buf_.size() && buf_[j] == '[') {
    if (j + 1 >= buf_.size()) return Parse::Incomplete;
    const char f = buf_[j + 1];
    if (f >= 'A' && f <= 'E')
      emit(specialKey(static_cast<Key>(static_cast<int>(Key::F1) + (f - 'A'))), true, out);
    i = j + 2;
    return Parse::Done;
  }
  while (j < buf_.size() && buf_[j] >= 0x30 && buf_[j] <= 0x3f) ++j;
  const std::size_t paramEnd = j;
  const std::string_view params = std::string_view(buf_).substr(i + 2, paramEnd - (i + 2));
  const bool numbered = !params.empty() && params[0] >= '0' && params[0] <= '9';
  // rxvt-unicode ends its shifted numbered keys with $, which is an
  // intermediate byte elsewhere: ESC [ 7 $ is Shift+Home, complete.
  if (numbered && j < buf_.size() && buf_[j] == '$') {
    i = j + 1;
    const NumberedKey k = numberedKey(parseParams(params).at(0, 0, 0), dialect_);
    if (k.key != Key::None) emit(specialKey(k.key, k.mods | kModShift), true, out);
    return Parse::Done;
  }
  while (j < buf_.size() && buf_[j] >= 0x20 && buf_[j] <= 0x2f) ++j;
  if (j >= buf_.size()) return Parse::Incomplete;
  const char final = buf_[j];
  if (final < 0x40 || final > 0x7e) {
    // Not a sequence after all: drop its start, go on with the odd byte.
    i = j;
    return Parse::Done;
  }
  const bool intermediates = paramEnd != j;
  i = j + 1;
  if (intermediates) return Parse::Done;

  if (!params.empty() &&
      (params[0] == '?' || params[0] == '>' || params[0] == '<' || params[0] == '=')) {
    // Answers to the start-up queries; nothing else of the kind is asked for.
    if (params[0] == '?' && final == 'u')
      out.kittyFlags = static_cast<int>(parseParams(params.substr(1)).at(0, 0, 0));
    if (params[0] == '?' && final == 'c') {
      out.deviceAttributes = true;
      answersExpected_ = false;
    }
    return Parse::Done;
  }
  if (dialect_ == KeyDialect::St && stKey(final, params, out)) return Parse::Done;
  const CsiParams p = parseParams(params);
  const long modField = p.at(1, 0, 1);
  const long event = p.at(1, 1, 0);
  if (final == '~' || final == '^' || final == '@') {
    const long code = p.at(0, 0, 0);
    if (final == '~' && code == 200) {
      paste_ = true;
      pasteCr_ = false;
      return Parse::Done;
    }
    if (final == '~' && code == 27) {  // xterm's modifyOtherKeys form: CSI 27 ; mods ; code ~
      emitCoded(p.at(2, 0, 0), -1, modField, 0, false, out);
      return Parse::Done;
    }
    const NumberedKey k = numberedKey(code, dialect_);
    if (k.key != Key::None)
      emitSequence(specialKey(k.key, k.mods | suffixMods(final) | modsOf(modField)), event, out);
    return Parse::Done;
  }
  if (final == 'u') {
    emitCoded(p.at(0, 0, 0), p.at(0, 1, -1), modField, event, true, out);
    return Parse::Done;
  }
  if (final == 'Z') {
    emitSequence(specialKey(Key::Tab, kModShift | modsOf(modField)), event, out);
    return Parse::Done;
  }
  if (const LetterKey* k = letterKey(final))
    emitSequence(specialKey(k->key, k->csiMods | modsOf(modField)), event, out);
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::ss3(std::size_t& i, DecodedInput& out) {
  std::size_t j = i + 2;
  long modField = 0;
  while (j < buf_.size() && buf_[j] >= '0' && buf_[j] <= '9') {
    // Held below any overflow; a field this large names no modifiers.
    if (modField < 10000000) modField = modField * 10 + (buf_[j] - '0');
    ++j;
  }
  if (j >= buf_.size()) return Parse::Incomplete;
  const char final = buf_[j];
  if (final < 0x40 || final > 0x7e) {
    emitText('O', kModAlt, out);
    i += 2;
    return Parse::Done;
  }
  i = j + 1;
  const std::uint8_t mods = modsOf(modField);
  if (final == 'M') {
    KeyEvent e = specialKey(Key::Enter, mods, true, 13);
    e.keypad = true;
    emit(e, true, out);
    return Parse::Done;
  }
  if (const char c = keypadChar(final); c != 0) {
    KeyEvent e = charKey(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c), mods);
    e.keypad = true;
    emit(e, true, out);
    return Parse::Done;
  }
  if (const LetterKey* k = letterKey(final)) emit(specialKey(k->key, k->ss3Mods | mods), true, out);
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::dcs(std::size_t& i, DecodedInput& out) {
  // The answer to the cursor style query: ESC P 1 $ r N SP q ESC \ (0 for
  // "not understood"), ended by the string terminator.
  constexpr std::size_t kLongest = 64;
  const std::size_t end = buf_.find("\x1b\\", i + 2);
  if (end == std::string::npos) {
    if (buf_.size() - i < kLongest) return Parse::Incomplete;
    i += 2;  // no answer after all: drop its start
    return Parse::Done;
  }
  const std::string_view body = std::string_view(buf_).substr(i + 2, end - (i + 2));
  i = end + 2;
  if (body.size() >= 5 && body.substr(0, 3) == "1$r" && body.substr(body.size() - 2) == " q") {
    const std::string_view n = body.substr(3, body.size() - 5);
    int style = 0;
    bool digits = !n.empty() && n.size() <= 2;
    for (char c : n) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) style = style * 10 + (c - '0');
    }
    if (digits) out.cursorStyle = style;
  }
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::escapeEscape(std::size_t& i, DecodedInput& out) {
  // Esc before a key's sequence is Alt with that key (rxvt-unicode's and
  // mlterm's Alt+F10: ESC ESC [ 2 1 ~); before anything else it is the Esc
  // key, and the second Esc starts afresh.
  if (i + 1 == lateFrom_) {
    // The second came later, on its own: two presses of Esc.
    emit(specialKey(Key::Esc, 0, true, 27), true, out);
    i += 1;
    return Parse::Done;
  }
  if (i + 2 >= buf_.size()) return Parse::Incomplete;
  const char after = buf_[i + 2];
  if (after != '[' && after != 'O') {
    emit(specialKey(Key::Esc, 0, true, 27), true, out);
    i += 1;
    return Parse::Done;
  }
  std::size_t j = i + 1;
  const std::size_t first = out.keys.size();
  if ((after == '[' ? csi(j, out) : ss3(j, out)) == Parse::Incomplete) return Parse::Incomplete;
  for (std::size_t k = first; k < out.keys.size(); ++k) {
    KeyEvent& e = out.keys[k];
    e.mods |= kModAlt;
    if (e.key == Key::Char) e.ch = 0;  // Alt with a character key types nothing
  }
  // A character with no key of its own on the PC keyboard is left with
  // nothing at all under Alt: no key, as when the terminal reports Alt itself.
  const auto keyless = [](const KeyEvent& e) {
    return e.key == Key::Char && e.ch == 0 && e.base == 0;
  };
  const auto from = out.keys.begin() + static_cast<std::ptrdiff_t>(first);
  out.keys.erase(std::remove_if(from, out.keys.end(), keyless), out.keys.end());
  i = j;
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::escape(std::size_t& i, DecodedInput& out) {
  if (i + 1 >= buf_.size()) return Parse::Incomplete;
  const auto next = static_cast<unsigned char>(buf_[i + 1]);
  if (next == '[') return csi(i, out);
  if (next == 'O') return ss3(i, out);
  // ESC P is Alt+Shift+P too: taken as an answer only while one is awaited.
  if (next == 'P' && answersExpected_) return dcs(i, out);
  if (next == kEsc) return escapeEscape(i, out);
  // The Esc key, and what was typed after it on its own.
  if (next >= 0x80 || i + 1 == lateFrom_) {
    emit(specialKey(Key::Esc, 0, true, 27), true, out);
    i += 1;
    return Parse::Done;
  }
  if (next == '\t' && dialect_ == KeyDialect::Linux) {
    // The Linux console's Shift+Tab.
    emit(specialKey(Key::Tab, kModShift), true, out);
  } else if (next < 0x20 || next == 0x7f) {
    controlByte(next, kModAlt, out);
  } else {
    emitText(next, kModAlt, out);
  }
  i += 2;
  return Parse::Done;
}

void KeyDecoder::run(DecodedInput& out, bool final) {
  std::size_t i = 0;
  auto blank = [&] { emit(charKey(' ', ' '), true, out); };
  while (i < buf_.size()) {
    const auto b = static_cast<unsigned char>(buf_[i]);
    if (paste_ || pasteTail_) {
      // Pasted text is typed, never obeyed: control characters become blanks.
      // An end marker is no proof that the paste ended: pasted text may hold
      // one. What follows it in the same burst is still pasted text.
      if (b == kEsc) {
        const std::size_t rest = buf_.size() - i;
        if (rest < kPasteEnd.size()) {
          // Both markers are as long, and either may be cut off here.
          if (!final && (buf_.compare(i, rest, kPasteEnd.substr(0, rest)) == 0 ||
                         buf_.compare(i, rest, kPasteStart.substr(0, rest)) == 0))
            break;
        } else if (buf_.compare(i, kPasteEnd.size(), kPasteEnd) == 0) {
          paste_ = false;
          pasteTail_ = true;
          i += kPasteEnd.size();
          continue;
        } else if (buf_.compare(i, kPasteStart.size(), kPasteStart) == 0) {
          paste_ = true;
          pasteTail_ = false;
          i += kPasteStart.size();
          continue;
        }
      }
      const bool crlf = b == 0x0a && pasteCr_;
      pasteCr_ = b == 0x0d;
      if (crlf) {
        ++i;
        continue;
      }
      if (b < 0x20 || b == 0x7f) {
        blank();
        ++i;
        continue;
      }
    } else if (b == kEsc) {
      std::size_t j = i;
      if (escape(j, out) == Parse::Incomplete) {
        if (!final) break;
        // Nothing more came: a lone Esc is the key; Esc with [ or O is Alt
        // with that key; a cut-off sequence is dropped.
        const std::size_t rest = buf_.size() - i;
        if (rest >= 2 && static_cast<unsigned char>(buf_[i + 1]) == kEsc) {
          // The first of two Escs was the key; the second starts afresh.
          emit(specialKey(Key::Esc, 0, true, 27), true, out);
          i += 1;
          continue;
        }
        if (rest == 1) {
          emit(specialKey(Key::Esc, 0, true, 27), true, out);
        } else if (rest == 2) {
          emitText(static_cast<unsigned char>(buf_[i + 1]), kModAlt, out);
        }
        j = buf_.size();
      }
      i = j;
      continue;
    } else if (b < 0x20 || b == 0x7f) {
      controlByte(b, 0, out);
      ++i;
      continue;
    }
    const Utf8Char ch = decodeUtf8(std::string_view(buf_).substr(i));
    if (ch.status == Utf8Char::Status::Invalid) {
      ++i;
      continue;
    }
    if (ch.status == Utf8Char::Status::Incomplete) {
      if (!final) break;
      i = buf_.size();
      continue;
    }
    const char32_t cp = ch.codePoint;
    i += ch.length;
    if ((paste_ || pasteTail_) && cp >= 0x80 && cp < 0xA0) {
      blank();
    } else {
      emitText(cp, 0, out);
    }
  }
  buf_.erase(0, i);
}

void KeyDecoder::feed(std::string_view bytes, Clocks now, DecodedInput& out) {
  // A pause in the input ends the burst that an end marker stood in.
  if (pasteTail_ && now - lastInput_ >= kBurstGap) pasteTail_ = false;
  const std::size_t heldBefore = buf_.size();
  lateFrom_ = onlyEscapes() && now - lastInput_ >= kBurstGap ? heldBefore : std::string::npos;
  lastInput_ = now;
  buf_.append(bytes);
  const std::size_t total = buf_.size();
  run(out, false);
  lateFrom_ = std::string::npos;
  const bool consumed = total - buf_.size() > 0;
  if (!buf_.empty() && (heldBefore == 0 || consumed)) heldSince_ = now;
}

bool KeyDecoder::onlyEscapes() const {
  return !paste_ && (buf_ == "\x1b" || buf_ == "\x1b\x1b");
}

Clocks KeyDecoder::flushDeadline() const {
  // A paste whose end never comes ends by itself once the input is quiet.
  if (paste_) return lastInput_ + kPasteTimeout;
  if (buf_.empty()) return kNoDeadline;
  // A lone Esc (or two) may be the key itself; anything longer is a
  // sequence under way, whose next byte may be slow to come.
  if (onlyEscapes()) return heldSince_ + escDelay_;
  return lastInput_ + sequenceWait_;
}

void KeyDecoder::flush(Clocks now, DecodedInput& out) {
  if (now < flushDeadline()) return;
  if (paste_) {
    // What was held of a would-be end marker is typed too.
    run(out, true);
    paste_ = false;
    pasteTail_ = false;
    return;
  }
  run(out, true);
}

}  // namespace vokar
