// SPDX-License-Identifier: MIT
// The notation: what each command queues, what it refuses, and that a refused
// command leaves the rest of its string unexecuted.
#include <string>
#include <vector>

#include "ParamName.h"
#include "console/Errors.h"
#include "sound/MelodyFixture.h"

namespace vokar::test {
namespace {

struct Item {
  int ticks;
  int hz;
  bool gap;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << i.ticks << ", " << i.hz << (i.gap ? ", gap}" : ", note}");
}

constexpr bool kGap = true;
constexpr bool kNote = false;

struct NotationCase {
  const char* text;
  std::vector<Item> items;
};

void PrintTo(const NotationCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class Notation : public MelodyFixture, public ::testing::WithParamInterface<NotationCase> {};

TEST_P(Notation, QueuesTheseItems) {
  std::vector<Item> got;
  for (const ToneRecord& r : itemsOf(GetParam().text)) got.push_back({r.ticks, r.hz, r.gap});
  EXPECT_EQ(got, GetParam().items) << "string \"" << GetParam().text << "\"";
}

// At the start: tempo 120, length 4, octave 4, normal articulation.
// A quarter is 200 units: sounding 175 (262 ticks), gap 25 (37 ticks).
const Item kQuarterGap{37, 0, kGap};

INSTANTIATE_TEST_SUITE_P(
    Commands, Notation,
    ::testing::Values(
        NotationCase{"c", {{262, 1047, kNote}, kQuarterGap}},
        NotationCase{"C", {{262, 1047, kNote}, kQuarterGap}},
        NotationCase{"a", {{262, 1760, kNote}, kQuarterGap}},
        NotationCase{"o3a", {{262, 880, kNote}, kQuarterGap}},
        NotationCase{"O2A", {{262, 440, kNote}, kQuarterGap}},
        NotationCase{"o0c", {{262, 65, kNote}, kQuarterGap}},
        NotationCase{"o6b", {{262, 7902, kNote}, kQuarterGap}},
        // Sharps and flats name the same black keys; a flat stays in its octave.
        NotationCase{"o3c#", {{262, 554, kNote}, kQuarterGap}},
        NotationCase{"o3d-", {{262, 554, kNote}, kQuarterGap}},
        NotationCase{"g+", {{262, 1661, kNote}, kQuarterGap}},
        NotationCase{"a-", {{262, 1661, kNote}, kQuarterGap}},
        NotationCase{"e-", {{262, 1245, kNote}, kQuarterGap}},
        NotationCase{"c #", {{262, 1109, kNote}, kQuarterGap}},
        // Lengths, dots, and a length of 0 meaning the default.
        NotationCase{"c8c", {{130, 1047, kNote}, {18, 0, kGap}, {262, 1047, kNote}, kQuarterGap}},
        NotationCase{"l8c", {{130, 1047, kNote}, {18, 0, kGap}}},
        NotationCase{"c2", {{525, 1047, kNote}, {75, 0, kGap}}},
        NotationCase{"c.", {{393, 1047, kNote}, {55, 0, kGap}}},
        NotationCase{"c2.", {{787, 1047, kNote}, {112, 0, kGap}}},
        NotationCase{"c..", {{459, 1047, kNote}, {64, 0, kGap}}},
        NotationCase{"c8.", {{196, 1047, kNote}, {27, 0, kGap}}},
        NotationCase{"c0", {{262, 1047, kNote}, kQuarterGap}},
        NotationCase{"c#.", {{393, 1109, kNote}, {55, 0, kGap}}},
        // Pauses.
        NotationCase{"p4", {{300, 0, kNote}}}, NotationCase{"p4.", {{450, 0, kNote}}},
        NotationCase{"p0", {}}, NotationCase{"p0..", {}}, NotationCase{"n0", {{300, 0, kNote}}},
        NotationCase{"l2n0", {{600, 0, kNote}}},
        // N: note numbers from C of octave 0, the octave setting untouched.
        NotationCase{"n1", {{262, 65, kNote}, kQuarterGap}},
        NotationCase{"n34", {{262, 440, kNote}, kQuarterGap}},
        NotationCase{"n84", {{262, 7902, kNote}, kQuarterGap}},
        NotationCase{"n34.", {{393, 440, kNote}, {55, 0, kGap}}},
        NotationCase{"n34a", {{262, 440, kNote}, kQuarterGap, {262, 1760, kNote}, kQuarterGap}},
        // Articulation.
        NotationCase{"mlc", {{300, 1047, kNote}}},
        NotationCase{"msc", {{225, 1047, kNote}, {75, 0, kGap}}},
        NotationCase{"msmnc", {{262, 1047, kNote}, kQuarterGap}},
        NotationCase{"mlp4", {{300, 0, kNote}}},
        // The extremes of tempo and length.
        NotationCase{"t255l64c", {{6, 1047, kNote}}},
        NotationCase{"t32l1c", {{3937, 1047, kNote}, {562, 0, kGap}}},
        // Octave steps stop at the ends; O with no digits is octave 0.
        NotationCase{"o0<a", {{262, 110, kNote}, kQuarterGap}},
        NotationCase{"o6>a", {{262, 7040, kNote}, kQuarterGap}},
        NotationCase{"o<a", {{262, 110, kNote}, kQuarterGap}},
        NotationCase{"<a", {{262, 880, kNote}, kQuarterGap}},
        // Blanks and tabs anywhere, digits included; signs; at most five digits.
        NotationCase{"c 1 6", {{64, 1047, kNote}, {9, 0, kGap}}},
        NotationCase{" l\t1 6  c\t", {{64, 1047, kNote}, {9, 0, kGap}}},
        NotationCase{"l+8c", {{130, 1047, kNote}, {18, 0, kGap}}},
        NotationCase{"o++3a", {{262, 880, kNote}, kQuarterGap}},
        NotationCase{"l00008c", {{130, 1047, kNote}, {18, 0, kGap}}},
        NotationCase{"c00008", {{130, 1047, kNote}, {18, 0, kGap}}},
        // Where a ';' is taken.
        NotationCase{"c;", {{262, 1047, kNote}, kQuarterGap}},
        NotationCase{"c#;8", {{130, 1109, kNote}, {18, 0, kGap}}},
        NotationCase{"l8;c", {{130, 1047, kNote}, {18, 0, kGap}}},
        NotationCase{"c8;c", {{130, 1047, kNote}, {18, 0, kGap}, {262, 1047, kNote}, kQuarterGap}},
        NotationCase{"o;a", {{262, 110, kNote}, kQuarterGap}},
        NotationCase{"n;", {{300, 0, kNote}}}, NotationCase{"p;", {}},
        // Settings only, and nothing at all.
        NotationCase{"", {}}, NotationCase{"o3", {}}, NotationCase{"t200mbmfl2", {}}),
    namedBy([](const NotationCase& c) { return std::string_view(c.text); }));

// Every fault of the notation stops with "Illegal function call".
class NotationFault : public MelodyFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotationFault, IsAnIllegalFunctionCall) {
  try {
    player.playMelody(GetParam());
    ADD_FAILURE() << "\"" << GetParam() << "\" was accepted";
  } catch (const RaisedError& e) {
    EXPECT_STREQ(e.text, kIllegalFunctionCall);
    EXPECT_EQ(e.where.segment, site::kMelody.segment);
    EXPECT_EQ(e.where.offset, site::kMelody.offset);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, NotationFault,
                         ::testing::Values(
                             // Characters that start no command, the reserved forms included.
                             "h", "xa", "x", "=", "l=4", ";", ".", "c.;", "#", "1", "+", "c#+",
                             "l2.", "o3.",
                             // A command that needs a number and has none.
                             "l", "o", "t", "p", "n", "lc", "o a", "tc", "pc", "nc",
                             // Values outside the command's range, negative ones included.
                             "l0", "l;", "l65", "l-4", "o7", "o-1", "t31", "t256", "t0", "p65",
                             "p-4", "n85", "n-1", "c65", "c99999",
                             // More than five digits.
                             "l000004", "l123456", "c000004", "o0 0 0 0 0 3",
                             // The accidentals that name no black key.
                             "b#", "b+", "c-", "e#", "e+", "f-", "B #",
                             // M at the end or with anything but N, L, S, F, B.
                             "m", "mx", "m1", "m ", "mm"),
                         namedBy([](const char* text) { return std::string_view(text); }));

// Nothing after the fault runs; what came before it stays done and queued.
struct FaultCase {
  const char* text;
  std::size_t queued;  // items left in the queue
  MelodySettings settings;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class AfterFault : public MelodyFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AfterFault, NothingLaterRuns) {
  EXPECT_THROW(player.playMelody(GetParam().text), RaisedError);
  EXPECT_EQ(player.queue().size(), GetParam().queued);
  EXPECT_TRUE(player.settings() == GetParam().settings);
  // The player was not started for the cut-off string.
  EXPECT_FALSE(player.queue().running());
  EXPECT_EQ(vm.now(), 0);
  // The program's end silences what the fault left queued.
  traps.runEndSteps();
  EXPECT_EQ(player.queue().size(), 0u);
  EXPECT_EQ(player.queue().waitingNotes(), 0);
  advanceTo(1000 * kTick);
  EXPECT_TRUE(vm.tones().empty());
}

constexpr MelodySettings settingsWith(std::uint8_t tempo, std::uint8_t length, std::uint8_t octave,
                                      Articulation a, MelodyMode m) {
  return MelodySettings{tempo, length, octave, a, m};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AfterFault,
    ::testing::Values(
        FaultCase{"cdo7e", 4,
                  settingsWith(120, 4, 4, Articulation::Normal, MelodyMode::Foreground)},
        FaultCase{"l8xl2", 0,
                  settingsWith(120, 8, 4, Articulation::Normal, MelodyMode::Foreground)},
        FaultCase{"t200l16c65t100", 0,
                  settingsWith(200, 16, 4, Articulation::Normal, MelodyMode::Foreground)},
        FaultCase{"o2cl123456", 2,
                  settingsWith(120, 4, 2, Articulation::Normal, MelodyMode::Foreground)},
        FaultCase{"mbmlcmxmf", 1,
                  settingsWith(120, 4, 4, Articulation::Legato, MelodyMode::Background)},
        FaultCase{"p4b#c", 1,
                  settingsWith(120, 4, 4, Articulation::Normal, MelodyMode::Foreground)},
        FaultCase{"msc=c", 2,
                  settingsWith(120, 4, 4, Articulation::Staccato, MelodyMode::Foreground)}),
    namedBy([](const FaultCase& c) { return std::string_view(c.text); }));

using Settings = MelodyFixture;

TEST_F(Settings, StartAtTheirDefaults) {
  EXPECT_TRUE(player.settings() ==
              settingsWith(120, 4, 4, Articulation::Normal, MelodyMode::Foreground));
}

TEST_F(Settings, PersistAcrossCallsUntilReset) {
  player.playMelody("o3l2");
  // The next string starts in octave 3 with half notes.
  const std::vector<ToneRecord> c = itemsOf("c");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].ticks, 525);
  EXPECT_EQ(c[0].hz, 523);
  EXPECT_EQ(c[1].ticks, 75);
  player.playMelody("t200msmb");
  EXPECT_TRUE(player.settings() ==
              settingsWith(200, 2, 3, Articulation::Staccato, MelodyMode::Background));
  // A note's own length leaves the default alone.
  player.playMelody("c8");
  EXPECT_EQ(player.settings().defaultLength, 2);
  player.resetMelodyPlayer();
  EXPECT_TRUE(player.settings() ==
              settingsWith(120, 4, 4, Articulation::Normal, MelodyMode::Foreground));
  EXPECT_EQ(player.queue().size(), 0u);
  EXPECT_FALSE(player.queue().running());
}

TEST(Pitch, GameNotesAndOctaveRounding) {
  // The game's notes, and halves rounded up in the lower octaves.
  struct Case {
    int semitone, octave, hz;
  };
  for (const Case& c :
       {Case{11, 2, 494}, Case{0, 3, 523}, Case{2, 3, 587}, Case{4, 3, 659}, Case{5, 3, 699},
        Case{7, 3, 784}, Case{9, 3, 880}, Case{11, 3, 988}, Case{0, 4, 1047}, Case{9, 2, 440},
        Case{9, 4, 1760}, Case{0, 0, 65}, Case{3, 4, 1245}, Case{11, 6, 7902}, Case{1, 0, 69}}) {
    EXPECT_EQ(noteFrequency(c.semitone, c.octave), c.hz)
        << "semitone " << c.semitone << " octave " << c.octave;
  }
}

TEST(Length, UnitsAndTicks) {
  struct Case {
    int tempo, n, dots, units, ticks;
  };
  for (const Case& c :
       {Case{120, 4, 0, 200, 300}, Case{120, 4, 1, 300, 450}, Case{120, 4, 2, 350, 525},
        Case{120, 1, 0, 800, 1200}, Case{255, 64, 0, 5, 7}, Case{32, 1, 0, 3000, 4500},
        Case{120, 8, 1, 150, 225}, Case{120, 3, 0, 266, 399}, Case{255, 64, 3, 8, 12}}) {
    EXPECT_EQ(lengthUnits(c.tempo, c.n, c.dots), c.units)
        << "tempo " << c.tempo << " n " << c.n << " dots " << c.dots;
    EXPECT_EQ(unitsToTicks(lengthUnits(c.tempo, c.n, c.dots)), c.ticks);
  }
}

}  // namespace
}  // namespace vokar::test
