#include "media/image_type.hpp"
#include "service_fixture.hpp"

namespace brimhale::testing {
namespace {

const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00rest-of-jpeg", 20);
const std::string kPng("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDRrest", 20);
const std::string kWebp("RIFF\x24\x00\x00\x00WEBPVP8 rest", 20);
const std::string kGif("GIF89a\x01\x00\x01\x00rest-of-gif", 21);

class MediaTest : public ServiceTest {
 protected:
  void configure(config::Settings& s) override { s.upload_limit = 4096; }

  Answer upload(const std::string& bytes, const std::string& filename, const std::string& declared,
                const std::string& query = "", const std::string& field = "file") {
    if (token_.empty()) token_ = make_user("desk@larkspur.test", "staff", std::string(kLarkspur));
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
  const std::string* bytes;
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
  const auto a = upload(*p.bytes, p.filename, p.declared);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  ASSERT_EQ(a.body["success"], true);
  const auto url = a.body["data"]["url"].get<std::string>();
  EXPECT_EQ(url.rfind("http://media.test/media/", 0), 0u) << url;

  const auto res = running_->client().Get(path_of(url).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, *p.bytes);
  EXPECT_EQ(res->get_header_value("Content-Type"), p.served_as);
  EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageUploads,
                         ::testing::Values(Image{&kJpeg, "room.jpg", "image/jpeg", "image/jpeg"},
                                           Image{&kPng, "room.png", "image/png", "image/png"},
                                           Image{&kWebp, "room.webp", "image/webp", "image/webp"},
                                           // Lying names and declared types change nothing.
                                           Image{&kPng, "photo.jpg", "image/jpeg", "image/png"},
                                           Image{&kJpeg, "photo", "application/octet-stream", "image/jpeg"},
                                           Image{&kWebp, "../../jwt-secret", "text/plain", "image/webp"}));

TEST_F(MediaTest, OtherContentIsRefusedWhateverItsName) {
  for (const auto& [bytes, name] :
       {std::pair{kGif, "a.gif"}, std::pair{std::string("<svg onload=x>"), "evil.png"},
        std::pair{std::string("<html>"), "evil.jpg"}, std::pair{std::string("RIFF"), "short.webp"}}) {
    const auto a = upload(bytes, name, "image/png");
    EXPECT_EQ(a.status, 415) << name;
    EXPECT_EQ(a.body["success"], false);
  }
  EXPECT_EQ(upload("", "empty.png", "image/png").status, 400);
  EXPECT_EQ(upload(kPng, "room.png", "image/png", "", "image").status, 400) << "the part must be named file";
  EXPECT_TRUE(stored_files().empty());
}

TEST_F(MediaTest, OversizedFileIs413AndNotStored) {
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
  ASSERT_EQ(upload(kPng, "../../../etc/x.png", "image/png").status, 201);
  const auto files = stored_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].parent_path(), dir_->path() / "media");

  for (const char* path : {"/media/../jwt-secret", "/media/..%2Fjwt-secret", "/media/%2e%2e%2fbrimhale.db",
                           "/media/..%2F..%2Fetc%2Fpasswd", "/media/x.png", "/media/", "/media/%00"}) {
    const auto res = running_->client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find(".db"), std::string::npos);
  }
}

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
