// Writing and reading run files: see run_file.h and docs/runs.md.
#include "runs/run_file.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "files/quoted.h"
#include "files/sha256.h"

namespace {

// Turns a Run into text and back. WriteRun cuts the key lines at the checkpoints and gives each
// checkpoint only the fields that changed. ReadRun goes through the text line by line with a
// running count of frames and one PlayRecord that successive checkpoints update. Its helpers throw
// a Refusal that knows the column; ReadRun catches it and adds the line number.
constexpr std::string_view FormatLead = "# tessarun run ";
// Only WriteRun uses this lead. ReadHeader reads the comma as part of the version word and then
// takes " game " by itself, so a change here needs one there.
constexpr std::string_view GameLead = ", game ";
constexpr std::string_view MapLead = "# map.csv sha256 ";
constexpr std::string_view CollisionLead = "# collision.csv sha256 ";
constexpr std::string_view CheckpointLead = "# at ";
constexpr std::string_view ResultLead = "# result ";

// ReadResult tries these in order and takes the first whose words match, so no entry's words may
// begin another's. An ending absent from this list could be written but not read back.
constexpr RunEnd Ends[] = {RunEnd::Won, RunEnd::LostByFalling, RunEnd::LostByHitPoints,
                           RunEnd::Left};

// Thrown inside the reader; ReadRun turns it into its RunProblem.
struct Refusal {
  // Counted from 1 within the line, as in KeyLineProblem.
  int64_t column;
  std::string message;
};

// One line of the file, taken apart from the front.
class LineReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit LineReader(std::string_view text) : text_(text) {}

  int64_t Column() const { return static_cast<int64_t>(at_) + 1; }
  bool AtEnd() const { return at_ == text_.size(); }
  std::string_view Rest() const { return text_.substr(at_); }

  // The text `lead`, or a refusal saying what was expected there.
  void Expect(std::string_view lead, const std::string& what) {
    // The position moves only after a match, so the refusal's column is the place where the lead
    // was wanted.
    if (!Rest().starts_with(lead)) throw Refusal{Column(), what};
    at_ += lead.size();
  }
  // A failed try moves nothing, so ReadRun can test one lead after another on the same line.
  bool Take(std::string_view lead) {
    if (!Rest().starts_with(lead)) return false;
    at_ += lead.size();
    return true;
  }
  // Characters up to the next space, or the end.
  std::string_view Word() {
    // The space itself is not taken. A caller that wants another word takes it first, and two
    // spaces in a row give an empty word.
    const size_t end = text_.find(' ', at_);
    const std::string_view word =
        text_.substr(at_, end == std::string_view::npos ? end : end - at_);
    at_ += word.size();
    return word;
  }
  // A decimal whole number in [low, high]; `what` names it in a refusal.
  int64_t Number(int64_t low, int64_t high, const std::string& what) {
    // Noted before Word moves on, so that a refusal points at the number's first character.
    const int64_t column = Column();
    const std::string_view word = Word();
    int64_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < low ||
        value > high)
      throw Refusal{column, what + " " + Quoted(word) + " is not a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high)};
    return value;
  }
  void ExpectEnd() {
    if (!AtEnd())
      throw Refusal{Column(), "unexpected text " + Quoted(Rest()) + " at the end of the line"};
  }

 private:
  std::string_view text_;
  // Grows only by the length of text already found there, so it stays within text_ and substr
  // accepts it.
  size_t at_ = 0;
};

// In "# tessarun run 3, game 1.0.0" the lead is 15 bytes, so the version word "3," begins at
// column 16, and the game's version at column 24 after " game ".
void ReadHeader(LineReader& line, Run& run) {
  const std::string expected =
      "a run begins with '# tessarun run " + std::to_string(RunFormatVersion) + ", game VERSION'";
  line.Expect(FormatLead, "not a run: " + expected);
  const int64_t versionColumn = line.Column();
  const std::string_view word = line.Word();  // the version and its comma
  // A missing comma is let through here and refused only after the version checks, so a newer
  // format that writes its first line differently is still reported as newer.
  const std::string_view digits = word.substr(0, word.size() - (word.ends_with(",") ? 1 : 0));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw Refusal{versionColumn,
                  "the format version " + Quoted(digits) + " is not a number: " + expected};
  const std::string newer = "newer than this game reads (format " +
                            std::to_string(RunFormatVersion) + "): a newer Tessarun wrote it";
  int64_t version = 0;
  // Digits too many to read are a format from far ahead, too.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), version).ec != std::errc())
    throw Refusal{versionColumn, "a run of a newer format, " + newer};
  if (version > RunFormatVersion)
    throw Refusal{versionColumn, "a run of format " + std::to_string(version) + ", " + newer};
  // The digits cannot hold a minus sign, so only 0 arrives here. Versions from 1 up to
  // RunFormatVersion go on and are read by the same rules.
  if (version < 1)
    throw Refusal{versionColumn, "there is no run format " + std::to_string(version)};
  // The version word ends with the comma before " game ".
  if (!word.ends_with(",") || !line.Take(" game "))
    throw Refusal{line.Column() - (word.ends_with(",") ? 1 : 0),
                  "the game's version is missing: " + expected};
  const int64_t gameColumn = line.Column();
  run.gameVersion = std::string(line.Word());
  if (run.gameVersion.empty()) throw Refusal{gameColumn, "the game's version is missing"};
  // Word stops only at a space, so a tab or control character could still be inside. The cast
  // makes bytes from 0x80 up compare as large, also where char is signed.
  for (char c : run.gameVersion)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
      throw Refusal{gameColumn, "the game's version " + Quoted(run.gameVersion) +
                                    " holds a character other than letters, digits and marks"};
  line.ExpectEnd();
}

std::string ReadDigest(LineReader& line, std::string_view lead, const char* file) {
  line.Expect(lead, std::string("expected '") + std::string(lead) + "' and the SHA-256 of " + file +
                        " here");
  const int64_t column = line.Column();
  const std::string_view digest = line.Word();
  // RunRefusal compares digests as plain text, so just one spelling is let in.
  if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    throw Refusal{column, std::string("the SHA-256 of ") + file +
                              " is to be 64 lower-case hex digits, not " + Quoted(digest)};
  line.ExpectEnd();
  return std::string(digest);
}

// Reads the rest of a checkpoint line into state, which holds the last checkpoint's values;
// whether each field was named goes to named.
void ReadFields(LineReader& line, PlayRecord& state, bool (&named)[PlayFieldCount]) {
  // The caller's array comes in uninitialised.
  for (bool& n : named) n = false;
  // A line with no fields is good: it says that nothing changed since the last checkpoint.
  while (!line.AtEnd()) {
    line.Expect(" ", "expected a space before the next field");
    const int64_t column = line.Column();
    const std::string_view name = line.Word();
    const std::optional<PlayField> field = FieldNamed(name);
    if (!field) throw Refusal{column, "unknown field " + Quoted(name)};
    bool& namedBefore = named[static_cast<int>(*field)];
    if (namedBefore)
      throw Refusal{column, "field '" + std::string(name) + "' named twice in one checkpoint"};
    namedBefore = true;
    line.Expect(" ", "expected a space and the value of " + std::string(name));
    // The bounds given to Number fit int32_t, so the cast loses nothing. The state changes field
    // by field; a refusal halfway leaves it partly updated, which does no harm because ReadRun
    // then returns no run.
    state[*field] = static_cast<int32_t>(
        IsFlag(*field) ? line.Number(0, 1, std::string(name) + "'s value")
                       : line.Number(INT32_MIN, INT32_MAX, std::string(name) + "'s value"));
  }
}

// The caller has already checked that a checkpoint stands at the last frame. As the first one is
// at FramesBeforePlay, the subtraction from `frames` below cannot go under zero.
void ReadResult(LineReader& line, RunResult& result, int64_t frames) {
  const int64_t column = line.Column();
  bool known = false;
  for (RunEnd end : Ends)
    if (line.Take(RunEndWords(end))) {
      result.end = end;
      known = true;
      break;
    }
  // The comma is tested too, so that a longer word such as "wonder" does not pass as "won".
  if (!known || !line.Rest().starts_with(","))
    throw Refusal{column, "unknown result " + Quoted(line.Rest().substr(0, line.Rest().find(','))) +
                              " (won, lost by falling, lost by hit points or left)"};
  line.Expect(", score ", "expected ', score N' after the result");
  // The numbers end at the comma that follows them.
  auto numberBeforeComma = [&](int64_t low, int64_t high, const std::string& what, bool last) {
    // Number reads up to a space and would take "500," with its comma. For "500, hit points 80"
    // the part is cut to "500" first; the last number has no comma after it and takes the rest.
    const std::string_view rest = line.Rest();
    const size_t comma = rest.find(',');
    LineReader part(last ? rest : rest.substr(0, comma));
    const int64_t start = line.Column();
    int64_t value;
    try {
      value = part.Number(low, high, what);
    } catch (Refusal& refusal) {
      // The part counts its columns from 1. With the number at column 21 of the line, its column 1
      // becomes 21; the bare throw passes on the same, corrected object.
      refusal.column += start - 1;
      throw;
    }
    line.Take(last ? rest : rest.substr(0, comma));
    return value;
  };
  result.score = static_cast<int32_t>(numberBeforeComma(INT32_MIN, INT32_MAX, "the score", false));
  line.Expect(", hit points ", "expected ', hit points N' after the score");
  result.hitPoints =
      static_cast<int32_t>(numberBeforeComma(INT32_MIN, INT32_MAX, "the hit points", false));
  line.Expect(", frames ", "expected ', frames N' after the hit points");
  const int64_t framesColumn = line.Column();
  result.playFrames = numberBeforeComma(0, MaxRunFrames, "the frames of play", true);
  if (result.playFrames > frames - FramesBeforePlay)
    throw Refusal{framesColumn, std::to_string(result.playFrames) +
                                    " frames of play, but the run holds " +
                                    std::to_string(frames - FramesBeforePlay) + " after the title"};
}

}  // namespace

// These words are part of the file format, since ReadResult matches them: changing one makes runs
// already written with it unreadable.
const char* RunEndWords(RunEnd end) {
  switch (end) {
    case RunEnd::Won:
      return "won";
    case RunEnd::LostByFalling:
      return "lost by falling";
    case RunEnd::LostByHitPoints:
      return "lost by hit points";
    case RunEnd::Left:
      return "left";
  }
  return "?";
}

int64_t Run::Frames() const {
  int64_t frames = 0;
  for (const KeyRun& run : keys) frames += run.frames;
  return frames;
}

// Checks nothing itself. The checkpoints are to be in rising frame order, and one beyond the last
// key frame is not written.
std::string WriteRun(const Run& run) {
  std::string text = std::string(FormatLead) + std::to_string(RunFormatVersion) +
                     std::string(GameLead) + run.gameVersion + "\n";
  text += std::string(MapLead) + run.mapSha256 + "\n";
  text += std::string(CollisionLead) + run.collisionSha256 + "\n";

  // Key lines end at every checkpoint, which follows them with what changed since the last.
  size_t next = 0;  // the next checkpoint
  // Null until the first checkpoint is out, which makes that one name all its fields, as ReadRun
  // demands. Afterwards it points into run.checkpoints, which does not change during the call.
  const PlayRecord* last = nullptr;
  int64_t frame = 0;  // frames written
  auto writeCheckpoint = [&] {
    const RunCheckpoint& checkpoint = run.checkpoints[next++];
    text += std::string(CheckpointLead) + std::to_string(checkpoint.frame);
    for (const PlayField field : AllPlayFields)
      if (!last || (*last)[field] != checkpoint.state[field])
        text += std::string(" ") + FieldName(field) + " " + std::to_string(checkpoint.state[field]);
    text += "\n";
    last = &checkpoint.state;
  };
  for (const KeyRun& keys : run.keys) {
    int64_t left = keys.frames;
    while (left > 0) {
      // Takes the whole stretch unless a checkpoint falls inside it. From frame 1, 500 frames of
      // Right with a checkpoint at 301 become "Right *300", the checkpoint, then "Right *200".
      int64_t take = left;
      if (next < run.checkpoints.size() && run.checkpoints[next].frame - frame < take)
        take = run.checkpoints[next].frame - frame;
      text += KeyLineText({keys.keys, take}) + "\n";
      frame += take;
      left -= take;
      // Moves on to a later checkpoint, so that the next distance taken is above zero and the loop
      // goes forward.
      while (next < run.checkpoints.size() && run.checkpoints[next].frame == frame)
        writeCheckpoint();
    }
  }
  text += std::string(ResultLead) + RunEndWords(run.result.end) + ", score " +
          std::to_string(run.result.score) + ", hit points " +
          std::to_string(run.result.hitPoints) + ", frames " +
          std::to_string(run.result.playFrames) + "\n";
  return text;
}

// The first three lines are known by position, the later ones by how they begin. The problem is
// filled in only when nothing is returned.
std::optional<Run> ReadRun(std::string_view text, RunProblem& problem) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a Windows editor's mark
  Run run;
  int64_t lineNumber = 0;
  int64_t frames = 0;
  bool haveResult = false;
  PlayRecord state{};
  try {
    while (!text.empty()) {
      ++lineNumber;
      // A last line without a line feed is read like the others, and a line feed at the very end
      // starts no further line.
      const size_t end = text.find('\n');
      std::string_view text_line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (text_line.ends_with('\r')) text_line.remove_suffix(1);
      LineReader line(text_line);
      if (lineNumber == 1) {
        ReadHeader(line, run);
      } else if (lineNumber == 2) {
        run.mapSha256 = ReadDigest(line, MapLead, "map.csv");
      } else if (lineNumber == 3) {
        run.collisionSha256 = ReadDigest(line, CollisionLead, "collision.csv");
      } else if (haveResult) {
        // Tested before the other kinds of line, so even a blank line after the result is refused.
        throw Refusal{1, "text after the result line, which ends a run"};
      } else if (line.Take(CheckpointLead)) {
        const int64_t column = line.Column();
        const int64_t frame = line.Number(0, MaxRunFrames, "the checkpoint's frame");
        // The number repeats what the key lines add up to, so a lost or altered key line shows at
        // the next checkpoint.
        if (frame != frames)
          throw Refusal{column, "a checkpoint at frame " + std::to_string(frame) +
                                    " after key lines of " + std::to_string(frames) + " frames"};
        const int64_t lastFrame = run.checkpoints.empty() ? 0 : run.checkpoints.back().frame;
        if (run.checkpoints.empty() && frame != FramesBeforePlay)
          throw Refusal{column,
                        "the first checkpoint is at frame " + std::to_string(FramesBeforePlay) +
                            ", the title frame that starts play, not " + std::to_string(frame)};
        // The frame count does not fall and a key line adds at least 1, so equality is the only
        // way for checkpoints not to rise.
        if (!run.checkpoints.empty() && frame == lastFrame)
          throw Refusal{column, "a second checkpoint at frame " + std::to_string(frame)};
        bool named[PlayFieldCount];
        ReadFields(line, state, named);
        // Later checkpoints build on the state of the one before; the first has nothing to build
        // on but zeros.
        if (run.checkpoints.empty())
          for (const PlayField field : AllPlayFields)
            if (!named[static_cast<int>(field)])
              throw Refusal{line.Column(), std::string("the first checkpoint names every field: ") +
                                               FieldName(field) + " is missing"};
        run.checkpoints.push_back({frame, state});
      } else if (line.Take(ResultLead)) {
        // Also ensures that a run with a result has a checkpoint, which the call to back() after
        // the try block depends on.
        if (run.checkpoints.empty() || run.checkpoints.back().frame != frames)
          throw Refusal{1, "no checkpoint at the run's last frame (" + std::to_string(frames) +
                               ") before its result"};
        ReadResult(line, run.result, frames);
        haveResult = true;
      } else if (text_line.starts_with("#")) {
        throw Refusal{1,
                      "unknown comment line: a run's comments are its first three lines, '# "
                      "at' checkpoints and the '# result' line"};
      } else if (text_line.find_first_not_of(" \t") == std::string_view::npos) {
        throw Refusal{1, "a blank line: a run has none"};
      } else {
        if (const size_t hash = text_line.find('#'); hash != std::string_view::npos)
          throw Refusal{static_cast<int64_t>(hash) + 1,
                        "a comment after keys: a run's comments stand on lines of their own"};
        KeyRun keys;
        if (KeyLineProblem bad = ReadKeyLine(text_line, keys); !bad.message.empty())
          throw Refusal{bad.column, bad.message};
        const int64_t lastFrame = run.checkpoints.empty() ? 0 : run.checkpoints.back().frame;
        // Before the first checkpoint the key lines may reach the title frame and no further;
        // after that, each checkpoint opens a new stretch of FramesBetweenCheckpoints.
        const int64_t limit =
            run.checkpoints.empty() ? FramesBeforePlay : lastFrame + FramesBetweenCheckpoints;
        // Compared by subtraction because a repeat count can be as large as int64_t holds, and
        // adding it to `frames` first could overflow. Since `frames` stays at or below the limit,
        // the difference is not negative.
        if (keys.frames > limit - frames) {
          const size_t star = text_line.find('*');
          throw Refusal{star == std::string_view::npos ? 1 : static_cast<int64_t>(star) + 1,
                        run.checkpoints.empty()
                            ? "the first checkpoint is to follow frame " +
                                  std::to_string(FramesBeforePlay) + ", the title frame"
                            : "more than " + std::to_string(FramesBetweenCheckpoints) +
                                  " frames after the checkpoint at frame " +
                                  std::to_string(lastFrame) + " without the next"};
        }
        // Undoes the cuts WriteRun makes at checkpoints: "Right *300" and "Right *200" on either
        // side of one become a single stretch of 500 frames.
        if (!run.keys.empty() && run.keys.back().keys == keys.keys)
          run.keys.back().frames += keys.frames;
        else
          run.keys.push_back(keys);
        frames += keys.frames;
      }
    }
    if (lineNumber < 3)
      throw Refusal{1, lineNumber == 0 ? "an empty file: a run begins with '# tessarun run " +
                                             std::to_string(RunFormatVersion) + ", game VERSION'"
                                       : "the file ends within the run's first three lines"};
    if (!haveResult) {
      // Points at the line after the last, where the result was due.
      ++lineNumber;
      throw Refusal{1, "the file ends without the run's '# result' line"};
    }
  } catch (const Refusal& refusal) {
    problem = {lineNumber > 0 ? lineNumber : 1, refusal.column, refusal.message};
    return std::nullopt;
  }
  if (run.checkpoints.back().frame > MaxRunFrames) {
    problem = {lineNumber, 1, "a run longer than a day of frames"};
    return std::nullopt;
  }
  return run;
}

std::string RunProblemText(const std::string& file, const RunProblem& problem) {
  return file + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
         problem.message;
}

// For 61 frames, (6100 + 30) / 60 gives 102 hundredths, printed as "1.02 s": the 30 is half the
// divisor, and %02d keeps the zero after the point.
std::string RunResultText(const RunResult& result) {
  // Hundredths of a second at 60 frames a second, rounded to the nearest.
  const int64_t hundredths = (result.playFrames * 100 + 30) / 60;
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%" PRId64 ".%02d", hundredths / 100,
                static_cast<int>(hundredths % 100));
  return std::string(RunEndWords(result.end)) + " in " + std::to_string(result.playFrames) +
         " frames (" + seconds + " s), score " + std::to_string(result.score) + ", hit points " +
         std::to_string(result.hitPoints);
}
