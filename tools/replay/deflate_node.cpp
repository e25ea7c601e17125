// Raw deflate for the node build of the replay tool (run_link.h): node's own zlib, since this
// emscripten cannot build its zlib port offline. The same settings as deflate_zlib.cpp.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/replay/run_link.h"

namespace {

// The compressed bytes in a block from malloc, its size in *size; nothing (0) and the reason in
// the same kind of block when node's zlib fails.
EM_JS(char*, DeflateRawInNode, (const char* bytes, int size, int* outSize, char** error), {
  try {
    const zlib = require('zlib');
    const input = HEAPU8.slice(bytes, bytes + size);
    const output = zlib.deflateRawSync(input, {level : 9, windowBits : 15, memLevel : 9});
    const block = _malloc(Math.max(output.length, 1));
    HEAPU8.set(output, block);
    HEAP32[outSize >> 2] = output.length;
    return block;
  } catch (e) {
    const text = String(e && e.message || e);
    const length = lengthBytesUTF8(text) + 1;
    const block = _malloc(length);
    stringToUTF8(text, block, length);
    HEAP32[error >> 2] = block;
    return 0;
  }
});

}  // namespace

bool DeflateRaw(std::string_view bytes, std::string& compressed, std::string& why) {
  int size = 0;
  char* error = nullptr;
  char* block = DeflateRawInNode(bytes.data(), static_cast<int>(bytes.size()), &size, &error);
  if (!block) {
    why = error ? error : "node's zlib failed";
    std::free(error);
    return false;
  }
  compressed.assign(block, static_cast<size_t>(size));
  std::free(block);
  return true;
}
