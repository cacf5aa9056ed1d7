/*
 * Checks that JsonWriter, which writes JSON text piece by piece, produces exactly what
 * nlohmann::json's `dump` produces. This holds for strings, including escapes and UTF-8 refusal,
 * for integers and doubles, and for nested objects and arrays. It also checks that replies written
 * through a JsonWriter callback carry the same envelope as replies built from a Json tree. Most
 * expectations compare against the library itself as well as against a literal.
 */
#include "http/json_writer.hpp"

#include "http/reply.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

namespace brimhale::http {
namespace {

using Json = nlohmann::json;

// Writes one string as a whole document and returns its text.
std::string written(std::string_view s) {
  JsonWriter w;
  w.value(s);
  return std::string(w.text());
}

struct Escape {
  std::string in;
  std::string out;
};

std::ostream& operator<<(std::ostream& os, const Escape& e) {
  // Prints the expected output JSON-escaped, so that control characters show legibly in failures.
  return os << Json(e.out).dump();
}

class Escapes : public ::testing::TestWithParam<Escape> {};

TEST_P(Escapes, AreWhatTheLibraryWrites) {
  const auto& [in, out] = GetParam();
  EXPECT_EQ(written(in), out);
  // Ties each literal expectation to the library's own output.
  EXPECT_EQ(written(in), Json(in).dump());
}

INSTANTIATE_TEST_SUITE_P(Cases, Escapes,
                         ::testing::Values(Escape{"", R"("")"}, Escape{"Room 101", R"("Room 101")"},
                                           Escape{R"(say "hi")", R"("say \"hi\"")"},
                                           Escape{R"(C:\rooms\)", R"("C:\\rooms\\")"}, Escape{"a/b", R"("a/b")"},
                                           Escape{"\b\f\n\r\t", R"("\b\f\n\r\t")"},
                                           Escape{std::string("a\0b", 3), R"("a\u0000b")"},
                                           Escape{"\x01\x1f", R"("\u0001\u001f")"}, Escape{"\x0b", R"("\u000b")"},
                                           Escape{"\x7f", "\"\x7f\""}, Escape{"Zürich", "\"Zürich\""},
                                           Escape{"€ 8,500", "\"€ 8,500\""}, Escape{"日本語", "\"日本語\""},
                                           Escape{"🛏️ twin", "\"🛏️ twin\""},
                                           Escape{"\"é\"\n\U0010FFFF", "\"\\\"é\\\"\\n\U0010FFFF\""},
                                           Escape{"eight ok then a \"quote\" and a tab\tat the end\x1f",
                                                  R"("eight ok then a \"quote\" and a tab\tat the end\u001f")"},
                                           Escape{"abcdefgh\x7f~ijklmnop Zürich", "\"abcdefgh\x7f~ijklmnop Zürich\""}));

TEST(JsonWriterStrings, RefuseInvalidUtf8AsTheLibraryDoes) {
  for (const char* bad : {"\x80", "a\xC3", "\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF0\x80\x80\xAF",
                          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE2\x82"}) {
    // The writer refuses with `std::invalid_argument` wherever the library throws its
    // `type_error`.
    EXPECT_THROW(written(bad), std::invalid_argument) << testing::PrintToString(std::string(bad));
    EXPECT_THROW(Json(bad).dump(), Json::type_error);
  }
}

// Random strings from the bytes that matter, each written by both: the same
// text, or both refuse.
TEST(JsonWriterStrings, MatchTheLibraryOnRandomBytes) {
  // The explicit length of 11 keeps the embedded `\x00` and the characters after it in the string.
  const std::string alphabet = std::string("aZ \"\\/\x00\x01\x1f\x7f", 11) + "bcdefghijklmnopqrstuvwxyz0123456789" +
                               "\x80\xBF\xC2\xC3\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF";
  // A fixed seed makes every run draw the same strings, so a failing index `n` can be reproduced.
  std::mt19937 random(9);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 40);
  int valid = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string s(length(random), ' ');
    for (auto& c : s) c = alphabet[pick(random)];
    std::string expected;
    try {
      expected = Json(s).dump();
    } catch (const Json::type_error&) {
      EXPECT_THROW(written(s), std::invalid_argument) << n;
      continue;
    }
    ++valid;
    ASSERT_EQ(written(s), expected) << n;
  }
  // Checks that at least a tenth of the 20000 strings were valid, so the comparison branch really
  // ran.
  EXPECT_GT(valid, 2000);  // both branches were taken
}

TEST(JsonWriterNumbers, AreWhatTheLibraryWrites) {
  for (const std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{850050},
                               std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    JsonWriter w;
    w.value(n);
    EXPECT_EQ(w.text(), Json(n).dump());
  }
  JsonWriter big;
  // Each `value` returns the writer for chaining. Successive top-level values come out separated
  // by commas.
  big.value(std::numeric_limits<std::uint64_t>::max()).value(int{-7}).value(unsigned{7});
  EXPECT_EQ(big.text(), "18446744073709551615,-7,7");

  // Whole doubles keep ".0" so they stay floating point. Exponents are written with a sign and at
  // least two digits, as in 1e-05.
  const std::pair<double, const char*> doubles[] = {{8500.5, "8500.5"},
                                                    {0.07, "0.07"},
                                                    {1.0, "1.0"},
                                                    {-0.0, "-0.0"},
                                                    {0.1 + 0.2, "0.30000000000000004"},
                                                    {1e20, "1e+20"},
                                                    {1e-5, "1e-05"},
                                                    {1e15, "1e+15"},
                                                    {1234567.0, "1234567.0"},
                                                    {1e16, "1e+16"},
                                                    {-2.5e-300, "-2.5e-300"}};
  for (const auto& [x, text] : doubles) {
    JsonWriter w;
    w.value(x);
    EXPECT_EQ(w.text(), text);
    EXPECT_EQ(w.text(), Json(x).dump());
  }
  // NaN and both infinities are written as null, as the library writes them.
  for (const double x :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    JsonWriter w;
    w.value(x);
    EXPECT_EQ(w.text(), "null");
    EXPECT_EQ(w.text(), Json(x).dump());
  }
}

// `member` with an empty optional writes null.
TEST(JsonWriterStructure, PlacesCommasAcrossNesting) {
  JsonWriter w;
  w.begin_object()
      .member("a", 1)
      .key("b")
      .begin_array()
      .begin_object()
      .end_object()
      .begin_array()
      .end_array()
      .value(true)
      .null()
      .begin_object()
      .member("c", std::optional<std::string>())
      .member("d", std::optional<std::string>("x"))
      .end_object()
      .end_array()
      .member("e", "text")
      .member("f", Json{{"z", 1}, {"y", Json::array({false, nullptr})}})
      .member("g", false)
      .end_object();
  const auto tree = Json::parse(R"({"a":1,"b":[{},[],true,null,{"c":null,"d":"x"}],"e":"text",
                                    "f":{"y":[false,null],"z":1},"g":false})");
  // The library's dump orders object keys alphabetically. The writer's own keys are written in
  // that order and the nested Json is dumped by the library, so the two texts can be compared byte
  // for byte.
  EXPECT_EQ(w.text(), tree.dump());
  EXPECT_EQ(Json::parse(w.text()), tree);

  JsonWriter top;
  top.begin_array().end_array();
  EXPECT_EQ(top.text(), "[]");
  JsonWriter keys;
  keys.begin_object().member("quote\"d", "\t").end_object();
  EXPECT_EQ(keys.text(), R"({"quote\"d":"\t"})");
}

TEST(WrittenReplies, HaveTheEnvelopesOfBuiltOnes) {
  const auto data = Json::array({Json{{"id", "a"}, {"floor", nullptr}}, Json{{"id", "b\n"}, {"floor", "2"}}});
  // Keys are written in alphabetical order so the bytes match the tree built from `data`.
  const auto write = [](JsonWriter& w) {
    w.begin_array();
    w.begin_object().member("floor", nullptr).member("id", "a").end_object();
    w.begin_object().member("floor", "2").member("id", "b\n").end_object();
    w.end_array();
  };
  const auto built = Reply::ok(data, 201);
  const auto streamed = Reply::written(write, 10, 201);
  EXPECT_EQ(streamed.body, built.body);
  EXPECT_EQ(streamed.status, 201);
  EXPECT_EQ(streamed.content_type, built.content_type);

  const Json meta{{"total", 2}, {"page", 1}, {"pageSize", 20}};
  // The paged form must also match, with the same `meta` in its envelope.
  EXPECT_EQ(Reply::written_page(write, meta).body, Reply::paged(data, meta).body);
}

}  // namespace
}  // namespace brimhale::http
