// view/JpegDecoder.h - decoding of JPEG pictures held in memory into packed pixel rows.
#pragma once

#include <cstddef>
#include <cstdint>

// Pictures wider or higher than this are refused.
constexpr int kJpegMaxSide = 5000;

// Decodes a complete JPEG held in memory: a buffer (freed by the caller with std::free) of
// height rows from the top down, each width x components bytes packed, in the library's output
// order (red, green, blue for colour); none on a library error, a header that is not complete,
// an image above 5000 pixels in either direction or no memory. Data that ends before the image
// does is finished with an end marker instead of waiting for more.
uint8_t* decodeJpegMemory(const uint8_t* data, size_t size, int* width, int* height,
                          int* components);
// The same for a file read with the library's file source; none when it cannot be opened.
uint8_t* decodeJpegFile(const char* path, int* width, int* height);
