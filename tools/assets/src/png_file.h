// Saving a picture as a PNG file (8-bit RGBA) with libpng, the same bytes on every run.
#pragma once

#include <string>

#include "image.h"

// Throws std::runtime_error when the file cannot be written.
void SavePng(const Image& image, const std::string& path);
