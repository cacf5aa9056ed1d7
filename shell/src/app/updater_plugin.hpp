#pragma once
// The update facility, registered as the plug-in "updater": it checks its
// settings when plug-ins are initialised and answers "check", "download",
// "install" and "download_and_install". Found updates and downloaded bytes
// live in the calling webview's resource table; the installer is started,
// and the process ended, through the platform layer.
#include <functional>
#include <memory>

#include "app/plugin.hpp"
#include "updater/http_transport.hpp"

namespace brimhale::app {

// Makes the facility's HTTP client once its settings have been read.
using UpdaterTransportFactory = std::function<std::unique_ptr<updater::HttpTransport>(const UpdaterPluginSettings&)>;

// At most `transfers` checks and downloads run at once; one more is refused
// with a text saying so.
std::unique_ptr<Plugin> updater_plugin(UpdaterTransportFactory make_transport,
                                       std::size_t transfers = BRIMHALE_UPDATER_TRANSFERS);

// The start-up check on pluginSettings["updater"]: present, parses, and
// passes the facility's own settings check.
Status check_updater_settings(const AppConfig& config);

}  // namespace brimhale::app
