// Reading palettes, frames and the sheet list, and turning frames into pictures.
#include "pixel_art.h"

#include <stdexcept>

namespace {

// "30x50" -> 30, 50.
bool ParseSize(const std::string& word, int& w, int& h) {
  // Splits at the first 'x'. In "30x50x2" the second part is "50x2", of which stoi reads 2
  // characters out of 4, so the size is refused.
  const size_t x = word.find('x');
  if (x == std::string::npos) return false;
  try {
    // stoi stops quietly at the first character it can't use; comparing the count it consumed with
    // the length is what rejects trailing text.
    size_t used = 0;
    w = std::stoi(word.substr(0, x), &used);
    if (used != x) return false;
    h = std::stoi(word.substr(x + 1), &used);
    return used == word.size() - x - 1 && w > 0 && h > 0;
  } catch (const std::exception&) {
    // stoi throws when there are no digits or the number doesn't fit an int. The width may already
    // be set by then, so w and h mean nothing after a false result.
    return false;
  }
}

}  // namespace

// Adds to the palettes and frames already loaded, so names must be unique across all loaded files
// and a palette must come before whatever refers to it. Each block is consumed by an inner loop
// that advances the same index i.
void PixelArt::Load(const SourceFile& file) {
  const auto& lines = file.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto words = Words(lines[i].text);
    if (words.empty()) continue;
    // Keeps the block's opening line for errors about the whole block, since i moves on while its
    // body is read.
    const int at = lines[i].number;
    if (words[0] == "palette") {
      if (words.size() != 2 && !(words.size() == 4 && words[2] == "from"))
        throw SourceError(file.path, at, "expected: palette NAME [from BASE]");
      if (palettes_.count(words[1])) throw SourceError(file.path, at, "palette '" + words[1] + "' is defined twice");
      Palette palette;
      if (words.size() == 4) {
        auto base = palettes_.find(words[3]);
        if (base == palettes_.end()) throw SourceError(file.path, at, "no palette '" + words[3] + "' before this one");
        // Starts from a copy of the base, so the entries below can add or replace colours without
        // changing the base palette.
        palette = base->second;
      }
      // Leaves i on the "end" line; the outer loop's own increment then steps past it.
      for (++i;; ++i) {
        if (i >= lines.size()) throw SourceError(file.path, at, "palette without 'end'");
        const auto entry = Words(lines[i].text);
        if (entry.empty()) continue;
        if (entry[0] == "end") break;
        Rgba color;
        if (entry.size() != 2 || entry[0].size() != 1)
          throw SourceError(file.path, lines[i].number, "expected: CHARACTER COLOUR");
        if (entry[1] == "transparent") color = Transparent;
        else if (!ParseHexColor(entry[1], color))
          throw SourceError(file.path, lines[i].number, "'" + entry[1] + "' is not a colour like 1c1826");
        // A later entry for the same character wins, which is how a derived palette overrides an
        // inherited colour.
        palette.colors[entry[0][0]] = color;
      }
      palettes_[words[1]] = palette;
    } else if (words[0] == "frame") {
      Frame frame;
      if (words.size() != 5 || words[3] != "palette" || !ParseSize(words[2], frame.width, frame.height))
        throw SourceError(file.path, at, "expected: frame NAME WIDTHxHEIGHT palette PALETTE");
      frame.name = words[1];
      frame.palette = words[4];
      // Remembered so that Render can still point to the drawing when a colour is missing long
      // after the file was read.
      frame.where = file.path + ":" + std::to_string(at);
      if (!palettes_.count(frame.palette)) throw SourceError(file.path, at, "no palette '" + frame.palette + "' before this frame");
      if (frames_.count(frame.name)) throw SourceError(file.path, at, "frame '" + frame.name + "' is drawn twice");
      for (++i;; ++i) {
        if (i >= lines.size()) throw SourceError(file.path, at, "frame without 'end'");
        // Rows are taken as raw text, not split into words, because every character is a pixel.
        // For the same reason a blank line isn't skipped here, and "end" must stand alone without
        // spaces.
        const std::string& row = lines[i].text;
        if (row == "end") break;
        if (static_cast<int>(row.size()) != frame.width)
          throw SourceError(file.path, lines[i].number, "row of " + std::to_string(row.size()) + " characters in a frame " + std::to_string(frame.width) + " wide");
        // The palette is known to exist from the check above, so operator[] doesn't create an
        // empty one.
        for (char ch : row)
          if (!palettes_[frame.palette].colors.count(ch))
            throw SourceError(file.path, lines[i].number, std::string("'") + ch + "' is not in palette " + frame.palette);
        frame.rows.push_back(row);
      }
      if (static_cast<int>(frame.rows.size()) != frame.height)
        throw SourceError(file.path, at, "frame has " + std::to_string(frame.rows.size()) + " rows, not " + std::to_string(frame.height));
      frames_[frame.name] = frame;
    } else {
      throw SourceError(file.path, at, "expected 'palette' or 'frame', found '" + words[0] + "'");
    }
  }
}

// Needs the art files loaded first, as each frame reference is checked against the stored frames
// and palettes.
std::vector<SheetEntry> PixelArt::LoadSheets(const SourceFile& file) const {
  std::vector<SheetEntry> sheets;
  for (const auto& line : file.lines) {
    const auto words = Words(line.text);
    if (words.empty()) continue;
    // Guarantees at least one frame per sheet, which RenderSheet needs when it reads frames[0].
    if (words.size() < 3) throw SourceError(file.path, line.number, "expected: FILE SCALE FRAME...");
    SheetEntry sheet;
    sheet.path = words[0];
    sheet.scale = ParseInt(words[1], file, line.number);
    if (sheet.scale < 1) throw SourceError(file.path, line.number, "scale must be 1 or more");
    sheet.frames.assign(words.begin() + 2, words.end());
    sheet.where = file.path + ":" + std::to_string(line.number);
    for (const auto& ref : sheet.frames) {
      // A reference is NAME or NAME/PALETTE: "walk/red" gives "walk" here and "red" below. Without
      // a slash, find returns npos and substr keeps the whole text.
      const std::string name = ref.substr(0, ref.find('/'));
      if (!frames_.count(name)) throw SourceError(file.path, line.number, "no frame '" + name + "'");
      if (ref.find('/') != std::string::npos && !palettes_.count(ref.substr(ref.find('/') + 1)))
        throw SourceError(file.path, line.number, "no palette in '" + ref + "'");
    }
    sheets.push_back(sheet);
  }
  return sheets;
}

// Returns a reference into the stored palettes, not a copy, so it must not outlive this object.
const Palette& PixelArt::palette(const std::string& name) const {
  auto it = palettes_.find(name);
  if (it == palettes_.end()) throw std::runtime_error("no palette '" + name + "'");
  return it->second;
}

// A palette after the slash replaces the frame's own, so one drawing can appear in several
// colourings.
Image PixelArt::Render(const std::string& frameRef) const {
  const size_t slash = frameRef.find('/');
  const auto it = frames_.find(frameRef.substr(0, slash));
  if (it == frames_.end()) throw std::runtime_error("no frame '" + frameRef + "'");
  const Frame& frame = it->second;
  const Palette& pal = palette(slash == std::string::npos ? frame.palette : frameRef.substr(slash + 1));
  Image image(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      // Load checked the rows against the frame's own palette only; a substituted palette may lack
      // a character, and that shows up here.
      const auto color = pal.colors.find(frame.rows[y][x]);
      if (color == pal.colors.end())
        throw std::runtime_error(frame.where + ": '" + frame.rows[y][x] + "' is not in the palette of " + frameRef);
      image.Set(x, y, color->second);
    }
  return image;
}

// Lays the frames side by side in list order, so a frame's index times the frame width is its left
// edge. The first frame sets the size the others must match.
Image PixelArt::RenderSheet(const SheetEntry& sheet) const {
  std::vector<Image> frames;
  for (const auto& ref : sheet.frames) frames.push_back(Render(ref));
  const int w = frames[0].width(), h = frames[0].height();
  Image out(w * static_cast<int>(frames.size()), h);
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].width() != w || frames[i].height() != h)
      throw std::runtime_error(sheet.where + ": frames of different sizes in one sheet");
    // Paste rather than Draw, so that partly transparent pixels keep their exact colour and alpha.
    out.Paste(frames[i], static_cast<int>(i) * w, 0);
  }
  // Scaling comes last and covers the whole strip: two 15x25 frames make 30x25, and scale 2 turns
  // that into 60x50.
  return out.ScaledUp(sheet.scale);
}
