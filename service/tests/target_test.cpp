// The one percent-decoder, as the query and the path read it, and the query's pairs.
#include <gtest/gtest.h>

#include "http/target.hpp"

namespace brimhale::testing {
namespace {

using http::Encoded;

// Each row is an input, what it decodes to as a query key or value, and what it decodes to as a
// path segment; nullopt means the decoder must refuse that input.
struct Decoding {
  const char* in;
  std::optional<std::string> query;  // as a query key or value
  std::optional<std::string> path;   // as a path segment
};

TEST(PercentDecoding, QueryAndPathReadEscapesAlikeAndDifferOnlyWhereTheyMust) {
  // Only '+' and malformed escapes differ between the two readings: a query keeps a stray or short
  // '%' as it is, a path segment refuses it, and "%%41" keeps the first '%' and decodes the rest.
  // Hex digits match in either case.
  const Decoding cases[] = {
      {"plain", "plain", "plain"},
      {"a%20b", "a b", "a b"},
      {"a+b", "a b", "a+b"},
      {"b%2Fc", "b/c", "b/c"},
      {"%e2%82%AC", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"%2B", "+", "+"},
      {"100%", "100%", std::nullopt},
      {"%4", "%4", std::nullopt},
      {"%zz1", "%zz1", std::nullopt},
      {"%%41", "%A", std::nullopt},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::percent_decode(c.in, Encoded::Query), c.query) << c.in;
    EXPECT_EQ(http::percent_decode(c.in, Encoded::PathSegment), c.path) << c.in;
  }
}

// An empty pair from "&&" is dropped, a key without '=' gets an empty value, and repeated keys
// keep their order.
TEST(QueryParsing, KeepsOrderAndRepeatsDecodesBothSidesAndSkipsEmptyPairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(
      http::parse_query("status=checked_in&&search=Ann+Lee&flag&to=&x%3Dy=a%3Db&status=x"),
      (Pairs{
          {"status", "checked_in"}, {"search", "Ann Lee"}, {"flag", ""}, {"to", ""}, {"x=y", "a=b"}, {"status", "x"}}));
  EXPECT_TRUE(http::parse_query("").empty());
  // Only the first '=' splits a pair.
  EXPECT_EQ(http::parse_query("a=1=2"), (Pairs{{"a", "1=2"}}));
}

// A later '?' stays in the query, and a target without '?' has an empty query.
TEST(RequestTargets, SplitAtTheFirstQuestionMark) {
  EXPECT_EQ(http::path_of("/api/v1/x?a=1?b"), "/api/v1/x");
  EXPECT_EQ(http::query_of("/api/v1/x?a=1?b"), "a=1?b");
  EXPECT_EQ(http::path_of("/api/v1/x"), "/api/v1/x");
  EXPECT_EQ(http::query_of("/api/v1/x"), "");
}

}  // namespace
}  // namespace brimhale::testing
