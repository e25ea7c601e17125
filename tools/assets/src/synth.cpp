// Rendering note events into samples.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;

double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Removes the step of a naive pulse at its edges (polyBLEP), so high notes do not whistle.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Pulse(double phase, double dt, double duty) {
  double value = phase < duty ? 1.0 : -1.0;
  value += PolyBlep(phase, dt);
  double shifted = phase - duty;
  if (shifted < 0) shifted += 1.0;
  value -= PolyBlep(shifted, dt);
  return value - (2 * duty - 1);  // centred on zero: a narrow pulse would otherwise sit low
}

// A triangle in 16 steps, like an old sound chip's.
double SteppedTriangle(double phase) {
  const double tri = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
  return std::round(tri * 7.5) / 7.5;
}

// The envelope's level `t` seconds into a note that is held for `held` seconds.
double Envelope(const Voice& v, double t, double held) {
  const double attack = v.Setting("attack", 0.005), decay = v.Setting("decay", 0.1);
  const double sustain = v.Setting("sustain", 0.7), release = v.Setting("release", 0.05);
  auto level = [&](double s) {
    if (s < attack) return s / attack;
    if (s < attack + decay) return 1.0 - (1.0 - sustain) * (s - attack) / decay;
    return sustain;
  };
  if (t < held) return level(t);
  const double r = t - held;
  return r >= release ? 0.0 : level(held) * (1.0 - r / release);
}

// A 15-bit shift register, the noise source of old sound chips; the same sequence every run.
class Noise {
 public:
  double Next() {
    const uint16_t bit = ((state_ >> 0) ^ (state_ >> 1)) & 1;
    state_ = static_cast<uint16_t>((state_ >> 1) | (bit << 14));
    return (state_ & 1) ? 1.0 : -1.0;
  }

 private:
  uint16_t state_ = 1;
};

void AddNote(const Voice& voice, const NoteEvent& event, double secondsPerEighth, std::vector<double>& left,
             std::vector<double>& right) {
  const double gate = voice.Setting("gate", 0.85);
  const double held = event.length * secondsPerEighth * gate;
  const double release = voice.Setting("release", 0.05);
  const double volume = voice.Setting("volume", 0.2), pan = voice.Setting("pan", 0.0);
  const double duty = voice.Setting("duty", 0.5);
  const double vibratoDepth = voice.Setting("vibrato", 0.0);  // semitones
  const double arpeggioRate = voice.Setting("arprate", 20.0);  // notes per second
  const size_t first = static_cast<size_t>(std::lround(event.start * secondsPerEighth * SampleRate));
  const size_t count = static_cast<size_t>((held + release) * SampleRate);
  const double gainL = volume * std::sqrt(0.5 * (1 - pan)), gainR = volume * std::sqrt(0.5 * (1 + pan));
  double phase = 0;
  for (size_t i = 0; i < count && first + i < left.size(); ++i) {
    const double t = double(i) / SampleRate;
    const size_t which = event.pitches.size() > 1 ? static_cast<size_t>(t * arpeggioRate) % event.pitches.size() : 0;
    double freq = Frequency(event.pitches[which]);
    // Vibrato comes in after a short while, as a singer's would.
    if (vibratoDepth > 0 && t > 0.18) freq *= std::pow(2.0, vibratoDepth * std::sin(2 * Pi * 5.5 * t) / 12.0);
    const double dt = freq / SampleRate;
    double sample = voice.kind == VoiceKind::Triangle ? SteppedTriangle(phase) : Pulse(phase, dt, duty);
    sample *= Envelope(voice, t, held);
    left[first + i] += sample * gainL;
    right[first + i] += sample * gainR;
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
}

void AddDrum(const Voice& voice, const NoteEvent& event, double secondsPerEighth, std::vector<double>& left,
             std::vector<double>& right) {
  const double volume = voice.Setting("volume", 0.3), pan = voice.Setting("pan", 0.0);
  const double gainL = volume * std::sqrt(0.5 * (1 - pan)), gainR = volume * std::sqrt(0.5 * (1 + pan));
  const size_t first = static_cast<size_t>(std::lround(event.start * secondsPerEighth * SampleRate));
  Noise noise;
  double length = 0.1, phase = 0, held = 0;
  switch (event.drum) {
    case 'k': length = 0.16; break;
    case 's': length = 0.14; break;
    case 'h': length = 0.045; break;
    case 'o': length = 0.2; break;
  }
  const size_t count = static_cast<size_t>(length * SampleRate);
  for (size_t i = 0; i < count && first + i < left.size(); ++i) {
    const double t = double(i) / SampleRate;
    const double fade = 1.0 - t / length;
    double sample = 0;
    // Noise is held for a few samples at a time: fewer changes sound lower, like a chip's
    // noise period.
    if (event.drum == 'k') {
      const double freq = 45 + 110 * std::exp(-t * 30);  // a falling thump
      phase += freq / SampleRate;
      sample = std::sin(2 * Pi * phase) * fade * fade * 1.4;
    } else if (event.drum == 's') {
      if (i % 2 == 0) held = noise.Next();
      phase += 190.0 / SampleRate;
      sample = (held * 0.7 + SteppedTriangle(phase - std::floor(phase)) * 0.5 * std::exp(-t * 30)) * fade * fade;
    } else {
      held = noise.Next();
      sample = held * 0.45 * fade * fade * fade;
    }
    left[first + i] += sample * gainL;
    right[first + i] += sample * gainR;
  }
}
}  // namespace

StereoSamples Synthesize(const Score& score, double tailSeconds) {
  const double spe = score.SecondsPerEighth();
  const size_t total = static_cast<size_t>((score.length * spe + tailSeconds) * SampleRate);
  std::vector<double> left(total, 0.0), right(total, 0.0);
  for (size_t v = 0; v < score.voices.size(); ++v) {
    const Voice& voice = score.voices[v];
    std::vector<double> l(total, 0.0), r(total, 0.0);
    for (const NoteEvent& event : score.events) {
      if (event.voice != static_cast<int>(v)) continue;
      if (voice.kind == VoiceKind::Drums) AddDrum(voice, event, spe, l, r);
      else AddNote(voice, event, spe, l, r);
    }
    // An echo a dotted eighth later, crossed to the other side, gives the melody some room.
    const double echo = voice.Setting("echo", 0.0);
    if (echo > 0) {
      const size_t delay = static_cast<size_t>(1.5 * spe * SampleRate);
      for (size_t i = delay; i < total; ++i) {
        l[i] += r[i - delay] * echo;
        r[i] += l[i - delay] * echo;
      }
    }
    for (size_t i = 0; i < total; ++i) left[i] += l[i], right[i] += r[i];
  }
  // A gentle high-pass (about 20 Hz) takes out any offset that the envelopes leave.
  for (std::vector<double>* channel : {&left, &right}) {
    double previousIn = 0, previousOut = 0;
    const double keep = 1.0 - 2 * Pi * 20.0 / SampleRate;
    for (double& x : *channel) {
      const double y = x - previousIn + keep * previousOut;
      previousIn = x;
      previousOut = y;
      x = y;
    }
  }
  // Scale to a fixed peak and round; a gentle curve keeps the loudest moments from clipping.
  double peak = 1e-9;
  for (size_t i = 0; i < total; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  StereoSamples out;
  out.interleaved.resize(total * 2);
  const double scale = 0.89 / peak;
  for (size_t i = 0; i < total; ++i) {
    out.interleaved[2 * i] = static_cast<int16_t>(std::lround(std::tanh(left[i] * scale * 1.1) / std::tanh(1.1) * 32000));
    out.interleaved[2 * i + 1] = static_cast<int16_t>(std::lround(std::tanh(right[i] * scale * 1.1) / std::tanh(1.1) * 32000));
  }
  return out;
}
