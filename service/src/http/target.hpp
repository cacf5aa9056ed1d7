#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brimhale::http {

// How a percent-encoded text is read: in a query "+" is a blank and a bad
// escape is kept as sent; in a path segment "+" is itself and a bad escape
// makes the segment unreadable.
enum class Encoded { Query, PathSegment };

// The one percent-decoder, for the query and the path alike; nullopt only
// for a path segment with a bad escape.
std::optional<std::string> percent_decode(std::string_view in, Encoded form);

// A request target's path (still encoded) and query (after the "?", if any).
std::string_view path_of(std::string_view target);
std::string_view query_of(std::string_view target);

// The query's pairs, decoded, in order; "a" gives ("a", ""), empty pairs are skipped.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query);

}  // namespace brimhale::http
