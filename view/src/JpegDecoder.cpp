// view/JpegDecoder.cpp - JPEG decoding from memory over libjpeg, with a source that never
// waits for data.
#include "view/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first: the library sees this record
  jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// The library's message output writes to stderr, which a GUI program has not; keep it quiet.
void jpegOutputMessage(j_common_ptr) {}

void sourceNothing(j_decompress_ptr) {}

// All data is present from the start: past its end the decoder gets an end-of-image marker,
// so a damaged or cut picture ends instead of asking again and again.
boolean sourceFill(j_decompress_ptr info) {
  static const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kEndMarker;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}

void sourceSkip(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = info->src;
  if (static_cast<size_t>(count) <= src->bytes_in_buffer) {
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
  } else {
    // Skipping past the end: the next read meets the end marker.
    src->next_input_byte += src->bytes_in_buffer;
    src->bytes_in_buffer = 0;
  }
}

// Reads the header, checks the limits and copies every scan line: the result or none.
// The buffer is handed out through *out as soon as it exists, so that an error jump out of the
// library can still free it.
uint8_t* decodeRows(jpeg_decompress_struct* info, uint8_t* volatile* out, int* width, int* height,
                   int* components) {
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return nullptr;
  if (info->image_width > static_cast<JDIMENSION>(kJpegMaxSide) ||
      info->image_height > static_cast<JDIMENSION>(kJpegMaxSide))
    return nullptr;
  jpeg_calc_output_dimensions(info);
  size_t stride = static_cast<size_t>(info->output_width) * info->output_components;
  JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(stride), 1);
  if (width) *width = static_cast<int>(info->output_width);
  if (height) *height = static_cast<int>(info->output_height);
  if (components) *components = info->output_components;
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(stride * info->output_height + 1));
  if (!pixels) return nullptr;
  *out = pixels;
  // Rows the library cannot deliver stay defined.
  std::memset(pixels, 0xFF, stride * info->output_height);
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JDIMENSION index = info->output_scanline;
    if (jpeg_read_scanlines(info, row, 1) != 1) break;
    std::memcpy(pixels + static_cast<size_t>(index) * stride, row[0], stride);
  }
  jpeg_finish_decompress(info);
  return pixels;
}

// Runs the decode under the error jump; frees a half-made result on an error.
uint8_t* decodeGuarded(jpeg_decompress_struct* info, ErrorManager* errors, int* width,
                       int* height, int* components) {
  uint8_t* volatile result = nullptr;
  if (setjmp(errors->jump)) {
    std::free(result);
    jpeg_destroy_decompress(info);
    return nullptr;
  }
  result = decodeRows(info, &result, width, height, components);
  jpeg_destroy_decompress(info);
  return result;
}

void setUpErrors(jpeg_decompress_struct* info, ErrorManager* errors) {
  info->err = jpeg_std_error(&errors->base);
  errors->base.error_exit = jpegErrorExit;
  errors->base.output_message = jpegOutputMessage;
}

}  // namespace

uint8_t* decodeJpegMemory(const uint8_t* data, size_t size, int* width, int* height,
                          int* components) {
  if (!data || size == 0) return nullptr;
  jpeg_decompress_struct info;
  ErrorManager errors;
  setUpErrors(&info, &errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_source_mgr* src = static_cast<jpeg_source_mgr*>((*info.mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
  src->init_source = sourceNothing;
  src->fill_input_buffer = sourceFill;
  src->skip_input_data = sourceSkip;
  src->resync_to_restart = jpeg_resync_to_restart;
  src->term_source = sourceNothing;
  src->next_input_byte = data;
  src->bytes_in_buffer = size;
  info.src = src;
  return decodeGuarded(&info, &errors, width, height, components);
}

uint8_t* decodeJpegFile(const char* path, int* width, int* height) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return nullptr;
  jpeg_decompress_struct info;
  ErrorManager errors;
  setUpErrors(&info, &errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  uint8_t* pixels = decodeGuarded(&info, &errors, width, height, nullptr);
  std::fclose(file);
  return pixels;
}
