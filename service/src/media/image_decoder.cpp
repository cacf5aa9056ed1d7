#include "media/image_decoder.hpp"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
#include <jerror.h>  // the warnings' codes
// clang-format on
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <csetjmp>
#include <cstring>
#include <string>

namespace brimhale::media {
namespace {

// The decoders report errors by a long jump back to the function that set it
// up; the functions below hold nothing that needs a destructor between the
// two, and free what the libraries allocated on either path.

enum class Read { Whole, Unreadable, TooLarge };

bool too_many_pixels(std::uint64_t width, std::uint64_t height) {
  return width * height > kMaxImagePixels;
}

// PNG

struct PngSource {
  std::string_view bytes;
  size_t at = 0;
  png_bytep row = nullptr;
  Dimensions size;
};

void read_png_bytes(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->bytes.size() - src->at) png_error(png, "cut short");
  std::memcpy(out, src->bytes.data() + src->at, n);
  src->at += n;
}

[[noreturn]] void png_failed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void png_quiet(png_structp, png_const_charp) {}

Read decode_png(png_structp png, png_infop info, PngSource& src) {
  if (setjmp(png_jmpbuf(png))) return Read::Unreadable;
  png_set_read_fn(png, &src, read_png_bytes);
  png_read_info(png, info);
  src.size = {png_get_image_width(png, info), png_get_image_height(png, info)};
  if (too_many_pixels(src.size.width, src.size.height)) return Read::TooLarge;
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  src.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < src.size.height; ++y) png_read_row(png, src.row, nullptr);
  }
  // As far as the closing chunk: a file cut after its pixels is cut all the same.
  png_read_end(png, nullptr);
  return Read::Whole;
}

Read read_png(std::string_view bytes, Dimensions& size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_quiet);
  if (!png) return Read::Unreadable;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Read::Unreadable;
  }
  PngSource src{bytes, 0, nullptr, {}};
  const auto read = decode_png(png, info, src);
  if (src.row) png_free(png, src.row);
  png_destroy_read_struct(&png, &info, nullptr);
  size = src.size;
  return read;
}

// JPEG

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool damaged = false;
};

[[noreturn]] void jpeg_failed(j_common_ptr c) {
  std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
}

// The library only warns when the data ends early or its coded part is
// broken, and makes up the rest of the picture; those warnings refuse the
// file. Others (extra bytes between markers, an unknown JFIF revision) are
// what cameras and editors write and browsers show.
void jpeg_noted(j_common_ptr c, int level) {
  if (level >= 0) return;
  switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      reinterpret_cast<JpegErrors*>(c->err)->damaged = true;
      break;
    default:
      break;
  }
}
void jpeg_quiet(j_common_ptr) {}

Read decode_jpeg(jpeg_decompress_struct& jpeg, JpegErrors& errors, std::string_view bytes, Dimensions& size) {
  if (setjmp(errors.jump)) return Read::Unreadable;
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&jpeg, TRUE);
  size = {jpeg.image_width, jpeg.image_height};
  if (too_many_pixels(size.width, size.height)) return Read::TooLarge;
  jpeg_start_decompress(&jpeg);
  // Freed with the decompressor.
  JSAMPARRAY row = (*jpeg.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg), JPOOL_IMAGE,
                                             jpeg.output_width * static_cast<JDIMENSION>(jpeg.output_components), 1);
  while (jpeg.output_scanline < jpeg.output_height) jpeg_read_scanlines(&jpeg, row, 1);
  jpeg_finish_decompress(&jpeg);
  return errors.damaged ? Read::Unreadable : Read::Whole;
}

Read read_jpeg(std::string_view bytes, Dimensions& size) {
  jpeg_decompress_struct jpeg{};
  JpegErrors errors{};
  jpeg.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpeg_failed;
  errors.mgr.emit_message = jpeg_noted;
  errors.mgr.output_message = jpeg_quiet;
  const auto read = decode_jpeg(jpeg, errors, bytes, size);
  jpeg_destroy_decompress(&jpeg);
  return read;
}

// WebP

bool decodes_webp(const std::uint8_t* data, size_t size) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  // The smallest whole frame the library writes.
  config.output.colorspace = MODE_YUV;
  const bool whole = WebPDecode(data, size, &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return whole;
}

Read read_webp(std::string_view bytes, Dimensions& size) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return Read::Unreadable;
  size = {static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)};
  if (too_many_pixels(size.width, size.height)) return Read::TooLarge;
  if (!features.has_animation) return decodes_webp(data, bytes.size()) ? Read::Whole : Read::Unreadable;

  // Every frame's chunk must be there, whole; the frames' pictures cost a
  // decode each, so only the first is decoded.
  const WebPData whole{data, bytes.size()};
  WebPDemuxer* demux = WebPDemux(&whole);
  if (!demux) return Read::Unreadable;
  WebPIterator frame;
  bool first = false;
  if (WebPDemuxGetFrame(demux, 1, &frame)) {
    first = !too_many_pixels(frame.width, frame.height) && decodes_webp(frame.fragment.bytes, frame.fragment.size);
    WebPDemuxReleaseIterator(&frame);
  }
  WebPDemuxDelete(demux);
  return first ? Read::Whole : Read::Unreadable;
}

}  // namespace

domain::Outcome<Dimensions> decode_image(std::string_view bytes, const ImageType& type) {
  Dimensions size;
  Read read = Read::Unreadable;
  std::string kind;
  if (type.extension == "png") {
    kind = "PNG";
    read = read_png(bytes, size);
  } else if (type.extension == "jpg") {
    kind = "JPEG";
    read = read_jpeg(bytes, size);
  } else if (type.extension == "webp") {
    kind = "WebP";
    read = read_webp(bytes, size);
  }
  switch (read) {
    case Read::Whole:
      return size;
    case Read::TooLarge:
      return domain::invalid("The image in 'file' is too large: " + std::to_string(size.width) + " by " +
                             std::to_string(size.height) + " pixels, and at most " +
                             std::to_string(kMaxImagePixels / 1'000'000) + " million pixels are allowed.");
    case Read::Unreadable:
      break;
  }
  return domain::invalid("The 'file' starts like a " + kind +
                         " image but cannot be read as one: it is cut short, damaged or not an image.");
}

}  // namespace brimhale::media
