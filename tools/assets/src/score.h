// The title music as a score: voices with their sound, sections of bars written as note
// tokens, and the order in which the sections play (tools/assets/music/title.txt).
//
//   tempo 144                 quarter notes per minute; the score counts in eighth notes
//   voice lead pulse duty 0.25 volume 0.22 pan -0.2 attack 0.004 release 0.06 vibrato 0.1
//   section A
//   lead  | A4*2 D5*2 F#5*3 E5 | ...      a bar is 8 eighths; *N makes a note N eighths long
//   arp   | D4+F#4+A4*8 | ...             notes joined by + play as a fast arpeggio
//   drums | k h s h k k s hh | ...        k kick, s snare, h hat, o open hat, . rest; a token
//   end                                   is one eighth, its letters share it evenly
//   song intro A A B A outro
#pragma once

#include <map>
#include <string>
#include <vector>

#include "text_source.h"

enum class VoiceKind { Pulse, Triangle, Drums };

struct Voice {
  std::string name;
  VoiceKind kind = VoiceKind::Pulse;
  std::map<std::string, double> settings;  // duty, volume, pan, attack, decay, sustain, release, gate, vibrato...
  double Setting(const std::string& key, double fallback) const {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
  }
};

struct NoteEvent {
  int voice;                 // index into Score::voices
  double start, length;      // in eighth notes from the start of the song
  std::vector<int> pitches;  // MIDI note numbers; several for an arpeggio
  char drum = 0;             // for drum voices: k, s, h or o
};

struct Score {
  double tempo = 120;  // quarter notes per minute
  std::vector<Voice> voices;
  std::vector<NoteEvent> events;
  double length = 0;   // eighth notes
  double SecondsPerEighth() const { return 30.0 / tempo; }
};

// Reads a score; throws SourceError on anything it cannot read, including a bar that does not
// add up to 8 eighths.
Score ReadScore(const SourceFile& file);
