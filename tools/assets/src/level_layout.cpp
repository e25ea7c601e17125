// Turning the text layout into tile numbers and solid marks, and writing the CSV files.
#include "level_layout.h"

#include <map>
#include <stdexcept>

namespace {

// One legend line. The tile name stays unresolved here because "ground" and "platform" turn into
// different tiles depending on a cell's neighbours, while the solid mark is the same wherever the
// character appears.
struct LegendEntry {
  std::string draws;  // a tile name, "ground" or "platform"
  bool solid = false;
};

// Keys the legend by the quoted character. A line that doesn't open with a quote has to be blank
// or a comment, so a stray line stops the read instead of being skipped.
std::map<char, LegendEntry> ReadLegend(const SourceFile& file) {
  std::map<char, LegendEntry> legend;
  for (const auto& line : file.lines) {
    const std::string& text = line.text;
    if (text.empty() || text[0] != '\'') {
      if (!IsBlankOrComment(text)) throw SourceError(file.path, line.number, "an entry starts with a quoted character, like '#'");
      continue;
    }
    // The length is tested first, so text[2] is only read when it exists. A bare '#' with nothing
    // after it has 3 characters and fails here.
    if (text.size() < 4 || text[2] != '\'') throw SourceError(file.path, line.number, "expected a character in quotes, like '#'");
    const char ch = text[1];
    // Words() would take a '#' for a comment, so the description is split off by position.
    std::vector<std::string> words;
    std::string word;
    // Starts just past the closing quote and runs one step beyond the end, where a made-up space
    // closes the last word. Words after the second are description and go unused.
    for (size_t i = 3; i <= text.size(); ++i) {
      const char c = i < text.size() ? text[i] : ' ';
      if (c == ' ' || c == '\t') {
        if (!word.empty()) words.push_back(word), word.clear();
      } else {
        word += c;
      }
    }
    if (words.size() < 2 || (words[1] != "solid" && words[1] != "open"))
      throw SourceError(file.path, line.number, "expected: 'C'  TILE  solid|open  description");
    if (legend.count(ch)) throw SourceError(file.path, line.number, std::string("'") + ch + "' is listed twice");
    legend[ch] = {words[0], words[1] == "solid"};
  }
  return legend;
}

// The position in tileNames is the number written to the map, so reordering the tile row renumbers
// the level.
int TileNumber(const std::vector<std::string>& tileNames, const std::string& name) {
  for (size_t i = 0; i < tileNames.size(); ++i)
    if (tileNames[i] == name) return static_cast<int>(i);
  throw std::runtime_error("the tile row has no tile '" + name + "'");
}

}  // namespace

// Works in two passes: the first stores characters and solid marks, the second picks tiles, since
// a ground cell needs the cells beside and above it. Layout rows may come in any order, as each is
// placed by its own number.
LevelGrid BuildLevel(const SourceFile& layout, const SourceFile& legendFile,
                     const std::vector<std::string>& tileNames) {
  const auto legend = ReadLegend(legendFile);
  // Called only for its exception: a misspelt plain tile name is reported even if no cell uses
  // that character. "ground" and "platform" are skipped because they aren't tile names themselves.
  for (const auto& [ch, entry] : legend)
    if (entry.draws != "ground" && entry.draws != "platform") TileNumber(tileNames, entry.draws);

  LevelGrid level;
  std::vector<bool> seen(LevelRows, false);
  for (const auto& line : layout.lines) {
    const std::string& text = line.text;
    if (text.size() < 2 || !isdigit(static_cast<unsigned char>(text[0])) || !isdigit(static_cast<unsigned char>(text[1]))) {
      continue;  // a note or a ruler
    }
    // Two digits give 0 to 99 ("07" is 0 * 10 + 7 = 7), so only the upper bound needs a test, and
    // it must come before seen[row] is indexed.
    const int row = (text[0] - '0') * 10 + (text[1] - '0');
    if (row >= LevelRows) throw SourceError(layout.path, line.number, "the level has rows 00 to 26");
    if (seen[row]) throw SourceError(layout.path, line.number, "row " + text.substr(0, 2) + " twice");
    seen[row] = true;
    // With 144 columns the line is exactly 148 characters long, and column c sits at text[4 + c].
    if (text.size() != 4 + LevelColumns || text.substr(2, 2) != "  ")
      throw SourceError(layout.path, line.number, "a row is its number, two spaces and 144 characters");
    for (int column = 0; column < LevelColumns; ++column) {
      const char ch = text[4 + column];
      const auto entry = legend.find(ch);
      if (entry == legend.end())
        throw SourceError(layout.path, line.number, std::string("'") + ch + "' (column " + std::to_string(column) + ") is not in the legend");
      level.layout[column][row] = ch;
      level.solid[column][row] = entry->second.solid;
    }
  }
  // After this check every cell holds a character found in the legend, which legend.at() in the
  // second pass depends on.
  for (int row = 0; row < LevelRows; ++row)
    if (!seen[row]) throw SourceError(layout.path, 1, "row " + std::to_string(row) + " is missing");

  // Tiles, now that every neighbour is known.
  auto same = [&](int column, int row, char ch) {
    // Compares layout characters, not what they draw, so two characters that both draw "ground"
    // still form an edge where they meet. Cells outside the grid never match.
    return column >= 0 && column < LevelColumns && row >= 0 && row < LevelRows && level.layout[column][row] == ch;
  };
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const char ch = level.layout[column][row];
      const LegendEntry& entry = legend.at(ch);
      // The level's two ends count as more of the same, so the ground runs off the edges.
      const bool left = column == 0 || same(column - 1, row, ch);
      const bool right = column == LevelColumns - 1 || same(column + 1, row, ch);
      std::string name = entry.draws;
      if (name == "ground") {
        // Row 0 has nothing above it, so ground there counts as a top and gets grass.
        const bool top = !same(column, row - 1, ch);
        if (top && !left && !right)
          throw SourceError(layout.path, 1, "ground one cell wide at column " + std::to_string(column) + ", row " + std::to_string(row));
        const char* base = top ? "tile-grass" : "tile-dirt";
        // In a three-cell strip of top ground the tiles become tile-grass-left, tile-grass and
        // tile-grass-right.
        name = std::string(base) + (!left ? "-left" : !right ? "-right" : "");
      } else if (name == "platform") {
        if (!left && !right)
          throw SourceError(layout.path, 1, "platform one cell wide at column " + std::to_string(column) + ", row " + std::to_string(row));
        name = !left ? "tile-platform-left" : !right ? "tile-platform-right" : "tile-platform";
      }
      // The composed names are first looked up here, so an edge tile absent from the tile row is
      // noticed only when a cell needs it.
      level.tile[column][row] = TileNumber(tileNames, name);
    }
  return level;
}

namespace {
// Rows form the outer loop although the arrays are indexed [column][row], so each text line is one
// level row from left to right.
std::string Csv(const LevelGrid& level, bool collision) {
  std::string out;
  for (int row = 0; row < LevelRows; ++row) {
    for (int column = 0; column < LevelColumns; ++column) {
      if (column) out += ',';
      out += std::to_string(collision ? (level.solid[column][row] ? 1 : 0) : level.tile[column][row]);
    }
    out += "\n";
  }
  return out;
}
}  // namespace

std::string MapCsv(const LevelGrid& level) { return Csv(level, false); }
std::string CollisionCsv(const LevelGrid& level) { return Csv(level, true); }
