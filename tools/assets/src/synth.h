// A small chiptune synthesizer: pulse waves with a set duty, a stepped triangle for the bass,
// and noise drums, each note shaped by an attack/decay/sustain/release envelope, mixed in
// stereo with a light echo on the melody. The output is the same for the same score.
#pragma once

#include <cstdint>
#include <vector>

#include "score.h"

constexpr int SampleRate = 44100;

struct StereoSamples {
  std::vector<int16_t> interleaved;  // left, right, left, right, ...
  double Seconds() const { return interleaved.size() / 2.0 / SampleRate; }
};

// Renders the whole score, plus `tailSeconds` of silence for the last notes to ring out.
StereoSamples Synthesize(const Score& score, double tailSeconds);
