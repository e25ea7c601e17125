// The link that plays a run in the page: base64url against the standard's test vectors, and
// the fragment read back as a browser reads it (base64url, then raw inflate with zlib) giving
// the run's bytes exactly, over a table of inputs that deflate treats differently.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/test_folder.h"
#include "tools/replay/run_link.h"

namespace {

// RFC 4648's vectors (section 10) without their padding, and bytes that need its digits 62 and
// 63, which base64url writes '-' and '_' (plain base64: '+' and '/', which an address mangles).
TEST(Base64Url, StandardVectorsWithoutPadding) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"", ""},           {"f", "Zg"},           {"fo", "Zm8"},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg"},    {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}, {std::string("\0\0", 2), "AAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Url(c.bytes), c.text) << "of '" << c.bytes << "'";
}

// The reading side, written here from the standard, as the page does it with atob.
std::string FromBase64Url(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string bytes;
  unsigned group = 0;
  int bits = 0;
  for (char c : text) {
    const size_t value = digits.find(c);
    if (value == std::string::npos) ADD_FAILURE() << "not a base64url digit: " << c;
    group = group << 6 | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>(group >> bits & 0xFF);
    }
  }
  return bytes;
}

// Raw inflate, as DecompressionStream('deflate-raw') reads: no zlib header, no checksum; the
// stream must end exactly where the bytes do.
bool InflateRaw(const std::string& compressed, std::string& bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  char buffer[4096];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    bytes.append(buffer, sizeof buffer - stream.avail_out);
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return whole;
}

std::string RandomBytes(size_t count) {
  std::mt19937 random(7);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST(RunLink, ReadsBackAsTheBrowserReadsIt) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"one byte", "#"},
      {"every byte value", [] {
         std::string all;
         for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
         return all;
       }()},
      // Stored blocks: deflate cannot make these smaller.
      {"random bytes over several blocks", RandomBytes(200000)},
      // Long matches across the whole window.
      {"one line repeated", [] {
         std::string lines;
         for (int i = 0; i < 20000; ++i) lines += "Right B *26\n";
         return lines;
       }()},
      {"a recorded run", ReadFile(ProjectFolder() / "tests" / "runs" / "flat-won.run")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string link, why;
    ASSERT_TRUE(RunLink(c.bytes, link, why)) << why;
    ASSERT_EQ(link.rfind("#run=", 0), 0u) << link.substr(0, 20);
    const std::string encoded = link.substr(5);
    EXPECT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    std::string back;
    EXPECT_TRUE(InflateRaw(FromBase64Url(encoded), back));
    EXPECT_TRUE(back == c.bytes) << back.size() << " bytes back of " << c.bytes.size();
  }
}

// A run compresses well: its link is far shorter than the file (a minute's figure is measured
// on a real game, docs/runs.md).
TEST(RunLink, ARecordedRunsLinkIsShorterThanItsFile) {
  const std::string run = ReadFile(ProjectFolder() / "tests" / "runs" / "flat-won.run");
  ASSERT_FALSE(run.empty());
  std::string link, why;
  ASSERT_TRUE(RunLink(run, link, why)) << why;
  EXPECT_LT(link.size(), run.size() * 3 / 4) << link;
}

}  // namespace
