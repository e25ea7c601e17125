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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "files/whole_file.h"

namespace {

// Tiled keeps a tile's flips and rotation in the top four bits of its gid.
constexpr uint64_t FlipBits = 0xF0000000u;
constexpr uint64_t LargestGid = 0xFFFFFFFFu;
constexpr int64_t LevelCells = int64_t{LevelColumns} * LevelRows;
constexpr int TileSize = 40;  // a cell's width and height in pixels

// A problem found, at the byte offset it is about.
struct Found {
  ptrdiff_t offset;
  std::string message;
};

// Thrown once the XML, or the map as a whole, cannot be read on.
struct StopReading {};
// Thrown to end one layer's tile numbers: after a fault of the CSV itself, those that follow
// cannot be told apart from it.
struct StopLayer {};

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
    "map",  "tiles", "tiles.tsx", "tile", MapLevelFile.maxValue,
    "the first 16 of the sheet's top row; the rest is the backdrop"};
constexpr LayerKind CollisionLayer{"collision", "collision",           "collision.tsx",
                                   "mark",      CollisionLevelFile.maxValue, "0 open, 1 solid"};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The attribute is there and holds the number, in digits alone.
bool IsNumber(const pugi::xml_attribute& value, long long number) {
  return value && value.as_llong(-1) == number &&
         std::strspn(value.value(), "0123456789") == std::strlen(value.value());
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The two names are the same but for the case of their ASCII letters.
bool SameLetters(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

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
  Reader(std::string_view xml, TiledMapReading& reading) : xml_(xml), reading_(reading) {}

  void Read() {
    try {
      ReadMap();
    } catch (const StopReading&) {
    }
    PlaceProblems();
  }

 private:
  void Problem(ptrdiff_t offset, std::string message) {
    ++reading_.problemCount;
    if (found_.size() < TiledMapReading::MaxKeptProblems)
      found_.push_back({offset, std::move(message)});
  }

  [[noreturn]] void Stop(ptrdiff_t offset, std::string message) {
    Problem(offset, std::move(message));
    throw StopReading{};
  }

  void ReadMap() {
    pugi::xml_document document;
    // UTF-8, as Tiled writes, and line ends left as they are: the offsets stay the file's.
    const unsigned options = pugi::parse_default & ~pugi::parse_eol;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml_.data(), xml_.size(), options, pugi::encoding_utf8);
    if (parsed.status == pugi::status_no_document_element)
      Stop(0, "not a Tiled map: no XML element in it");
    if (!parsed)
      Stop(parsed.offset,
           std::string("not a Tiled map: broken XML (") + parsed.description() + ")");
    CheckWellFormed();
    const pugi::xml_node map = document.document_element();
    if (std::strcmp(map.name(), "map") != 0)
      Stop(Start(map), std::string("not a Tiled map: its first element is <") + map.name() +
                           ">, a map's is <map>");

    // The map as a whole. An infinite map's size is its view's, and its layers are chunks.
    infinite_ = map.attribute("infinite").as_int() != 0;
    if (infinite_)
      Problem(AttributeStart(map, "infinite"),
              "an infinite map; the level is 144 x 27 tiles: untick Infinite in Tiled's "
              "Map > Map Properties");
    CheckOrientation(map);
    if (!infinite_) CheckMapSize(map);
    CheckTileSize(map);

    for (const pugi::xml_node& tileset : map.children("tileset")) ReadTileset(tileset);
    for (const LayerKind* kind : {&MapLayer, &CollisionLayer}) CheckTilesetThere(map, *kind);

    std::vector<pugi::xml_node> layers;
    CollectLayers(map, layers);
    struct Layer {
      pugi::xml_node node;
      const LayerKind* kind;
      LevelNumbers* out;
    } found[] = {
        {FindLayer(map, layers, MapLayer), &MapLayer, &reading_.level.map},
        {FindLayer(map, layers, CollisionLayer), &CollisionLayer, &reading_.level.collision}};
    // In file order, so that the problems of their cells are found in that order.
    if (found[0].node && found[1].node &&
        found[1].node.offset_debug() < found[0].node.offset_debug())
      std::swap(found[0], found[1]);
    for (const Layer& layer : found)
      if (layer.node) ReadLayer(map, layer.node, *layer.kind, *layer.out);
  }

  // Stops at the first place where the XML is not well-formed, which pugixml read but a
  // conforming parser does not, in expat's words.
  void CheckWellFormed() {
    struct Depth {
      XML_Parser parser;
      int elements = 0;        // open elements
      XML_Index rootEnd = -1;  // where the document's element ends, once it has
    };
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                         XML_ParserFree);
    if (!parser) Stop(0, "not read: no memory for the XML parser");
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
                 std::to_string(LineOf(static_cast<ptrdiff_t>(depth.rootEnd)));
    Stop(static_cast<ptrdiff_t>(XML_GetCurrentByteIndex(parser.get())), message);
  }

  // The line an offset is on, counted from 1.
  int64_t LineOf(ptrdiff_t offset) const {
    const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), xml_.size());
    return 1 + std::count(xml_.begin(), xml_.begin() + static_cast<ptrdiff_t>(end), '\n');
  }

  // The problems kept, in file order, each with its line and column; all in one pass over the
  // bytes.
  void PlaceProblems() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Found& a, const Found& b) { return a.offset < b.offset; });
    int64_t line = 1;
    size_t at = 0, lineStart = 0;
    for (Found& problem : found_) {
      const size_t end =
          std::min(static_cast<size_t>(std::max<ptrdiff_t>(problem.offset, 0)), xml_.size());
      for (; at < end; ++at)
        if (xml_[at] == '\n') {
          ++line;
          lineStart = at + 1;
        }
      reading_.problems.push_back(
          {line, static_cast<int64_t>(end - lineStart) + 1, std::move(problem.message)});
    }
  }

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

  // The level is a grid of squares, drawn as they are: Tiled's isometric, staggered and
  // hexagonal maps place their cells otherwise.
  void CheckOrientation(const pugi::xml_node& map) {
    const pugi::xml_attribute orientation = map.attribute("orientation");
    if (std::strcmp(orientation.value(), "orthogonal") == 0) return;
    const std::string is =
        orientation ? std::string("is ") + orientation.value() : "has no orientation";
    Problem(
        orientation ? AttributeStart(map, "orientation") : Start(map),
        "the map " + is + "; the level is orthogonal (Tiled's Map > Map Properties: Orientation)");
  }

  // The first of the element's width and height that is not the level's, where it has them.
  static const char* WrongSize(const pugi::xml_node& element) {
    for (const auto& [attribute, expected] :
         {std::pair{"width", LevelColumns}, {"height", LevelRows}})
      if (element.attribute(attribute) && !IsNumber(element.attribute(attribute), expected))
        return attribute;
    return nullptr;
  }

  std::string SizeProblem(const pugi::xml_node& element, const std::string& what) const {
    return what + " is " + element.attribute("width").value() + " x " +
           element.attribute("height").value() +
           " tiles; the level is 144 x 27 (Tiled's Map > Resize Map)";
  }

  void CheckMapSize(const pugi::xml_node& map) {
    if (const char* wrong = WrongSize(map))
      Problem(AttributeStart(map, wrong), SizeProblem(map, "the map"));
  }

  // Whether the layer is the level's size: its own, or the map's where it has none. A layer the
  // size of a map of another size is the map's problem, said once for the map.
  bool CheckLayerSize(const pugi::xml_node& map, const pugi::xml_node& layer,
                      const std::string& what) {
    bool right = true;
    const char* said = nullptr;
    for (const auto& [attribute, expected] :
         {std::pair{"width", LevelColumns}, {"height", LevelRows}}) {
      const pugi::xml_attribute own = layer.attribute(attribute);
      const pugi::xml_attribute mapOwn = map.attribute(attribute);
      if (!own) {
        right = right && (!mapOwn || IsNumber(mapOwn, expected));
        continue;
      }
      if (IsNumber(own, expected)) continue;
      right = false;
      if (!said && !(mapOwn && std::strcmp(own.value(), mapOwn.value()) == 0)) said = attribute;
    }
    if (said) Problem(AttributeStart(layer, said), SizeProblem(layer, what));
    return right;
  }

  // A map's tiles are the game's cells, 40 x 40 pixels: on another grid Tiled shows the level
  // otherwise than the game draws it.
  void CheckTileSize(const pugi::xml_node& map) {
    const char* wrong = nullptr;
    for (const char* attribute : {"tilewidth", "tileheight"})
      if (!wrong && !IsNumber(map.attribute(attribute), TileSize)) wrong = attribute;
    if (!wrong) return;
    const auto shown = [&](const char* attribute) {
      const pugi::xml_attribute value = map.attribute(attribute);
      return value ? std::string(value.value()) : std::string("?");
    };
    Problem(map.attribute(wrong) ? AttributeStart(map, wrong) : Start(map),
            "the map's tiles are " + shown("tilewidth") + " x " + shown("tileheight") +
                " pixels; the game's are 40 x 40 (Tiled's Map > Map Properties: Tile Width, "
                "Tile Height)");
  }

  void ReadTileset(const pugi::xml_node& tileset) {
    const pugi::xml_attribute firstGid = tileset.attribute("firstgid");
    const unsigned long long gid = firstGid.as_ullong(0);
    if (gid == 0 || gid > LargestGid) {
      Problem(AttributeStart(tileset, "firstgid"),
              "a tileset without a firstgid from 1 up; Tiled gives every tileset of a map one");
      gidsKnown_ = false;  // the gids of the tilesets after it could be told wrong
      return;
    }
    tilesets_.push_back({gid, TilesetName(tileset)});
  }

  // Without the game's tilesets, no cell of the layer could be the game's: a map made anew in
  // Tiled has no tileset at all.
  void CheckTilesetThere(const pugi::xml_node& map, const LayerKind& kind) {
    for (const Tileset& tileset : tilesets_)
      if (tileset.name == kind.tileset) return;
    if (!gidsKnown_) return;  // it may be the one without a firstgid
    Problem(Start(map), std::string("the map has no tileset ") + Quoted(kind.tileset) + ", the " +
                            kind.tile + "s of layer " + Quoted(kind.layer) + ": add " + kind.file +
                            ", which lies beside the shipped map (tiled/tessarun.tmx), with "
                            "Tiled's Map > Add External Tileset");
  }

  // The tile layers in file order, also inside groups of layers. Walked without recursion: a
  // file may hold groups deeper than any stack.
  static void CollectLayers(const pugi::xml_node& map, std::vector<pugi::xml_node>& layers) {
    pugi::xml_node node = map.first_child();
    while (node) {
      if (std::strcmp(node.name(), "layer") == 0) layers.push_back(node);
      if (std::strcmp(node.name(), "group") == 0 && node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (!node.next_sibling() && node.parent() != map) node = node.parent();
      node = node.next_sibling();
    }
  }

  // The layer of the kind, said wrong when it is there twice, or named otherwise only in case
  // (then read all the same, so that the problems of its cells are said too); null when the map
  // has none.
  pugi::xml_node FindLayer(const pugi::xml_node& map, const std::vector<pugi::xml_node>& layers,
                           const LayerKind& kind) {
    const std::string what = Quoted(kind.layer);
    pugi::xml_node first;
    std::string firstLine;
    for (const pugi::xml_node& layer : layers) {
      if (std::strcmp(layer.attribute("name").value(), kind.layer) != 0) continue;
      if (!first) {
        first = layer;
        firstLine = std::to_string(LineOf(Start(first)));
        continue;
      }
      Problem(Start(layer), "a second tile layer named " + what + " (the first is on line " +
                                firstLine + "); the level has one of each");
    }
    if (first) return first;
    for (const pugi::xml_node& layer : layers) {
      const char* name = layer.attribute("name").value();
      if (!SameLetters(name, kind.layer)) continue;
      Problem(Start(layer), "no tile layer named " + what + ", but one named " + Quoted(name) +
                                ": rename it " + what +
                                " in Tiled's Layers panel (the level's layers are named in lower "
                                "case)");
      return layer;
    }
    Problem(Start(map), "no tile layer named " + what +
                            "; the level needs both, 'map' and 'collision': name a tile layer so "
                            "in Tiled's Layers panel, or add one (Layer > New > Tile Layer)");
    return {};
  }

  void ReadLayer(const pugi::xml_node& map, const pugi::xml_node& layer, const LayerKind& kind,
                 LevelNumbers& out) {
    const std::string what = std::string("layer ") + Quoted(kind.layer);
    const bool sizeRight = CheckLayerSize(map, layer, what);
    const pugi::xml_node data = layer.child("data");
    if (!data) {
      Problem(Start(layer), what + " has no <data>");
      return;
    }
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    const std::string use =
        "; import reads CSV, Tiled's default: set Map > Map Properties > Tile Layer Format to CSV "
        "and save again";
    if (!data.attribute("encoding")) {
      Problem(Start(data), what + " is stored as XML <tile> elements" + use);
      return;
    }
    if (encoding == "base64") {
      Problem(AttributeStart(data, "encoding"),
              what + " is stored as base64" +
                  (compression.empty() ? " (uncompressed)" : ", compressed with " + compression) +
                  use);
      return;
    }
    if (encoding != "csv") {
      Problem(AttributeStart(data, "encoding"),
              what + " is stored in an encoding Tiled does not know, " + Quoted(encoding) + use);
      return;
    }
    if (infinite_) return;  // its data are chunks; the map's problem says so

    kind_ = &kind;
    what_ = what;
    out_ = &out;
    counted_ = sizeRight;
    count_ = 0;
    inNumber_ = false;
    numberEnded_ = false;
    afterComma_ = false;
    end_ = Start(data);
    try {
      ReadCells(data);
    } catch (const StopLayer&) {
    }
  }

  void ReadCells(const pugi::xml_node& data) {
    for (const pugi::xml_node& child : data.children()) {
      if (child.type() == pugi::node_element) {
        Problem(
            Start(child),
            std::string("<") + child.name() + "> in the data of " + what_ +
                ", where Tiled's CSV has only tile numbers and commas" +
                (std::strcmp(child.name(), "chunk") == 0 ? " (chunks are an infinite map's)" : ""));
        throw StopLayer{};
      }
      const size_t from = static_cast<size_t>(child.offset_debug());
      // Text runs to the next tag; a CDATA section's bytes are its value, unchanged.
      size_t to = child.type() == pugi::node_cdata ? from + std::strlen(child.value())
                                                   : xml_.find('<', from);
      if (to == std::string_view::npos || to > xml_.size()) to = xml_.size();
      for (size_t at = from; at < to; ++at) Take(xml_[at], static_cast<ptrdiff_t>(at));
      end_ = static_cast<ptrdiff_t>(to);
    }
    if (inNumber_ || numberEnded_) {
      Store();
    } else if (afterComma_) {
      Problem(lastComma_, "a comma with no tile number after it, in " + what_);
      return;
    }
    if (counted_ && count_ < LevelCells)
      Problem(end_, what_ + " has " + std::to_string(count_) +
                        " tiles; the level has 144 x 27 = " + std::to_string(LevelCells));
  }

  // A fault of the CSV itself: said, and the layer's reading ends.
  [[noreturn]] void StopCells(ptrdiff_t at, std::string message) {
    Problem(at, std::move(message));
    throw StopLayer{};
  }

  void Take(char c, ptrdiff_t at) {
    if (c >= '0' && c <= '9') {
      if (numberEnded_) StopCells(at, "a tile number where a comma belongs, in " + what_);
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
        StopCells(at, "a comma with no tile number before it, in " + what_);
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
      StopCells(at, std::string(shown) + " in the data of " + what_ +
                        ", where Tiled's CSV has only tile numbers and commas");
    }
  }

  // The number read is the next cell's, left to right, then down. A cell the game cannot take
  // is said and read on from: each such cell is a problem of its own.
  void Store() {
    inNumber_ = false;
    numberEnded_ = false;
    afterComma_ = false;
    const ptrdiff_t at = numberStart_;
    if (counted_ && count_ >= LevelCells)
      StopCells(at, "more tiles than 144 x 27 = " + std::to_string(LevelCells) + " in " + what_);
    const int value = CellValue(at);
    if (counted_ && value >= 0)
      out_->cell[count_ % LevelColumns][count_ / LevelColumns] = static_cast<int16_t>(value);
    ++count_;
  }

  // The game's number for the gid read, or -1 when the game cannot take it.
  int CellValue(ptrdiff_t at) {
    const uint64_t gid = number_;
    if (gid > LargestGid) {
      Problem(at, "a tile number larger than any gid (at most 4294967295), in " + what_);
      return -1;
    }
    const std::string named = "gid " + std::to_string(gid);
    if (gid & FlipBits) {
      Problem(at, "a flipped or rotated tile (" + named + ") in " + what_ +
                      "; the game draws its tiles only as they are: place it unflipped");
      return -1;
    }
    if (gid == 0) return 0;
    if (!gidsKnown_) return -1;
    const Tileset* tileset = nullptr;
    for (const Tileset& each : tilesets_)
      if (each.firstGid <= gid && (!tileset || each.firstGid > tileset->firstGid)) tileset = &each;
    if (!tileset) {
      Problem(at, "a tile from no tileset of the map (" + named + ") in " + what_);
      return -1;
    }
    const uint64_t local = gid - tileset->firstGid;
    if (tileset->name != kind_->tileset) {
      // Said as a level maker sees it in Tiled: the tileset's name, the tile's number in it.
      const char* held = tileset->name == CollisionLayer.tileset ? CollisionLayer.tile : "tile";
      Problem(at, what_ + " holds " + held + " " + std::to_string(local) + " of tileset " +
                      Quoted(tileset->name) + "; it takes only the " + kind_->tile + "s of " +
                      kind_->file);
      return -1;
    }
    if (local > static_cast<uint64_t>(kind_->maxValue)) {
      Problem(at, std::string(kind_->tile) + " " + std::to_string(local) + " of tileset " +
                      Quoted(kind_->tileset) + " in " + what_ +
                      " is none of the game's: " + "they are 0 to " +
                      std::to_string(kind_->maxValue) + " (" + kind_->range + ")");
      return -1;
    }
    return static_cast<int>(local);
  }

  std::string_view xml_;
  TiledMapReading& reading_;
  std::vector<Found> found_;  // the problems kept, at most MaxKeptProblems

  // The map as a whole.
  bool infinite_ = false;
  std::vector<Tileset> tilesets_;
  bool gidsKnown_ = true;  // false once a tileset has no firstgid

  // The layer being read.
  const LayerKind* kind_ = nullptr;
  std::string what_;
  LevelNumbers* out_ = nullptr;
  bool counted_ = false;  // the layer is the level's size: its cells are counted and kept
  int64_t count_ = 0;
  bool inNumber_ = false;     // digits being read
  bool numberEnded_ = false;  // a number read, white space after it
  bool afterComma_ = false;   // a comma read, no number since
  uint64_t number_ = 0;
  ptrdiff_t numberStart_ = 0;
  ptrdiff_t lastComma_ = 0;
  ptrdiff_t end_ = 0;  // where the layer's data ends
};

// The bytes of the file named; throws LevelFileError when it cannot be opened or read.
std::string FileBytes(const std::string& file) {
  std::string bytes;
  FileError error;
  if (!ReadWholeFile(file, bytes, error)) throw LevelFileError(file, error.failure, error.reason);
  return bytes;
}

}  // namespace

TiledMapReading ReadTiledMap(std::string_view xml) {
  TiledMapReading reading;
  Reader(xml, reading).Read();
  return reading;
}

TiledMapReading ReadTiledMapFile(const std::string& file) { return ReadTiledMap(FileBytes(file)); }

TiledLevel LoadTiledMap(const std::string& file) {
  const TiledMapReading reading = ReadTiledMapFile(file);
  if (reading.problemCount > 0)
    throw LevelFileError(file, reading.problems.front(), reading.problemCount - 1,
                         "tessarun-level import " + file);
  return reading.level;
}
