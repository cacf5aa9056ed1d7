/*
 * Implements the inventory fixture's helpers, which reach the running service over HTTP. SetUp
 * starts the base service fixture, then makes three users whose returned strings the helpers take
 * as bearer tokens. call builds a request by hand, and the create and upload helpers go through it
 * or the client directly. Each of those checks for 201 and returns an id or address from the
 * envelope's data. message pulls the error text out of an answer.
 */
#include "inventory_fixture.hpp"

#include "test_images.hpp"

namespace brimhale::testing {

void InventoryTest::SetUp() {
  // The base SetUp must run first so the service exists before users are made in it.
  ServiceTest::SetUp();
  larkspur_admin_ = make_user("admin@larkspur.test", "admin", std::string(kLarkspur));
  willowmere_admin_ = make_user("admin@willowmere.test", "admin", std::string(kWillowmere));
  larkspur_staff_ = make_user("desk@larkspur.test", "staff", std::string(kLarkspur));
}

Answer InventoryTest::call(const std::string& method, const std::string& path, const Json& body,
                           const std::string& token) {
  httplib::Request req;
  req.method = method;
  req.path = path;
  // An empty token sends no Authorization header. A null body sends neither a body nor a
  // Content-Type.
  if (!token.empty()) req.headers.emplace("Authorization", "Bearer " + token);
  if (!body.is_null()) {
    req.body = body.dump();
    req.headers.emplace("Content-Type", "application/json");
  }
  return to_answer(running_->client().send(req));
}

Json InventoryTest::type_body(const std::string& slug) {
  return {{"slug", slug},
          {"name", "Garden Room"},
          {"description", "Opens onto the flower beds."},
          {"bedType", "double"},
          {"bedConfiguration", ""},
          {"maxAdults", 2},
          {"maxChildren", 1},
          {"totalUnits", 4},
          {"basePrice", 8500},
          {"attributes", {{"tagline", "Quiet and green"}, {"amenities", {"Garden View", "Free Wi-Fi"}}}}};
}

std::string InventoryTest::create_type(const std::string& token, const std::string& slug, const std::string& query) {
  const auto a = call("POST", "/api/v1/admin/room-types" + query, type_body(slug), token);
  EXPECT_EQ(a.status, 201) << a.body.dump();
  // Yields an empty string when data has no id, leaving the failure to the EXPECT above.
  return a.body["data"].value("id", "");
}

std::string InventoryTest::create_room(const std::string& token, const std::string& type_id,
                                       const std::string& number) {
  const auto a =
      call("POST", "/api/v1/admin/rooms", {{"roomTypeId", type_id}, {"roomNumber", number}, {"floor", "1"}}, token);
  EXPECT_EQ(a.status, 201) << a.body.dump();
  return a.body["data"].value("id", "");
}

std::string InventoryTest::upload_png(const std::string& token, const std::string& query) {
  // A 4x3 PNG goes as multipart field "file" with only the bearer header. query lets a caller name
  // a property.
  httplib::MultipartFormDataItems items{{"file", png_image(4, 3), "room.png", "image/png"}};
  const auto a = to_answer(running_->client().Post(("/api/v1/admin/media/upload" + query).c_str(),
                                                   {{"Authorization", "Bearer " + token}}, items));
  EXPECT_EQ(a.status, 201) << a.body.dump();
  return a.body["data"].value("url", "");
}

std::string InventoryTest::message(const Answer& a) {
  // Returns an empty string for success answers and non-object bodies instead of reading a missing
  // error.
  if (!a.body.is_object() || !a.body.contains("error")) return "";
  return a.body["error"].value("message", "");
}

}  // namespace brimhale::testing
