#pragma once
// The values one build compiles in, emitted by brimhale-generate-context into
// the library that brimhale_add_embedded_context creates.
#include <string_view>

#include "context/generated_context.hpp"

namespace brimhale::compiled {

// The configuration record with identifier and plug-in settings filled in.
std::string_view app_config_json();
// The permission manifests in their written-down form, in name order.
std::string_view manifest_sources_json();
// {"grantTable": [...], "denyTable": [...]} as resolved when the shell was built.
std::string_view access_tables_json();
// The decoded icons/32x32.png.
DefaultWindowIcon default_window_icon();

}  // namespace brimhale::compiled
