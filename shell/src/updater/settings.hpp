#pragma once
// The start-up check of the update facility's settings.
#include "context/app_config.hpp"
#include "core/result.hpp"

namespace brimhale::updater {

// Every endpoint an https URL (unless plain transport was explicitly
// allowed), and the public key readable as a minisign public key.
Status check_updater_settings(const UpdaterPluginSettings& settings);

}  // namespace brimhale::updater
