#include "media/image_decoder.hpp"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
#include <jerror.h>  // the warnings' codes
// clang-format on
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <string>

#include "media/decode_budget.hpp"

namespace brimhale::media {
namespace {

// The decoders report errors by a long jump back to the function that set it
// up; the functions below hold nothing that needs a destructor between the
// two, and free what the libraries allocated on either path.

// What every decode needs besides its pictures: tables, stream state.
constexpr std::uint64_t kFixedCost = 1024 * 1024;

bool too_many_pixels(std::uint64_t width, std::uint64_t height) {
  return width * height > kMaxImagePixels;
}

bool abandoned(const DecodeLimits& limits) {
  return limits.abandoned && limits.abandoned();
}

// A share of the budget, given back when the decode ends however it ends.
class Share {
 public:
  explicit Share(const DecodeLimits& limits) : limits_(limits) {}
  ~Share() {
    if (taken_) limits_.budget->give_back(taken_);
  }
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;

  Decode take(std::uint64_t bytes) {
    if (!limits_.budget) return Decode::Whole;
    if (bytes > limits_.budget->total()) return Decode::OverBudget;
    switch (limits_.budget->take(bytes, limits_.patience, limits_.abandoned)) {
      case DecodeBudget::Take::Granted:
        taken_ = bytes;
        return Decode::Whole;
      case DecodeBudget::Take::Busy:
        return Decode::Busy;
      case DecodeBudget::Take::Abandoned:
        break;
    }
    return Decode::Abandoned;
  }

 private:
  const DecodeLimits& limits_;
  std::uint64_t taken_ = 0;
};

// PNG

struct PngSource {
  std::string_view bytes;
  size_t at = 0;
  png_bytep row = nullptr;
  Dimensions size;
  std::uint64_t memory = 0;
  Decode stopped = Decode::Unreadable;
  bool damaged = false;
  const DecodeLimits* limits = nullptr;
  Share* share = nullptr;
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

// libpng names the chunk a warning is about; an ancillary one (its name
// starts in lower case: text, colour profiles, times) is not needed to show
// the picture and is dropped. Any other warning is about the picture's own
// data (too much or too little of it), which counts as damage.
void png_noted(png_structp png, png_const_charp message) {
  const std::string_view m(message ? message : "");
  const bool ancillary =
      m.size() > 5 && std::islower(static_cast<unsigned char>(m[0])) && m[4] == ':' &&
      std::all_of(m.begin(), m.begin() + 4, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  if (ancillary) return;
  static_cast<PngSource*>(png_get_io_ptr(png))->damaged = true;
  png_longjmp(png, 1);
}

Decode decode_png(png_structp png, png_infop info, PngSource& src) {
  if (setjmp(png_jmpbuf(png))) return src.damaged ? Decode::Unreadable : src.stopped;
  png_read_info(png, info);
  src.size = {png_get_image_width(png, info), png_get_image_height(png, info)};
  if (too_many_pixels(src.size.width, src.size.height)) return Decode::TooManyPixels;
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Read a row at a time into one row: a few rows' worth, whatever the height.
  src.memory = 3 * static_cast<std::uint64_t>(png_get_rowbytes(png, info)) + kFixedCost;
  if (const auto taken = src.share->take(src.memory); taken != Decode::Whole) return taken;
  src.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < src.size.height; ++y) {
      if (y % 64 == 0 && abandoned(*src.limits)) return Decode::Abandoned;
      png_read_row(png, src.row, nullptr);
    }
  }
  // As far as the closing chunk: a file cut after its pixels is cut all the same.
  png_read_end(png, nullptr);
  return Decode::Whole;
}

Decoded read_png(std::string_view bytes, const DecodeLimits& limits) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_noted);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {};
  }
  Share share(limits);
  PngSource src{bytes, 0, nullptr, {}, 0, Decode::Unreadable, false, &limits, &share};
  png_set_read_fn(png, &src, read_png_bytes);
  const auto read = decode_png(png, info, src);
  if (src.row) png_free(png, src.row);
  png_destroy_read_struct(&png, &info, nullptr);
  return {read, src.size, src.memory};
}

// JPEG

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  Decode stopped = Decode::Unreadable;
};

[[noreturn]] void jpeg_failed(j_common_ptr c) {
  std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
}

[[noreturn]] void jpeg_stop(j_common_ptr c, Decode why) {
  reinterpret_cast<JpegErrors*>(c->err)->stopped = why;
  jpeg_failed(c);
}

// The library only warns when the data ends early, its coded part is broken,
// its scans do not add up or bytes stray between its markers, and makes up
// the rest; every such warning refuses the file at once. Only a newer JFIF
// revision than the library knows is let through: it names a version, and
// says nothing of the data.
void jpeg_noted(j_common_ptr c, int level) {
  if (level >= 0 || c->err->msg_code == JWRN_JFIF_MAJOR) return;
  jpeg_failed(c);
}
void jpeg_quiet(j_common_ptr) {}

struct JpegProgress {
  jpeg_progress_mgr mgr;
  const DecodeLimits* limits;
};

// Called for each row of blocks read and each row written: a decode no
// longer wanted ends there.
void jpeg_progressed(j_common_ptr c) {
  if (abandoned(*reinterpret_cast<JpegProgress*>(c->progress)->limits)) jpeg_stop(c, Decode::Abandoned);
}

std::uint64_t round_up(std::uint64_t n, std::uint64_t to) {
  return (n + to - 1) / to * to;
}

// A decode that needs every scan before its first row keeps every block's
// coefficients (64 of 2 bytes each, per component), as the library sizes
// them; one of a single scan only a few rows of blocks. Both write rows of
// samples and of output.
std::uint64_t jpeg_memory(jpeg_decompress_struct& jpeg) {
  int max_h = 1, max_v = 1;
  for (int i = 0; i < jpeg.num_components; ++i) {
    max_h = std::max(max_h, jpeg.comp_info[i].h_samp_factor);
    max_v = std::max(max_v, jpeg.comp_info[i].v_samp_factor);
  }
  std::uint64_t coefficients = 0, rows = 0;
  for (int i = 0; i < jpeg.num_components; ++i) {
    const auto& comp = jpeg.comp_info[i];
    const auto width = (std::uint64_t{jpeg.image_width} * comp.h_samp_factor + max_h - 1) / max_h;
    const auto height = (std::uint64_t{jpeg.image_height} * comp.v_samp_factor + max_v - 1) / max_v;
    const auto blocks_wide = round_up((width + 7) / 8, comp.h_samp_factor);
    const auto blocks_high = round_up((height + 7) / 8, comp.v_samp_factor);
    coefficients += blocks_wide * blocks_high * 64 * sizeof(JCOEF);
    rows += blocks_wide * 8 * 8 * comp.v_samp_factor * 3;
  }
  rows += std::uint64_t{jpeg.image_width} * 4 * 2;
  return (jpeg_has_multiple_scans(&jpeg) ? coefficients : 0) + rows + kFixedCost;
}

Decode decode_jpeg(jpeg_decompress_struct& jpeg, JpegErrors& errors, JpegProgress& progress, std::string_view bytes,
                   Share& share, Decoded& out) {
  if (setjmp(errors.jump)) return errors.stopped;
  jpeg_create_decompress(&jpeg);
  jpeg.progress = &progress.mgr;
  jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&jpeg, TRUE);
  out.size = {jpeg.image_width, jpeg.image_height};
  if (too_many_pixels(out.size.width, out.size.height)) return Decode::TooManyPixels;
  out.memory = jpeg_memory(jpeg);
  if (const auto taken = share.take(out.memory); taken != Decode::Whole) return taken;
  jpeg_start_decompress(&jpeg);
  // Freed with the decompressor.
  JSAMPARRAY row = (*jpeg.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg), JPOOL_IMAGE,
                                             jpeg.output_width * static_cast<JDIMENSION>(jpeg.output_components), 1);
  while (jpeg.output_scanline < jpeg.output_height) jpeg_read_scanlines(&jpeg, row, 1);
  jpeg_finish_decompress(&jpeg);
  return Decode::Whole;
}

Decoded read_jpeg(std::string_view bytes, const DecodeLimits& limits) {
  // Counted from the markers, so that a file of thousands of scans costs no
  // pass over its pixels at all.
  if (count_jpeg_scans(bytes, kMaxJpegScans) > kMaxJpegScans) return {Decode::TooManyScans, {}, 0};
  jpeg_decompress_struct jpeg{};
  JpegErrors errors{};
  jpeg.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpeg_failed;
  errors.mgr.emit_message = jpeg_noted;
  errors.mgr.output_message = jpeg_quiet;
  JpegProgress progress{{}, &limits};
  progress.mgr.progress_monitor = jpeg_progressed;
  Share share(limits);
  Decoded out;
  out.result = decode_jpeg(jpeg, errors, progress, bytes, share, out);
  jpeg_destroy_decompress(&jpeg);
  return out;
}

// WebP

// A frame's decode: its output in the smallest whole form the library writes
// (YUV, and alpha when it has some); a lossless one also builds the whole
// frame in ARGB first.
std::uint64_t webp_memory(std::uint64_t width, std::uint64_t height, bool lossless, bool alpha) {
  const auto pixels = width * height;
  return pixels * 3 / 2 + (alpha ? pixels : 0) + (lossless ? pixels * 4 + width * 4 * 32 : width * 64) + kFixedCost;
}

bool decodes_webp(const std::uint8_t* data, size_t size) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  config.output.colorspace = MODE_YUV;
  const bool whole = WebPDecode(data, size, &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return whole;
}

Decoded read_webp(std::string_view bytes, const DecodeLimits& limits) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return {};
  Decoded out;
  out.size = {static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)};
  if (too_many_pixels(out.size.width, out.size.height)) {
    out.result = Decode::TooManyPixels;
    return out;
  }
  const bool lossless = features.format == 2;
  Share share(limits);
  if (!features.has_animation) {
    out.memory = webp_memory(out.size.width, out.size.height, lossless, features.has_alpha);
    if (const auto taken = share.take(out.memory); taken != Decode::Whole) {
      out.result = taken;
      return out;
    }
    out.result = decodes_webp(data, bytes.size()) ? Decode::Whole : Decode::Unreadable;
    return out;
  }

  // Every frame's chunk must be there, whole; the frames' pictures cost a
  // decode each, so only the first is decoded.
  const WebPData whole{data, bytes.size()};
  WebPDemuxer* demux = WebPDemux(&whole);
  if (!demux) return out;
  WebPIterator frame;
  if (WebPDemuxGetFrame(demux, 1, &frame)) {
    if (too_many_pixels(frame.width, frame.height)) {
      out.result = Decode::TooManyPixels;
    } else {
      // Without knowing the frame's kind, the dearer of the two.
      out.memory = webp_memory(frame.width, frame.height, true, true);
      out.result = share.take(out.memory);
      if (out.result == Decode::Whole) {
        out.result = decodes_webp(frame.fragment.bytes, frame.fragment.size) ? Decode::Whole : Decode::Unreadable;
      }
    }
    WebPDemuxReleaseIterator(&frame);
  }
  WebPDemuxDelete(demux);
  return out;
}

}  // namespace

int count_jpeg_scans(std::string_view bytes, int limit) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  int scans = 0;
  size_t at = 2;  // after SOI
  while (at + 1 < n && scans <= limit) {
    if (b[at] != 0xFF) {
      ++at;  // stray bytes; the decoder judges them
      continue;
    }
    const unsigned char marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    at += 2;
    if (marker == 0xD9) break;                                           // EOI
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (at + 1 >= n) break;
    const size_t length = (size_t{b[at]} << 8) | b[at + 1];
    at += length;
    if (marker != 0xDA) continue;
    ++scans;
    // The coded data runs to the next marker other than a stuffed byte or a restart.
    while (at + 1 < n && !(b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7))) ++at;
  }
  return scans;
}

Decoded decode_image(std::string_view bytes, const ImageType& type, const DecodeLimits& limits) {
  if (abandoned(limits)) return {Decode::Abandoned, {}, 0};
  if (type.extension == "png") return read_png(bytes, limits);
  if (type.extension == "jpg") return read_jpeg(bytes, limits);
  if (type.extension == "webp") return read_webp(bytes, limits);
  return {};
}

}  // namespace brimhale::media
