// Pixel art kept as text: palettes (one character, one colour) and frames (grids of those
// characters), read from the files in tools/assets/art, and the sheet list that says which
// frames make which picture file.
//
//   palette hero                 palette hero-hurt from hero
//     .  transparent               T  f06060        # only what differs
//     K  1c1826                  end
//   end
//
//   frame hero-idle-0 30x50 palette hero
//   ..............KKK.............   <- exactly 30 characters, 50 such lines
//   end
//
//   # sheets.txt: file, scale, frames left to right; "frame/palette" draws with another palette
//   img/player.png  1  hero-idle-0 hero-idle-1
#pragma once

#include <map>
#include <string>
#include <vector>

#include "image.h"
#include "text_source.h"

struct Palette {
  std::map<char, Rgba> colors;
};

struct Frame {
  std::string name;
  int width = 0, height = 0;
  std::string palette;
  std::vector<std::string> rows;
  std::string where;  // "path:line" of the frame's first line, for messages
};

struct SheetEntry {
  std::string path;  // the picture file, relative to the output folder
  int scale = 1;     // every art pixel becomes scale x scale pixels
  std::vector<std::string> frames;  // "name" or "name/palette"
  std::string where;
};

class PixelArt {
 public:
  // Reads palettes and frames from a source file; may be called for several files.
  void Load(const SourceFile& file);
  // Reads the sheet list.
  std::vector<SheetEntry> LoadSheets(const SourceFile& file) const;

  // One frame as a picture, at scale 1; "name/palette" uses that palette instead.
  Image Render(const std::string& frameRef) const;
  // The frames of a sheet side by side, scaled; all must have the same size.
  Image RenderSheet(const SheetEntry& sheet) const;

  const Palette& palette(const std::string& name) const;
  bool HasFrame(const std::string& name) const { return frames_.count(name) != 0; }

 private:
  std::map<std::string, Palette> palettes_;
  std::map<std::string, Frame> frames_;
};
