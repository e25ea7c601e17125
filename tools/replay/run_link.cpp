// The fragment that plays a run in the page: see run_link.h.
#include "tools/replay/run_link.h"

#include <cstdio>

#include "files/whole_file.h"
#include "runs/run_check.h"
#include "runs/run_file.h"
#include "tools/standard_output.h"

std::string Base64Url(std::string_view bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text += Digits[group >> shift & 63];
  }
  // One byte left gives two digits, two give three: the padding is left out.
  const size_t left = bytes.size() - i;
  if (left > 0) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    for (size_t digit = 0; digit <= left; ++digit) text += Digits[group >> (18 - 6 * digit) & 63];
  }
  return text;
}

bool RunLink(std::string_view runBytes, std::string& link, std::string& why) {
  std::string compressed;
  if (!DeflateRaw(runBytes, compressed, why)) return false;
  link = "#run=" + Base64Url(compressed);
  return true;
}

int RunLinkCommand(const char* name) {
  std::string text;
  FileError error;
  if (!ReadWholeFile(name, text, error)) {
    std::fprintf(stderr, "%s\n", UnreadableRunText(name, error).c_str());
    return 1;
  }
  // A link is for a friend to watch: one that cannot play is refused here, where its line and
  // column can still be told, not in the friend's browser.
  RunProblem problem;
  if (!ReadRun(text, problem)) {
    std::fprintf(stderr, "%s\n", RunProblemText(name, problem).c_str());
    return 1;
  }
  std::string link, why;
  if (!RunLink(text, link, why)) {
    std::fprintf(stderr, "tessarun-replay: cannot compress %s: %s\n", name, why.c_str());
    return 1;
  }
  std::fprintf(stdout, "%s\n", link.c_str());
  return CloseStandardOutput("tessarun-replay") ? 0 : 1;
}
