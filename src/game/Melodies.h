// SPDX-License-Identifier: MIT
// The game's one tune as data, cut into three phrases. Every string is handed
// to the melody player in a call of its own.
#pragma once

#include <array>
#include <string_view>

namespace vokar::melodies {

inline constexpr std::array<std::string_view, 8> kStrings = {
    "o3",
    "l4gl8eg>l2c<l4a>l8c<al2g",
    "l4gl8cdl4el8dcl1d",
    "l4gl8eg>l4c.<l8bl4a>c<l2g",
    "l4gl8del4f.<l8b>l2c.p4",
    "l4a>cl2c<l4bl8ab>l2c<",
    "l8ab>c<aagecl2d.p4",
    "l4gl8eg>l4c.<l8bl4a>l8c<al2g",
};

inline constexpr std::array<int, 2> kOpeningPhrase = {0, 1};
inline constexpr std::array<int, 3> kMiddlePhrase = {2, 3, 4};
inline constexpr std::array<int, 4> kClosingPhrase = {5, 6, 7, 4};

}  // namespace vokar::melodies
