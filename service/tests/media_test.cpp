/*
 * Tests image uploads through the service and how stored media are served. The content type is
 * taken from the file's bytes, never from its name or declared type. Files whose content cannot be
 * decoded are refused with 400, other content with 415 and files over the configured limit with
 * 413, and a refused file is never stored. Stored files are served back unchanged with their
 * detected type. Requests that try to leave the media folder find nothing. A pure test of
 * `media::sniff_image` closes the file.
 */
#include "media/image_type.hpp"
#include "service_fixture.hpp"
#include "test_images.hpp"

namespace brimhale::testing {
namespace {

const std::string kJpeg = jpeg_image(16, 12);
const std::string kPng = png_image(16, 12);
const std::string kWebp = webp_image(16, 12);
// The explicit length of 21 keeps the embedded zero bytes.
const std::string kGif("GIF89a\x01\x00\x01\x00rest-of-gif", 21);

class MediaTest : public ServiceTest {
 protected:
  // A small limit of 4096 bytes keeps the oversize test cheap.
  void configure(config::Settings& s) override { s.upload_limit = 4096; }

  Answer upload(const std::string& bytes, const std::string& filename, const std::string& declared,
                const std::string& query = "", const std::string& field = "file") {
    // Signs in a Larkspur staff user on the first upload and reuses that token afterwards.
    if (token_.empty()) token_ = make_user("desk@larkspur.test", "staff", std::string(kLarkspur));
    // The part name is "file" unless a test passes another.
    httplib::MultipartFormDataItems items{{field, bytes, filename, declared}};
    return to_answer(running_->client().Post(("/api/v1/admin/media/upload" + query).c_str(),
                                             {{"Authorization", "Bearer " + token_}}, items));
  }
  static std::string path_of(const std::string& url) { return url.substr(std::string("http://media.test").size()); }
  std::vector<std::filesystem::path> stored_files() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_->path() / "media")) out.push_back(e.path());
    return out;
  }
  std::string token_;
};

struct Image {
  std::string bytes;
  const char* filename;
  const char* declared;
  const char* served_as;
};

std::ostream& operator<<(std::ostream& os, const Image& i) {
  return os << i.filename << " as " << i.served_as;
}

class ImageUploads : public MediaTest, public ::testing::WithParamInterface<Image> {};

TEST_P(ImageUploads, AreStoredAndServedByTheirBytes) {
  const auto& p = GetParam();
  const auto a = upload(p.bytes, p.filename, p.declared);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  ASSERT_EQ(a.body["success"], true);
  const auto url = a.body["data"]["url"].get<std::string>();
  // `rfind(prefix, 0) == 0` checks that the URL starts with the media prefix.
  EXPECT_EQ(url.rfind("http://media.test/media/", 0), 0u) << url;

  const auto res = running_->client().Get(path_of(url).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, p.bytes);
  EXPECT_EQ(res->get_header_value("Content-Type"), p.served_as);
  EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
}

// The last three cases declare a name and type that disagree with the bytes. The served type still
// follows the bytes.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageUploads,
                         ::testing::Values(Image{kJpeg, "room.jpg", "image/jpeg", "image/jpeg"},
                                           Image{jpeg_image(33, 17, true), "progressive.jpg", "image/jpeg",
                                                 "image/jpeg"},
                                           Image{jpeg_image(1, 1), "dot.jpg", "image/jpeg", "image/jpeg"},
                                           Image{kPng, "room.png", "image/png", "image/png"},
                                           Image{png_image(21, 13, true), "interlaced.png", "image/png", "image/png"},
                                           Image{png_image(1, 1), "dot.png", "image/png", "image/png"},
                                           Image{kWebp, "room.webp", "image/webp", "image/webp"},
                                           Image{webp_image(19, 7, true), "lossless.webp", "image/webp", "image/webp"},
                                           // Lying names and declared types change nothing.
                                           Image{kPng, "photo.jpg", "image/jpeg", "image/png"},
                                           Image{kJpeg, "photo", "application/octet-stream", "image/jpeg"},
                                           Image{kWebp, "../../jwt-secret", "text/plain", "image/webp"}));

// A real PNG whose header claims another size (its checksum made good).
std::string claiming_size(std::string png, std::uint32_t width, std::uint32_t height) {
  // Writes `v` big-endian as four bytes at offset `at`.
  const auto put = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  // Overwrites the width and height fields of the header chunk at offsets 16 and 20.
  put(16, width);
  put(20, height);
  std::uint32_t crc = 0xFFFFFFFFu;  // over the chunk's type and data, bytes 12 to 28
  // Covers 17 bytes: the 4-byte chunk type and the 13 bytes of header data.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= static_cast<unsigned char>(png[i]);
    // One bitwise CRC-32 step. `0u - (crc & 1u)` is all ones when the low bit is set and zero
    // otherwise, so the polynomial is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The CRC is inverted at the end and stored just after the header data.
  put(29, ~crc);
  return png;
}

std::string flipped(std::string bytes, size_t at) {
  // XOR with a nonzero mask always changes the byte.
  bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
  return bytes;
}

// Bytes that belong to no marker segment, after the first one.
std::string with_stray_bytes(const std::string& jpeg) {
  // Bytes 4 and 5 hold the first segment's big-endian length, counted from byte 4. A length of 16
  // gives `first_end` = 20.
  const size_t first_end =
      4 + ((size_t{static_cast<unsigned char>(jpeg[4])} << 8) | static_cast<unsigned char>(jpeg[5]));
  return jpeg.substr(0, first_end) + "\x12\x34\x56" + jpeg.substr(first_end);
}

struct Broken {
  const char* name;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const Broken& b) {
  return os << b.name;
}

class BrokenImages : public MediaTest, public ::testing::WithParamInterface<Broken> {};

// They start like an image of an accepted type, so the type is not what is
// wrong (415); the content is.
TEST_P(BrokenImages, AreRefusedAs400AndNotStored) {
  // Every broken case is sent as a PNG. The sniffed bytes decide the kind, not the name.
  const auto a = upload(GetParam().bytes, "room.png", "image/png");
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_EQ(a.body["success"], false);
  EXPECT_EQ(a.body["error"]["code"], "VALIDATION_ERROR");
  EXPECT_NE(a.body["error"]["message"].get<std::string>().find("cannot be read"), std::string::npos) << a.body.dump();
  // A refused file leaves the media folder empty.
  EXPECT_TRUE(stored_files().empty());
}

const std::string kProgressive = jpeg_image(64, 48, true);
const std::string kLossless = webp_image(40, 30, true);

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenImages,
    ::testing::Values(
        Broken{"png_cut_after_40_bytes", kPng.substr(0, 40)},
        Broken{"png_cut_in_its_pixels", kPng.substr(0, kPng.size() / 2)},
        Broken{"png_without_its_end", kPng.substr(0, kPng.size() - 12)},
        Broken{"png_pixels_damaged", flipped(kPng, kPng.size() - 20)},
        Broken{"png_signature_then_html", std::string("\x89PNG\r\n\x1A\n", 8) + "<html><body>hello</body></html>"},
        Broken{"png_signature_alone", std::string("\x89PNG\r\n\x1A\n", 8)},
        Broken{"jpeg_ff_d8_ff_then_text", std::string("\xFF\xD8\xFF", 3) + " this is plain text, not a picture"},
        Broken{"jpeg_cut_in_half", kJpeg.substr(0, kJpeg.size() / 2)},
        Broken{"jpeg_without_its_end", kJpeg.substr(0, kJpeg.size() - 2)},
        Broken{"progressive_jpeg_cut", kProgressive.substr(0, kProgressive.size() * 3 / 4)},
        // What the decoders only warn about: "extraneous bytes before marker",
        // "inconsistent progression sequence", "too much image data".
        Broken{"jpeg_with_stray_bytes_between_its_markers", with_stray_bytes(kJpeg)},
        Broken{"progressive_jpeg_with_a_scan_sent_again", with_scan_repeated(kProgressive, 1, 3)},
        Broken{"png_with_more_rows_than_it_claims", claiming_size(kPng, 16, 11)},
        Broken{"jpeg_header_alone", kJpeg.substr(0, 200)},
        Broken{"webp_bare_riff_header", std::string("RIFF\x24\x00\x00\x00WEBP", 12)},
        Broken{"webp_riff_header_and_empty_chunk", std::string("RIFF\x24\x00\x00\x00WEBPVP8 \x18\x00\x00\x00", 20)},
        Broken{"webp_cut", kWebp.substr(0, kWebp.size() - 10)},
        Broken{"lossless_webp_cut", kLossless.substr(0, kLossless.size() / 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// A claimed size equal to the real one passes, which shows the rewritten checksum is valid. 8000
// by 5001 is refused by its claimed size, and the message names the size.
TEST_F(MediaTest, AnImageOfTooManyPixelsIsRefusedBeforeItIsDecoded) {
  EXPECT_EQ(upload(claiming_size(kPng, 16, 12), "same.png", "image/png").status, 201) << "the checksum is made good";
  const auto a = upload(claiming_size(kPng, 8000, 5001), "huge.png", "image/png");
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_NE(a.body["error"]["message"].get<std::string>().find("8000 by 5001 pixels"), std::string::npos)
      << a.body.dump();
  // Only the first upload was stored.
  EXPECT_EQ(stored_files().size(), 1u);
}

TEST_F(MediaTest, OtherContentIsRefusedWhateverItsName) {
  for (const auto& [bytes, name] :
       {std::pair{kGif, "a.gif"}, std::pair{std::string("<svg onload=x>"), "evil.png"},
        std::pair{std::string("<html>"), "evil.jpg"}, std::pair{std::string("RIFF"), "short.webp"},
        std::pair{std::string("\xFF\xD8", 2) + "text", "almost.jpg"},
        std::pair{std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), "sound.webp"}}) {
    // Every case here is refused with 415 even though it is declared as image/png.
    const auto a = upload(bytes, name, "image/png");
    EXPECT_EQ(a.status, 415) << name;
    EXPECT_EQ(a.body["success"], false);
  }
  // An empty file is a 400, not a 415. So is a part named something other than "file".
  EXPECT_EQ(upload("", "empty.png", "image/png").status, 400);
  EXPECT_EQ(upload(kPng, "room.png", "image/png", "", "image").status, 400) << "the part must be named file";
  EXPECT_TRUE(stored_files().empty());
}

TEST_F(MediaTest, OversizedFileIs413AndNotStored) {
  // `just_over` is 4097 bytes. `at_limit` is exactly 4096 bytes and is accepted, so the limit is
  // inclusive. Zero padding after the PNG's end does not stop it being accepted.
  const auto just_over = kPng + std::string(4096 - kPng.size() + 1, '\0');
  const auto a = upload(just_over, "big.png", "image/png");
  EXPECT_EQ(a.status, 413);
  EXPECT_EQ(a.body["success"], false);
  const auto at_limit = kPng + std::string(4096 - kPng.size(), '\0');
  EXPECT_EQ(upload(at_limit, "fits.png", "image/png").status, 201);
  EXPECT_EQ(stored_files().size(), 1u);
  // Far beyond the limit the library itself refuses, in the envelope too.
  EXPECT_EQ(upload(std::string(200 * 1024, 'x'), "huge.png", "image/png").status, 413);
}

TEST_F(MediaTest, NamesThatTryToLeaveTheFolderFindNothing) {
  // A name containing "../" is still stored directly inside the media folder.
  ASSERT_EQ(upload(kPng, "../../../etc/x.png", "image/png").status, 201);
  const auto files = stored_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].parent_path(), dir_->path() / "media");

  // Encoded traversals, an unknown name, an empty name and an encoded NUL all answer 404, and no
  // body mentions the database file.
  for (const char* path : {"/media/../jwt-secret", "/media/..%2Fjwt-secret", "/media/%2e%2e%2fbrimhale.db",
                           "/media/..%2F..%2Fetc%2Fpasswd", "/media/x.png", "/media/", "/media/%00"}) {
    const auto res = running_->client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find(".db"), std::string::npos);
  }
}

// Anonymous callers get 401. The configured admin account must name a property in the query, and
// the refusal mentions propertyId.
TEST_F(MediaTest, UploadNeedsASignedInCallerAndAPropertyForSuperadmin) {
  httplib::MultipartFormDataItems items{{"file", kPng, "a.png", "image/png"}};
  const auto anonymous = to_answer(running_->client().Post("/api/v1/admin/media/upload", items));
  EXPECT_EQ(anonymous.status, 401);

  token_ = access_token(kAdminEmail, kAdminPassword);
  const auto no_property = upload(kPng, "a.png", "image/png");
  EXPECT_EQ(no_property.status, 400);
  EXPECT_NE(no_property.body["error"]["message"].get<std::string>().find("propertyId"), std::string::npos);
  EXPECT_EQ(upload(kPng, "a.png", "image/png", std::string("?propertyId=") + kWillowmere).status, 201);
}

// `sniff_image` answers nothing for GIF content, for a leading fragment too short to match, for a
// RIFF file that is not WebP and for empty input.
TEST(ImageSniffing, RecognisesOnlyTheLeadingBytesOfTheThreeKinds) {
  EXPECT_EQ(media::sniff_image(kJpeg)->content_type, "image/jpeg");
  EXPECT_EQ(media::sniff_image(kPng)->content_type, "image/png");
  EXPECT_EQ(media::sniff_image(kWebp)->content_type, "image/webp");
  EXPECT_FALSE(media::sniff_image(kGif));
  EXPECT_FALSE(media::sniff_image(std::string("\xFF\xD8", 2)));
  EXPECT_FALSE(media::sniff_image(std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)));
  EXPECT_FALSE(media::sniff_image(""));
}

}  // namespace
}  // namespace brimhale::testing
