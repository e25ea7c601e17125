// Reading the score text into timed note events.
#include "score.h"

#include <cctype>

namespace {
// ReadScore goes through the lines once, choosing by the first word, so a voice must be declared
// before a section uses it and a section before the song line names it. ReadVoiceLine turns one
// line into events timed from the start of its section, and the song line copies those events into
// the score, shifted by the length so far. Events end up grouped by section and then by voice
// line, not sorted by time. Input that breaks the format throws SourceError, so no half-read score
// is returned.
constexpr int EighthsPerBar = 8;

// 7 -> "7", 7.5 -> "7.5": eighths as a musician would count them.
std::string Count(double eighths) {
  // to_string gives six decimals, and the point stops the stripping: 10.000000 becomes "10." and
  // then "10", keeping its own zero.
  std::string text = std::to_string(eighths);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

struct Section {
  // 0 means that no voice has set the length yet; the first one with a bar does, and later ones
  // must match it.
  double length = 0;
  std::vector<NoteEvent> events;  // start times relative to the section
};

// "F#5" -> 78; returns false when the word is not a note name.
bool ParsePitch(const std::string& word, int& midi) {
  // Semitones above C, because octave numbers change at C; hence A and B are 9 and 11. F#5 is (5 +
  // 1) * 12 + 5 + 1 = 78.
  static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') return false;
  int note = semitone[word[0] - 'A'];
  size_t i = 1;
  if (word[i] == '#') ++note, ++i;
  else if (word[i] == 'b') --note, ++i;
  // The size test comes first, so "F#" without an octave fails before word[i] is read. The octave
  // is a single digit, and `midi` is untouched on failure.
  if (i + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[i]))) return false;
  midi = (word[i] - '0' + 1) * 12 + note;
  return true;
}

// The voice line of a section: tokens between bar lines.
void ReadVoiceLine(const std::vector<std::string>& words, int voice, bool drums, Section& section,
                   const SourceFile& file, int line) {
  // Each line starts at 0, so a second line for the same voice in a section sounds together with
  // the first, not after it.
  double time = 0, barStart = 0;
  int bars = 0;
  auto closeBar = [&] {
    // An exact comparison works because `time` grows only by whole eighths; the fractions of drum
    // letters go into event starts alone.
    if (time - barStart != EighthsPerBar)
      throw SourceError(file.path, line, "bar " + std::to_string(bars + 1) + " holds " +
                                             Count(time - barStart) + " eighths, not 8");
    ++bars;
    barStart = time;
  };
  if (words.size() < 2 || words[1] != "|") throw SourceError(file.path, line, "a voice line starts with its name and '|'");
  // Starts after the opening '|', which would otherwise be checked as an empty bar.
  for (size_t w = 2; w < words.size(); ++w) {
    const std::string& token = words[w];
    if (token == "|") {
      closeBar();
      continue;
    }
    if (drums) {
      // Letters share one eighth evenly: "hh" is two sixteenths.
      const double step = 1.0 / token.size();
      for (size_t i = 0; i < token.size(); ++i) {
        const char ch = token[i];
        // A rest letter still uses up its share: "h." is one sixteenth hit and a sixteenth of
        // silence.
        if (ch == '.') continue;
        if (ch != 'k' && ch != 's' && ch != 'h' && ch != 'o')
          throw SourceError(file.path, line, std::string("'") + ch + "' is not a drum (k s h o .)");
        section.events.push_back({voice, time + i * step, step, {}, ch});
      }
      time += 1;
      continue;
    }
    std::string body = token;
    int length = 1;
    if (const size_t star = token.find('*'); star != std::string::npos) {
      body = token.substr(0, star);
      length = ParseInt(token.substr(star + 1), file, line);
      if (length < 1) throw SourceError(file.path, line, "a length is 1 eighth or more");
    }
    if (body != "r") {
      NoteEvent event{voice, time, double(length), {}, 0};
      size_t from = 0;
      while (true) {
        // Without another '+', the count passed to substr is huge and simply takes the rest.
        // "D4+F#4+A4" gives 62, 66, 69; a trailing '+' leaves an empty word, which ParsePitch
        // rejects.
        const size_t plus = body.find('+', from);
        int midi;
        if (!ParsePitch(body.substr(from, plus - from), midi))
          throw SourceError(file.path, line, "'" + token + "' is not a note, like F#5*2, or r");
        event.pitches.push_back(midi);
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
      section.events.push_back(event);
    }
    time += length;
  }
  if (time != barStart) throw SourceError(file.path, line, "the last bar needs a closing '|'");
  if (section.length == 0) section.length = time;
  else if (section.length != time)
    throw SourceError(file.path, line, "this voice has " + std::to_string(bars) + " bars; the section's first voice had " +
                                           std::to_string(int(section.length / EighthsPerBar)));
}
}  // namespace

Score ReadScore(const SourceFile& file) {
  Score score;
  std::map<std::string, Section> sections;
  bool hasSong = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const auto words = Words(file.lines[i].text);
    const int at = file.lines[i].number;
    if (words.empty()) continue;
    if (words[0] == "tempo" && words.size() == 2) {
      score.tempo = ParseDouble(words[1], file, at);
    } else if (words[0] == "voice" && words.size() >= 3 && words.size() % 2 == 1) {
      Voice voice;
      voice.name = words[1];
      if (words[2] == "pulse") voice.kind = VoiceKind::Pulse;
      else if (words[2] == "triangle") voice.kind = VoiceKind::Triangle;
      else if (words[2] == "drums") voice.kind = VoiceKind::Drums;
      else throw SourceError(file.path, at, "a voice is pulse, triangle or drums");
      // The odd word count checked above leaves complete key and value pairs. Keys are not checked
      // against a list, and a repeated key keeps its last value.
      for (size_t w = 3; w + 1 < words.size(); w += 2) voice.settings[words[w]] = ParseDouble(words[w + 1], file, at);
      score.voices.push_back(voice);
    } else if (words[0] == "section" && words.size() == 2) {
      Section section;
      // Moves the outer loop's own index, so reading resumes after the "end" line.
      for (++i;; ++i) {
        if (i >= file.lines.size()) throw SourceError(file.path, at, "section without 'end'");
        const auto line = Words(file.lines[i].text);
        if (line.empty()) continue;
        if (line[0] == "end") break;
        int voice = -1;
        for (size_t v = 0; v < score.voices.size(); ++v)
          if (score.voices[v].name == line[0]) voice = static_cast<int>(v);
        if (voice < 0) throw SourceError(file.path, file.lines[i].number, "no voice '" + line[0] + "'");
        ReadVoiceLine(line, voice, score.voices[voice].kind == VoiceKind::Drums, section, file, file.lines[i].number);
      }
      // A repeated name replaces the earlier section, but song lines already read keep their
      // copied events.
      sections[words[1]] = section;
    } else if (words[0] == "song" && words.size() >= 2) {
      hasSong = true;
      for (size_t w = 1; w < words.size(); ++w) {
        auto it = sections.find(words[w]);
        if (it == sections.end()) throw SourceError(file.path, at, "no section '" + words[w] + "' before the song line");
        // Copied by value, so the stored section keeps its relative times and can play again. If A
        // lasts 64 eighths, "song A A" puts its event at 3 at 3 and at 67.
        for (NoteEvent event : it->second.events) {
          event.start += score.length;
          score.events.push_back(event);
        }
        // Added only after the section's events are placed, since it is the offset they use. A
        // further song line carries on from here.
        score.length += it->second.length;
      }
    } else {
      throw SourceError(file.path, at, "expected tempo, voice, section or song");
    }
  }
  if (!hasSong) throw SourceError(file.path, 1, "the score has no song line");
  return score;
}
