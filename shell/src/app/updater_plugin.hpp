#pragma once
// The update facility, registered as the plug-in "updater". It reads and
// checks its settings when plug-ins are initialised; its commands come with
// a later change, so until then the group answers none of them.
#include <memory>

#include "app/plugin.hpp"

namespace brimhale::app {

std::unique_ptr<Plugin> updater_plugin();

// The start-up check on pluginSettings["updater"]: parses, every endpoint an
// https URL (unless plain transport was explicitly allowed), the public key
// a minisign public key.
Status check_updater_settings(const AppConfig& config);

}  // namespace brimhale::app
