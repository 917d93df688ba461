// Run inside a terminal emulator: takes the terminal raw, asks for Alt as
// Esc before the key as the game does, decodes what it sends as the game
// would (the dialect from TERM) and writes, per read, the bytes in hex and
// the keys pressed, to the file named on the command line; a character key
// that types nothing is named by its key ("Alt+Key120"). Ctrl+D ends it.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontends/terminal/KeyDecoder.h"

namespace {

using vokar::Key;
using vokar::KeyEvent;

std::string keyName(const KeyEvent& e) {
  static const char* const kNames[] = {
      "None",    "Char",       "Enter", "Esc",   "Backspace", "Tab",  "Ins",  "Del",
      "Home",    "End",        "PgUp",  "PgDn",  "Up",        "Down", "Left", "Right",
      "F1",      "F2",         "F3",    "F4",    "F5",        "F6",   "F7",   "F8",
      "F9",      "F10",        "F11",   "F12",   "Shift",     "Ctrl", "Alt",  "CapsLock",
      "NumLock", "ScrollLock", "Pause", "PrtSc", "Break"};
  std::string s;
  if (e.mods & vokar::kModCtrl) s += "Ctrl+";
  if (e.mods & vokar::kModAlt) s += "Alt+";
  if (e.mods & vokar::kModShift) s += "Shift+";
  if (e.keypad) s += "KP_";
  if (e.key == Key::Char) {
    char buf[16];
    if (e.ch != 0) {
      std::snprintf(buf, sizeof buf, "Char%d", e.ch);
    } else {
      std::snprintf(buf, sizeof buf, "Key%d", e.base);
    }
    return s + buf;
  }
  return s + kNames[static_cast<int>(e.key)];
}

vokar::Clocks now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration_cast<microseconds>(steady_clock::now() - start).count() *
         vokar::kClocksPerSecond / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 2;
  termios saved{};
  ::tcgetattr(0, &saved);
  termios raw = saved;
  ::cfmakeraw(&raw);
  ::tcsetattr(0, TCSANOW, &raw);
  vokar::KeyDecoder decoder(vokar::keyDialectOf(std::getenv("TERM")));
  std::printf("\x1b[?1036hkey probe ready\r\n");
  std::fflush(stdout);
  bool done = false;
  // What the decoder held and resolved once its wait was over belongs to the
  // read before.
  auto flushLate = [&] {
    vokar::DecodedInput late;
    decoder.flush(now(), late);
    for (const KeyEvent& e : late.keys)
      if (e.press) std::fprintf(out, "\t(late) %s\n", keyName(e).c_str());
    std::fflush(out);
  };
  while (!done) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) {
      flushLate();
      continue;
    }
    flushLate();
    unsigned char buf[256];
    const ssize_t r = ::read(0, buf, sizeof buf);
    if (r <= 0) break;
    std::string hex;
    for (ssize_t i = 0; i < r; ++i) {
      char h[4];
      std::snprintf(h, sizeof h, "%02x", buf[i]);
      hex += h;
      if (buf[i] == 0x04) done = true;
    }
    vokar::DecodedInput in;
    decoder.feed(std::string_view(reinterpret_cast<char*>(buf), static_cast<std::size_t>(r)), now(),
                 in);
    std::string keys;
    for (const KeyEvent& e : in.keys)
      if (e.press) keys += (keys.empty() ? "" : " ") + keyName(e);
    std::fprintf(out, "%s\t%s\n", hex.c_str(), keys.c_str());
    std::fflush(out);
  }
  std::printf("\x1b[?1036l");
  std::fflush(stdout);
  ::tcsetattr(0, TCSANOW, &saved);
  std::fclose(out);
  return 0;
}
