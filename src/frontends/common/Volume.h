// SPDX-License-Identifier: MIT
// The loudness setting every frontend that sounds shares: the window and the
// terminal through their audio device, the page through its worklet, so one
// setting sounds the same in all of them.
#pragma once

namespace vokar {

inline constexpr int kDefaultVolume = 60;

// The peak of one square wave at `volume` (0-100), as a fraction of full scale.
// Loudness in decibels is a straight line in the setting, so equal steps
// sound equal: 100 is the loudest (a quarter of full scale, so the tone and
// the beep together stay at half of it), every step below is 40/99 dB
// quieter, and 1 lies 40 dB under 100. 0 is silence.
float volumeGain(int volume);
// The same, in decibels relative to volume 100.
double volumeDecibels(int volume);

}  // namespace vokar
