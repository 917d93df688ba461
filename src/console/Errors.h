// SPDX-License-Identifier: MIT
// How the services report what they cannot go on with. A service throws; the
// console's top level turns the error into the fatal stop, and every end of the
// program unwinds to main as a ProgramEnd carrying the exit status.
#pragma once

#include <cstdint>

namespace vokar {

inline constexpr char kIllegalFunctionCall[] = "Illegal function call";
inline constexpr char kOverflow[] = "Overflow";
inline constexpr char kTypeMismatch[] = "Type mismatch";
inline constexpr char kDeviceTimeout[] = "Device timeout";
inline constexpr char kOutOfPaper[] = "Out of paper";
inline constexpr char kDeviceFault[] = "Device fault";
inline constexpr char kDeviceIoError[] = "Device I/O error";

// Exit statuses. The normal end is 0; a failure is not reported as success.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitBreak = 130;

// Where an error arose, shown as SSSS:OOOO. Each raising place has its own
// fixed offset so the report is the same on every build.
struct ErrorLocation {
  std::uint16_t segment = 0x1A2F;
  std::uint16_t offset = 0;
};

namespace site {
inline constexpr ErrorLocation kScreenMode{0x1A2F, 0x0112};
inline constexpr ErrorLocation kSetColor{0x1A2F, 0x0148};
inline constexpr ErrorLocation kLocate{0x1A2F, 0x017C};
inline constexpr ErrorLocation kPrinter{0x1A2F, 0x01B0};
inline constexpr ErrorLocation kKeyNumber{0x1A2F, 0x0236};
inline constexpr ErrorLocation kMelody{0x1A2F, 0x02E4};
inline constexpr ErrorLocation kArithmetic{0x1A2F, 0x035A};
}  // namespace site

// Thrown by a service that cannot go on; ends in the fatal stop.
struct RaisedError {
  const char* text;
  ErrorLocation where;
};

// Thrown by the number input when it reads a break key.
struct BreakRaised {};

// Thrown by endProgram and by the stops once the program's end has run:
// main returns `status`.
struct ProgramEnd {
  int status;
};

[[noreturn]] inline void raiseError(const char* text, ErrorLocation where) {
  throw RaisedError{text, where};
}

[[noreturn]] inline void raiseIllegalFunctionCall(ErrorLocation where) {
  raiseError(kIllegalFunctionCall, where);
}

}  // namespace vokar
