// Reading a level from a Tiled map with pugixml, as tiled_map.h describes.
//
// pugixml builds the tree but, to be fast, lets some XML through that is not well-formed: a
// second map after the first (a file saved twice into one), a repeated attribute, an unknown
// entity, a control character. Tiled's own reader refuses such a file, and so does the game:
// expat, a conforming parser, reads the XML once more only to find what pugixml let through.
//
// pugixml gives byte offsets (of a fault in the XML, of an element's name, of a text's first
// byte); they are turned into a line and column here. The layers' CSV is read from the file's
// own bytes at the offset of its text, so that every tile number is placed exactly: the XML is
// read as UTF-8 and without pugixml's line-end conversion, which keeps the offsets those of the
// file.
#include "stage/tiled_map.h"

#include <expat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace {

// Tiled keeps a tile's flips and rotation in the top four bits of its gid.
constexpr uint64_t FlipBits = 0xF0000000u;
constexpr uint64_t LargestGid = 0xFFFFFFFFu;
constexpr int64_t LevelCells = int64_t{LevelColumns} * LevelRows;
constexpr int TileSize = 40;  // a cell's width and height in pixels

// A refusal, thrown with the byte offset it is about.
struct Refusal {
  ptrdiff_t offset;
  std::string message;
};

struct Tileset {
  uint64_t firstGid;
  std::string name;
};

// What each layer takes.
struct LayerKind {
  const char* layer;
  const char* tileset;  // the tileset whose tiles it takes
  const char* file;     // that tileset's file, as the generator names it
  const char* tile;     // what the tileset holds, for messages: "tile", "mark"
  int maxValue;
  const char* range;  // what 0 to maxValue are
};
constexpr LayerKind MapLayer{
    "map",  "tiles", "tiles.tsx",
    "tile", 15,      "the first 16 of the sheet's top row; the rest is the backdrop"};
constexpr LayerKind CollisionLayer{"collision", "collision", "collision.tsx",
                                   "mark",      1,           "0 open, 1 solid"};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The attribute is there and holds the number, in digits alone.
bool IsNumber(const pugi::xml_attribute& value, long long number) {
  return value && value.as_llong(-1) == number &&
         std::strspn(value.value(), "0123456789") == std::strlen(value.value());
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name a tileset is known by: its file's name without the folder and the extension, or the
// name it carries when it is embedded in the map.
std::string TilesetName(const pugi::xml_node& tileset) {
  const std::string source = tileset.attribute("source").value();
  if (source.empty()) return tileset.attribute("name").value();
  std::string name = source.substr(source.find_last_of("/\\") + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

class Reader {
 public:
  explicit Reader(std::string_view xml) : xml_(xml) {}

  void Read(TiledLevel& level) {
    pugi::xml_document document;
    // UTF-8, as Tiled writes, and line ends left as they are: the offsets stay the file's.
    const unsigned options = pugi::parse_default & ~pugi::parse_eol;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml_.data(), xml_.size(), options, pugi::encoding_utf8);
    if (parsed.status == pugi::status_no_document_element)
      throw Refusal{0, "not a Tiled map: no XML element in it"};
    if (!parsed)
      throw Refusal{parsed.offset,
                    std::string("not a Tiled map: broken XML (") + parsed.description() + ")"};
    CheckWellFormed();
    const pugi::xml_node map = document.document_element();
    if (std::strcmp(map.name(), "map") != 0)
      throw Refusal{Start(map), std::string("not a Tiled map: its first element is <") +
                                    map.name() + ">, a map's is <map>"};
    if (map.attribute("infinite").as_int() != 0)
      throw Refusal{AttributeStart(map, "infinite"),
                    "an infinite map; the level is 144 x 27 tiles: untick Infinite in Tiled's "
                    "Map > Map Properties"};
    CheckOrientation(map);
    CheckSize(map, "width", "the map");
    CheckSize(map, "height", "the map");
    CheckTileSize(map);

    for (const pugi::xml_node& tileset : map.children("tileset")) ReadTileset(tileset);
    pugi::xml_node layers[2];
    FindLayers(map, layers);
    for (int i = 0; i < 2; ++i)
      if (!layers[i])
        throw Refusal{Start(map), std::string("no tile layer named ") +
                                      Quoted(i == 0 ? "map" : "collision") +
                                      "; the level needs both, 'map' and 'collision'"};
    ReadLayer(layers[0], MapLayer, level.map);
    ReadLayer(layers[1], CollisionLayer, level.collision);
  }

  // Refuses what pugixml read but a conforming parser does not: the first place the XML is not
  // well-formed, in expat's words.
  void CheckWellFormed() const {
    struct Depth {
      XML_Parser parser;
      int elements = 0;        // open elements
      XML_Index rootEnd = -1;  // where the document's element ends, once it has
    };
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                         XML_ParserFree);
    if (!parser) throw Refusal{0, "not read: no memory for the XML parser"};
    Depth depth{parser.get()};
    XML_SetUserData(parser.get(), &depth);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char*, const XML_Char**) {
          ++static_cast<Depth*>(data)->elements;
        },
        [](void* data, const XML_Char*) {
          Depth& depth = *static_cast<Depth*>(data);
          if (--depth.elements == 0) depth.rootEnd = XML_GetCurrentByteIndex(depth.parser);
        });
    // In pieces that an int can count.
    constexpr size_t Piece = size_t{1} << 24;
    size_t at = 0;
    XML_Status status = XML_STATUS_OK;
    do {
      const size_t length = std::min(Piece, xml_.size() - at);
      const bool last = at + length == xml_.size();
      status = XML_Parse(parser.get(), xml_.data() + at, static_cast<int>(length), last);
      at += length;
    } while (status == XML_STATUS_OK && at < xml_.size());
    if (status == XML_STATUS_OK) return;
    const XML_Error error = XML_GetErrorCode(parser.get());
    std::string message =
        std::string("not a Tiled map: broken XML (") + XML_ErrorString(error) + ")";
    if (error == XML_ERROR_JUNK_AFTER_DOC_ELEMENT && depth.rootEnd >= 0)
      message += ": a file holds one map, and its map ends on line " +
                 std::to_string(Place({static_cast<ptrdiff_t>(depth.rootEnd), ""}).line);
    throw Refusal{static_cast<ptrdiff_t>(XML_GetCurrentByteIndex(parser.get())), message};
  }

  LevelProblem Place(const Refusal& refusal) const {
    const size_t end =
        std::min(static_cast<size_t>(std::max<ptrdiff_t>(refusal.offset, 0)), xml_.size());
    int64_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < end; ++i)
      if (xml_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    return {line, static_cast<int64_t>(end - lineStart) + 1, refusal.message};
  }

 private:
  // Where an element begins: its '<', one before the name whose offset pugixml keeps.
  static ptrdiff_t Start(const pugi::xml_node& element) { return element.offset_debug() - 1; }

  // Where the attribute's name stands in the element's start tag, or the element's start when it
  // has none. The tag is read again from the file, as pugixml keeps no offset of attributes.
  ptrdiff_t AttributeStart(const pugi::xml_node& element, const char* name) const {
    size_t at = static_cast<size_t>(element.offset_debug()) + std::strlen(element.name());
    while (at < xml_.size()) {
      while (at < xml_.size() && IsXmlSpace(xml_[at])) ++at;
      if (at >= xml_.size() || xml_[at] == '>' || xml_[at] == '/') break;
      const size_t nameStart = at;
      while (at < xml_.size() && xml_[at] != '=' && !IsXmlSpace(xml_[at])) ++at;
      const std::string_view found = xml_.substr(nameStart, at - nameStart);
      if (found == name) return static_cast<ptrdiff_t>(nameStart);
      at = xml_.find_first_of("\"'", at);  // past the value, whichever quote it has
      if (at == std::string_view::npos) break;
      at = xml_.find(xml_[at], at + 1);
      if (at == std::string_view::npos) break;
      ++at;
    }
    return Start(element);
  }

  // The element's width or height, where it has one, against the level's.
  void CheckSize(const pugi::xml_node& element, const char* attribute,
                 const std::string& what) const {
    const bool width = std::strcmp(attribute, "width") == 0;
    const pugi::xml_attribute value = element.attribute(attribute);
    if (!value) return;
    if (IsNumber(value, width ? LevelColumns : LevelRows)) return;
    throw Refusal{AttributeStart(element, attribute),
                  what + " is " + element.attribute("width").value() + " x " +
                      element.attribute("height").value() +
                      " tiles; the level is 144 x 27 (Tiled's Map > Resize Map)"};
  }

  // The level is a grid of squares, drawn as they are: Tiled's isometric, staggered and
  // hexagonal maps place their cells otherwise.
  void CheckOrientation(const pugi::xml_node& map) const {
    const pugi::xml_attribute orientation = map.attribute("orientation");
    if (std::strcmp(orientation.value(), "orthogonal") == 0) return;
    const std::string is =
        orientation ? std::string("is ") + orientation.value() : "has no orientation";
    throw Refusal{
        orientation ? AttributeStart(map, "orientation") : Start(map),
        "the map " + is + "; the level is orthogonal (Tiled's Map > Map Properties: Orientation)"};
  }

  // A map's tiles are the game's cells, 40 x 40 pixels: on another grid Tiled shows the level
  // otherwise than the game draws it.
  void CheckTileSize(const pugi::xml_node& map) const {
    const char* wrong = nullptr;
    for (const char* attribute : {"tilewidth", "tileheight"})
      if (!wrong && !IsNumber(map.attribute(attribute), TileSize)) wrong = attribute;
    if (!wrong) return;
    const auto shown = [&](const char* attribute) {
      const pugi::xml_attribute value = map.attribute(attribute);
      return value ? std::string(value.value()) : std::string("?");
    };
    throw Refusal{map.attribute(wrong) ? AttributeStart(map, wrong) : Start(map),
                  "the map's tiles are " + shown("tilewidth") + " x " + shown("tileheight") +
                      " pixels; the game's are 40 x 40 (Tiled's Map > Map Properties: Tile Width, "
                      "Tile Height)"};
  }

  void ReadTileset(const pugi::xml_node& tileset) {
    const pugi::xml_attribute firstGid = tileset.attribute("firstgid");
    const unsigned long long gid = firstGid.as_ullong(0);
    if (gid == 0 || gid > LargestGid)
      throw Refusal{AttributeStart(tileset, "firstgid"),
                    "a tileset without a firstgid from 1 up; Tiled gives every tileset of a map "
                    "one"};
    tilesets_.push_back({gid, TilesetName(tileset)});
  }

  // The tile layers named "map" and "collision", also inside groups of layers.
  void FindLayers(const pugi::xml_node& parent, pugi::xml_node (&layers)[2]) const {
    for (const pugi::xml_node& node : parent.children()) {
      if (std::strcmp(node.name(), "group") == 0) {
        FindLayers(node, layers);
        continue;
      }
      if (std::strcmp(node.name(), "layer") != 0) continue;
      const std::string name = node.attribute("name").value();
      const int index = name == "map" ? 0 : name == "collision" ? 1 : -1;
      if (index < 0) continue;
      if (layers[index]) {
        const LevelProblem first = Place({Start(layers[index]), ""});
        throw Refusal{Start(node), "a second tile layer named " + Quoted(name) +
                                       " (the first is on line " + std::to_string(first.line) +
                                       "); the level has one of each"};
      }
      layers[index] = node;
    }
  }

  void ReadLayer(const pugi::xml_node& layer, const LayerKind& kind, LevelNumbers& out) {
    const std::string what = std::string("layer ") + Quoted(kind.layer);
    CheckSize(layer, "width", what);
    CheckSize(layer, "height", what);
    const pugi::xml_node data = layer.child("data");
    if (!data) throw Refusal{Start(layer), what + " has no <data>"};
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    const std::string use =
        "; import reads CSV, Tiled's default: set Map > Map Properties > Tile Layer Format to CSV "
        "and save again";
    if (!data.attribute("encoding"))
      throw Refusal{Start(data), what + " is stored as XML <tile> elements" + use};
    if (encoding == "base64")
      throw Refusal{
          AttributeStart(data, "encoding"),
          what + " is stored as base64" +
              (compression.empty() ? " (uncompressed)" : ", compressed with " + compression) + use};
    if (encoding != "csv")
      throw Refusal{
          AttributeStart(data, "encoding"),
          what + " is stored in an encoding Tiled does not know, " + Quoted(encoding) + use};

    kind_ = &kind;
    what_ = what;
    out_ = &out;
    count_ = 0;
    inNumber_ = false;
    numberEnded_ = false;
    afterComma_ = false;
    end_ = Start(data);
    for (const pugi::xml_node& child : data.children()) {
      if (child.type() == pugi::node_element)
        throw Refusal{
            Start(child),
            std::string("<") + child.name() + "> in the data of " + what +
                ", where Tiled's CSV has only tile numbers and commas" +
                (std::strcmp(child.name(), "chunk") == 0 ? " (chunks are an infinite map's)" : "")};
      const size_t from = static_cast<size_t>(child.offset_debug());
      // Text runs to the next tag; a CDATA section's bytes are its value, unchanged.
      size_t to = child.type() == pugi::node_cdata ? from + std::strlen(child.value())
                                                   : xml_.find('<', from);
      if (to == std::string_view::npos || to > xml_.size()) to = xml_.size();
      for (size_t at = from; at < to; ++at) Take(xml_[at], static_cast<ptrdiff_t>(at));
      end_ = static_cast<ptrdiff_t>(to);
    }
    if (inNumber_ || numberEnded_)
      Store();
    else if (afterComma_)
      throw Refusal{lastComma_, "a comma with no tile number after it, in " + what};
    if (count_ < LevelCells)
      throw Refusal{end_, what + " has " + std::to_string(count_) +
                              " tiles; the level has 144 x 27 = " + std::to_string(LevelCells)};
  }

  void Take(char c, ptrdiff_t at) {
    if (c >= '0' && c <= '9') {
      if (numberEnded_) throw Refusal{at, "a tile number where a comma belongs, in " + what_};
      if (!inNumber_) {
        inNumber_ = true;
        number_ = 0;
        numberStart_ = at;
      }
      // Held just above the largest gid, so that a number of any length stays too large.
      number_ = std::min<uint64_t>(number_ * 10 + static_cast<uint64_t>(c - '0'), LargestGid + 1);
    } else if (IsXmlSpace(c)) {
      if (inNumber_) {
        inNumber_ = false;
        numberEnded_ = true;
      }
    } else if (c == ',') {
      if (!inNumber_ && !numberEnded_)
        throw Refusal{at, "a comma with no tile number before it, in " + what_};
      Store();
      afterComma_ = true;
      lastComma_ = at;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      char shown[16];
      if (byte >= 0x21 && byte < 0x7F)
        std::snprintf(shown, sizeof shown, "'%c'", c);
      else
        std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
      throw Refusal{at, std::string(shown) + " in the data of " + what_ +
                            ", where Tiled's CSV has only tile numbers and commas"};
    }
  }

  // The number read is the next cell's, left to right, then down.
  void Store() {
    inNumber_ = false;
    numberEnded_ = false;
    afterComma_ = false;
    const ptrdiff_t at = numberStart_;
    if (count_ >= LevelCells)
      throw Refusal{at,
                    "more tiles than 144 x 27 = " + std::to_string(LevelCells) + " in " + what_};
    const uint64_t gid = number_;
    if (gid > LargestGid)
      throw Refusal{at, "a tile number larger than any gid (at most 4294967295), in " + what_};
    const std::string named = "gid " + std::to_string(gid);
    if (gid & FlipBits)
      throw Refusal{at, "a flipped or rotated tile (" + named + ") in " + what_ +
                            "; the game draws its tiles only as they are: place it unflipped"};
    int value = 0;
    if (gid != 0) {
      const Tileset* tileset = nullptr;
      for (const Tileset& each : tilesets_)
        if (each.firstGid <= gid && (!tileset || each.firstGid > tileset->firstGid))
          tileset = &each;
      if (!tileset)
        throw Refusal{at, "a tile from no tileset of the map (" + named + ") in " + what_};
      const uint64_t local = gid - tileset->firstGid;
      if (tileset->name != kind_->tileset)
        throw Refusal{at, what_ + " has " + kind_->tile + "s of tileset " + Quoted(kind_->tileset) +
                              " (" + kind_->file + ") only, not tile " + std::to_string(local) +
                              " of tileset " + Quoted(tileset->name) + " (" + named + ")"};
      if (local > static_cast<uint64_t>(kind_->maxValue))
        throw Refusal{at, std::string(kind_->tile) + " " + std::to_string(local) + " of tileset " +
                              Quoted(kind_->tileset) + " in " + what_ +
                              " is none of the game's: " + "they are 0 to " +
                              std::to_string(kind_->maxValue) + " (" + kind_->range + ")"};
      value = static_cast<int>(local);
    }
    out_->cell[count_ % LevelColumns][count_ / LevelColumns] = static_cast<int16_t>(value);
    ++count_;
  }

  std::string_view xml_;
  std::vector<Tileset> tilesets_;

  // The layer being read.
  const LayerKind* kind_ = nullptr;
  std::string what_;
  LevelNumbers* out_ = nullptr;
  int64_t count_ = 0;
  bool inNumber_ = false;     // digits being read
  bool numberEnded_ = false;  // a number read, white space after it
  bool afterComma_ = false;   // a comma read, no number since
  uint64_t number_ = 0;
  ptrdiff_t numberStart_ = 0;
  ptrdiff_t lastComma_ = 0;
  ptrdiff_t end_ = 0;  // where the layer's data ends
};

}  // namespace

bool ReadTiledMap(std::string_view xml, TiledLevel& level, LevelProblem& problem) {
  Reader reader(xml);
  try {
    reader.Read(level);
    return true;
  } catch (const Refusal& refusal) {
    problem = reader.Place(refusal);
    return false;
  }
}

TiledLevel LoadTiledMap(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    const int error = errno;
    throw LevelFileError(file, "cannot open it", std::strerror(error));
  }
  std::string bytes;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(f);
  const int error = errno;
  std::fclose(f);
  if (failed) throw LevelFileError(file, "cannot read it", std::strerror(error));
  TiledLevel level;
  LevelProblem problem;
  if (!ReadTiledMap(bytes, level, problem)) throw LevelFileError(file, problem, 0);
  return level;
}
