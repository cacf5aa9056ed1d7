/*
 * Checks that an uploaded file leaves the media folder once no record shows its address any more.
 * A file is removed when the last gallery image, event-type cover or room-type image that shows it
 * is deleted. At start-up, unshown uploads more than a day old are removed too. The fixture's
 * helpers create each kind of record for a URL and return what to delete it by. Whether a file is
 * gone is read both from disk and from what the service serves.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// Uploads that no record shows any more leave the folder: when their last
// record goes, or at the next start once they are old enough.
class UnshownUploads : public InventoryTest {
 public:
  // Takes the text after the last slash, so ".../media/abc.png" gives "abc.png".
  static std::string name_of(const std::string& url) { return url.substr(url.rfind('/') + 1); }
  bool on_disk(const std::string& url) const { return std::filesystem::exists(dir_->path() / "media" / name_of(url)); }
  // Strips the media host from the URL to request its path from the test server.
  int served(const std::string& url) { return get(url.substr(std::string("http://media.test").size())).status; }
  std::string gallery_image(const std::string& url) {
    const auto a = call("POST", "/api/v1/admin/gallery", {{"category", "rooms"}, {"imageUrl", url}}, larkspur_staff_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    // An empty id on failure makes the later DELETE path wrong instead of throwing here.
    return a.body["data"].value("id", "");
  }
  std::string event_type(const std::string& url) {
    const auto a =
        call("POST", "/api/v1/admin/event-types", {{"title", "Weddings"}, {"imageUrl", url}}, larkspur_staff_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  // A room type's image; answers the path to delete it by.
  std::string room_type_image(const std::string& url) {
    // The room type is created on the first call and reused by every later one. `type_` is shared
    // with the tests.
    if (type_.empty()) type_ = create_type(larkspur_staff_, "garden-room");
    const auto images = "/api/v1/admin/room-types/" + type_ + "/images";
    const auto a = call("POST", images, {{"url", url}, {"isCover", true}}, larkspur_staff_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return images + "/" + a.body["data"].value("id", "");
  }
  // Access tokens do not outlive a day of the test's clock.
  void sign_in_again() { larkspur_staff_ = access_token("desk@larkspur.test", "user-password-1"); }
  std::string type_;
};

// A captureless lambda converts to `make`'s function pointer.
struct Holder {
  const char* name;
  // Makes a record that shows `url` and answers the path that deletes it.
  std::string (*make)(UnshownUploads&, const std::string& url);
};

std::ostream& operator<<(std::ostream& os, const Holder& h) {
  return os << h.name;
}

class RemovedRecords : public UnshownUploads, public ::testing::WithParamInterface<Holder> {};

// Two uploads, each shown by its own record of the same kind, so deleting one must leave the
// other.
TEST_P(RemovedRecords, TakeTheirUploadWithThem) {
  const auto url = upload_png(larkspur_staff_);
  const auto other = upload_png(larkspur_staff_);
  // `path` deletes the record showing `url`. `kept` is a second record of the same kind that shows
  // `other`.
  const auto path = GetParam().make(*this, url);
  const auto kept = GetParam().make(*this, other);
  ASSERT_EQ(served(url), 200);

  const auto a = call("DELETE", path, larkspur_staff_);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_FALSE(on_disk(url));
  EXPECT_EQ(served(url), 404);
  // Its record went too: the address can no longer be shown.
  EXPECT_EQ(call("POST", "/api/v1/admin/gallery", {{"category", "rooms"}, {"imageUrl", url}}, larkspur_staff_).status,
            400);
  EXPECT_TRUE(on_disk(other)) << "another record's upload went too";
  EXPECT_EQ(served(other), 200);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RemovedRecords,
                         ::testing::Values(Holder{"gallery_image",
                                                  [](UnshownUploads& t, const std::string& url) {
                                                    return "/api/v1/admin/gallery/" + t.gallery_image(url);
                                                  }},
                                           Holder{"event_type_cover",
                                                  [](UnshownUploads& t, const std::string& url) {
                                                    return "/api/v1/admin/event-types/" + t.event_type(url);
                                                  }},
                                           Holder{"room_type_image",
                                                  [](UnshownUploads& t, const std::string& url) {
                                                    return t.room_type_image(url);
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

// One file is shown by three records. It must survive every deletion but the last.
TEST_F(UnshownUploads, AFileShownTwiceStaysUntilItsLastRecordGoes) {
  const auto url = upload_png(larkspur_staff_);
  const auto image = gallery_image(url);
  const auto type = event_type(url);
  const auto room_image = room_type_image(url);

  ASSERT_EQ(call("DELETE", "/api/v1/admin/gallery/" + image, larkspur_staff_).status, 200);
  EXPECT_EQ(served(url), 200);
  ASSERT_EQ(call("DELETE", "/api/v1/admin/event-types/" + type, larkspur_staff_).status, 200);
  EXPECT_EQ(served(url), 200);
  // A type's deactivation keeps its images.
  ASSERT_EQ(call("DELETE", "/api/v1/admin/room-types/" + type_, larkspur_staff_).status, 200);
  EXPECT_EQ(served(url), 200);
  // Only the deletion of the room-type image, the last record showing the file, removes it.
  ASSERT_EQ(call("DELETE", room_image, larkspur_staff_).status, 200);
  EXPECT_EQ(served(url), 404);
  EXPECT_FALSE(on_disk(url));
}

TEST_F(UnshownUploads, TheStartRemovesUploadsNoRecordShowsOnceADayOld) {
  const auto shown = upload_png(larkspur_staff_);
  gallery_image(shown);
  // A cover picked in a dialog, then replaced before the type was saved.
  const auto replaced = upload_png(larkspur_staff_);
  const auto cover = upload_png(larkspur_staff_);
  event_type(cover);
  // Timeline: `shown`, `replaced` and `cover` are uploaded at hour 0, `recent` at hour 23, and the
  // restart comes at hour 25.
  clock_.advance(23 * 3600);
  sign_in_again();
  const auto recent = upload_png(larkspur_staff_);  // a dialog still open
  clock_.advance(2 * 3600);

  // Reads the settings before restarting, so the service comes back on the same data folder.
  const auto settings = running_->service().settings();
  restart(settings);
  sign_in_again();
  // `replaced` is unshown and 25 hours old, so the start removed it.
  EXPECT_FALSE(on_disk(replaced));
  EXPECT_EQ(served(replaced), 404);
  // Its address is no longer an upload, so it cannot be shown by a new record.
  EXPECT_EQ(
      call("POST", "/api/v1/admin/event-types", {{"title", "Late"}, {"imageUrl", replaced}}, larkspur_staff_).status,
      400);
  // `shown` and `cover` are kept because records show them. `recent` is kept because it is only 2
  // hours old.
  for (const auto& url : {shown, cover, recent}) {
    EXPECT_TRUE(on_disk(url)) << url;
    EXPECT_EQ(served(url), 200) << url;
  }
  EXPECT_EQ(
      call("POST", "/api/v1/admin/event-types", {{"title", "Saved"}, {"imageUrl", recent}}, larkspur_staff_).status,
      201);
}

}  // namespace
}  // namespace brimhale::testing
