// SPDX-License-Identifier: MIT
// The number format and the number parser beside the C library's own
// conversions of the same values (which round differently, so they are a
// yardstick of cost, not of results): 4096 floats of every magnitude, and
// 4096 typed lines of up to 60 digits. Compare the medians of
//
//   number_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/NumberFormat.h"
#include "console/NumberParser.h"

namespace {

constexpr std::size_t kCount = 4096;

const std::vector<float>& floats() {
  static const std::vector<float> values = [] {
    std::vector<float> v;
    std::mt19937 rng(11);
    while (v.size() < kCount) {
      const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      if (std::isfinite(f)) v.push_back(f);
    }
    return v;
  }();
  return values;
}

const std::vector<std::string>& lines() {
  static const std::vector<std::string> values = [] {
    std::vector<std::string> v;
    std::mt19937_64 rng(12);
    while (v.size() < kCount) {
      std::string s = (rng() & 1) ? "-" : "";
      const int nd = 1 + static_cast<int>(rng() % 60);
      const int point = static_cast<int>(rng() % static_cast<unsigned>(nd + 1));
      for (int k = 0; k < nd; ++k) {
        if (k == point) s += '.';
        s += static_cast<char>('0' + rng() % 10);
      }
      s += 'E' + std::to_string(static_cast<int>(rng() % 131) - 70);
      v.push_back(s);
    }
    return v;
  }();
  return values;
}

void formatSingle(benchmark::State& state) {
  for (auto _ : state)
    for (float f : floats()) benchmark::DoNotOptimize(vokar::formatSingle(f));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(formatSingle);

void printfSevenDigits(benchmark::State& state) {
  char buf[32];
  for (auto _ : state) {
    for (float f : floats()) {
      std::snprintf(buf, sizeof buf, "%.6E", static_cast<double>(f));
      benchmark::DoNotOptimize(buf);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(printfSevenDigits);

void parseNumber(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& s : lines()) benchmark::DoNotOptimize(vokar::parseNumber(s));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(parseNumber);

void strtofLine(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& s : lines()) benchmark::DoNotOptimize(std::strtof(s.c_str(), nullptr));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(strtofLine);

}  // namespace

BENCHMARK_MAIN();
