// SPDX-License-Identifier: MIT
// Starts a program and reports, from the X server's side, when its window
// was mapped and (with --blue X Y) when the pixel X, Y of that window first
// showed the title's dark blue:
//   window_probe [--blue X Y] -- PROGRAM ARGS...
// prints "pid P map_ms M blue_ms B" and leaves the program running.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// The window may be unviewable for a moment; such errors are not fatal here.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  int bx = -1, by = -1;
  if (i + 2 < argc && std::strcmp(argv[i], "--blue") == 0) {
    bx = std::atoi(argv[i + 1]);
    by = std::atoi(argv[i + 2]);
    i += 3;
  }
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  if (i >= argc) {
    std::fprintf(stderr, "usage: window_probe [--blue X Y] -- PROGRAM ARGS...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_probe: no display\n");
    return 1;
  }
  XSetErrorHandler(ignoreErrors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }
  Window w = 0;
  double mapMs = -1;
  while (!w) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) {
      w = e.xmap.window;
      mapMs = msSince(t0);
    }
  }
  double blueMs = -1;
  if (bx >= 0) {
    while (msSince(t0) < 10000) {
      XImage* img = XGetImage(d, w, bx, by, 1, 1, AllPlanes, ZPixmap);
      if (img) {
        const unsigned long px = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        if ((px & 0xFFFFFF) == 0x0000AA) {
          blueMs = msSince(t0);
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::printf("pid %d map_ms %.1f blue_ms %.1f\n", static_cast<int>(pid), mapMs, blueMs);
  XCloseDisplay(d);
  return 0;
}
