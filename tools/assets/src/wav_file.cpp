// A plain RIFF/WAVE file: the 44-byte header, then the samples, little-endian.
#include "wav_file.h"

#include "text_source.h"

namespace {
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
}  // namespace

void SaveWav(const StereoSamples& samples, const std::string& path) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.interleaved.size() * 2);
  std::string out = "RIFF";
  Put(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);               // format chunk size
  Put(out, 1, 2);                // PCM
  Put(out, 2, 2);                // channels
  Put(out, SampleRate, 4);
  Put(out, SampleRate * 4, 4);   // bytes per second
  Put(out, 4, 2);                // bytes per frame
  Put(out, 16, 2);               // bits per sample
  out += "data";
  Put(out, dataBytes, 4);
  for (int16_t s : samples.interleaved) Put(out, static_cast<uint16_t>(s), 2);
  WriteFile(path, out);
}
