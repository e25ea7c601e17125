// Raw deflate with zlib, for the Linux and Windows builds of the replay tool (run_link.h).
#include <zlib.h>

#include <string>
#include <string_view>

#include "tools/replay/run_link.h"

bool DeflateRaw(std::string_view bytes, std::string& compressed, std::string& why) {
  z_stream stream{};
  // Negative window bits: raw deflate, no zlib header or checksum, which is what the browser's
  // 'deflate-raw' reads. 15 is the largest window, 9 the most memory: the smallest output.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    why = stream.msg ? stream.msg : "zlib cannot start";
    return false;
  }
  compressed.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_out = static_cast<uInt>(compressed.size());
  // The bound holds the whole output: one call finishes it.
  const int status = deflate(&stream, Z_FINISH);
  compressed.resize(stream.total_out);
  if (status != Z_STREAM_END) why = stream.msg ? stream.msg : "zlib did not finish";
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}
