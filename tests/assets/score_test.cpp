// Reading the score: note names, lengths, chords, drum subdivisions, and the mistakes that
// must stop the generator.
#include <gtest/gtest.h>

#include "score.h"
#include "synth.h"

namespace {

SourceFile Text(std::initializer_list<const char*> lines) {
  SourceFile file{"test.txt", {}};
  int n = 0;
  for (const char* line : lines) file.lines.push_back({++n, line});
  return file;
}

Score OneBar(const std::string& voiceKind, const std::string& bar) {
  const std::string voice = "voice v " + voiceKind;
  const std::string line = "v | " + bar + " |";
  return ReadScore(Text({"tempo 120", voice.c_str(), "section s", line.c_str(), "end", "song s"}));
}

TEST(Score, NoteNamesBecomeMidiNumbers) {
  struct Case {
    const char* note;
    int midi;
  };
  const Case cases[] = {{"C4", 60}, {"A4", 69}, {"F#5", 78}, {"Bb3", 58}, {"C#6", 85}, {"A1", 33}};
  for (const Case& c : cases) {
    // The length of 8 fills the bar, as a bar must hold exactly eight eighths. The numbers follow
    // 12 * (octave + 1) + semitone: F#5 is 72 + 6 = 78.
    const Score score = OneBar("pulse", std::string(c.note) + "*8");
    ASSERT_EQ(score.events.size(), 1u) << c.note;
    EXPECT_EQ(score.events[0].pitches, std::vector<int>{c.midi}) << c.note;
  }
}

TEST(Score, LengthsRestsAndChordsPlaceTheNotes) {
  // D5 fills eighths 0 and 1; the rest makes no event but moves the time on from 2 to 3; E5 has no
  // length written and takes one eighth; the chord is a single event from 4 to 8.
  const Score score = OneBar("pulse", "D5*2 r E5 F#4+A4+D5*4");
  ASSERT_EQ(score.events.size(), 3u);
  EXPECT_EQ(score.events[0].start, 0);
  EXPECT_EQ(score.events[0].length, 2);
  EXPECT_EQ(score.events[1].start, 3);
  EXPECT_EQ(score.events[2].start, 4);
  EXPECT_EQ(score.events[2].length, 4);
  EXPECT_EQ(score.events[2].pitches, (std::vector<int>{66, 69, 74}));
  EXPECT_EQ(score.length, 8);
}

TEST(Score, DrumLettersShareTheirEighth) {
  // Each group takes one eighth, its letters spaced evenly within it: "hh" at 1 and 1.5, "sss" at
  // 4, 4 1/3 and 4 2/3. The "." at 2 only passes time.
  const Score score = OneBar("drums", "k hh . s sss h o k");
  std::vector<std::pair<double, char>> hits;
  for (const auto& e : score.events) hits.push_back({e.start, e.drum});
  const std::vector<std::pair<double, char>> expected = {
      {0, 'k'}, {1, 'h'}, {1.5, 'h'}, {3, 's'}, {4, 's'}, {4 + 1.0 / 3, 's'}, {4 + 2.0 / 3, 's'}, {5, 'h'}, {6, 'o'}, {7, 'k'}};
  // The starts are compared as exact doubles, so working out the thirds by another sum could fail
  // in the last bit.
  EXPECT_EQ(hits, expected);
}

TEST(Score, MistakesAreRefusedWithTheirLine) {
  struct Case {
    const char* bar;
    const char* message;
  };
  // In "C4*0 C4*8" the second note fills the bar by itself, so the zero length is the only mistake
  // left to report.
  const Case cases[] = {
      {"C4*7", "holds 7 eighths, not 8"},
      {"C4*9", "holds 9 eighths, not 8"},
      {"H4*8", "is not a note"},
      {"C4*0 C4*8", "1 eighth or more"},
      {"C4*x", "not a whole number"},
  };
  for (const Case& c : cases) {
    try {
      OneBar("pulse", c.bar);
      ADD_FAILURE() << c.bar << " was accepted";
    } catch (const SourceError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("test.txt:4:"), std::string::npos) << error.what();
    }
  }
}

TEST(Score, TheTitleMusicIsLongEnoughAndSynthesizesTheSameTwice) {
  const Score score = ReadScore(ReadSourceFile(std::string(TESSARUN_ASSETS_DIR) + "/music/title.txt"));
  EXPECT_GE(score.length * score.SecondsPerEighth(), 30.0);
  // Two separate runs must agree sample for sample, so nothing random or left over from the first
  // may reach the sound.
  const StereoSamples first = Synthesize(score, 0.5), second = Synthesize(score, 0.5);
  EXPECT_EQ(first.interleaved, second.interleaved);
  int16_t peak = 0;
  for (int16_t s : first.interleaved) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  EXPECT_GT(peak, 20000);  // loud enough, and Synthesize keeps it below full scale
}

}  // namespace
