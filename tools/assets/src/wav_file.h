// Writing 16-bit stereo PCM as a WAV file, the input that the LAME encoder takes.
#pragma once

#include <string>

#include "synth.h"

void SaveWav(const StereoSamples& samples, const std::string& path);
