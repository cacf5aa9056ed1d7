#pragma once

#include "http/reply.hpp"
#include "property/domain.hpp"

namespace brimhale::property {

// The PATCH body: each field checked for its form; an empty text (or null)
// clears it. The name is not changed here.
http::Checked<SettingsChange> read_settings_change(const http::Json& body);

}  // namespace brimhale::property
