/*
 * Encodes and decodes 8-bit grey pictures with libpng, whose errors arrive by longjmp instead of
 * return values. The sink given to libpng carries both the jump target and the message. Helpers
 * that call setjmp turn such a jump into a false result, and the public functions then build the
 * error text and free the libpng structures. Writing goes through OutputFile, so the target is
 * replaced only after a complete encode and a successful commit.
 */
#include "png_writer.h"

#include "output_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

struct PngErrorSink {
  std::jmp_buf jump;
  char message[200] = "libpng error";
};

// libpng requires that an error handler does not return. The message is copied into the sink
// before the jump, because the text may not outlive the call.
void pngError(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", msg);
  std::longjmp(sink->jump, 1);
}

// An empty handler keeps libpng from printing warnings to standard error.
void pngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// The libpng calls, apart from the caller's state: a libpng error comes
// back here through longjmp, and nothing this function keeps is changed
// between the setjmp and the jump.
bool encode(png_structp png, png_infop info, FILE* f, const uint8_t* pixels, int width, int height,
            PngErrorSink& sink) {
  if (setjmp(sink.jump) != 0) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width)));
  png_write_end(png, nullptr);
  return true;
}

// Sets its own jump target, as decodeRows() does, because a jump into a function that has already
// returned is undefined.
bool decodeHeader(png_structp png, png_infop info, FILE* f, PngErrorSink& sink) {
  if (setjmp(sink.jump) != 0) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  return true;
}

bool decodeRows(png_structp png, uint8_t* pixels, int width, int height, PngErrorSink& sink) {
  if (setjmp(sink.jump) != 0) return false;
  // Rows lie end to end without padding: at width 640, row 2 starts at byte 1280.
  for (int y = 0; y < height; ++y)
    png_read_row(png, pixels + static_cast<size_t>(y) * static_cast<size_t>(width), nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool writeGreyPng(const std::string& path, const uint8_t* pixels, int width, int height, std::string& error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  PngErrorSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (!ok)
    error = "cannot write " + path + ": out of memory";
  else if (!(ok = encode(png, info, out.stream(), pixels, width, height, sink)))
    error = "cannot write " + path + ": " + sink.message;
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // When encoding failed, commit() is skipped and the destructor of out drops the temporary file.
  return ok && out.commit(error);
}

bool readGreyPng(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  PngErrorSink sink;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (!ok) {
    error = "out of memory";
  } else if (!decodeHeader(png, info, f, sink)) {
    ok = false;
    // Checked before any row is read: the buffer has one byte per pixel, and colour or 16-bit rows
    // would run past it.
    error = path + ": " + sink.message;
  } else if (png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY || png_get_bit_depth(png, info) != 8) {
    ok = false;
    error = path + ": not an 8-bit grey picture";
  } else {
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // On a failure here width, height and pixels have already been changed, so the caller must go
    // by the result.
    if (!decodeRows(png, pixels.data(), width, height, sink)) {
      ok = false;
      error = path + ": " + sink.message;
    }
  }
  if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  return ok;
}

}  // namespace sim
