// The run routine: builder, plug-ins, setup hook, the context on its own
// thread, then the application until its event loop ends the process.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/application.hpp"
#include "app/context_thread.hpp"
#include "app/shell_identity.hpp"
#include "app/updater_plugin.hpp"
#include "context/generated_context.hpp"
#include "lib.hpp"
#include "platform/failure.hpp"
#include "updater/curl_transport.hpp"

namespace brimhale {
namespace {

[[noreturn]] void run_error(std::string_view error, std::source_location where = std::source_location::current()) {
  platform::fail_and_exit(std::string(app::kRunErrorSentence) + ": " + std::string(error), where);
}

}  // namespace

void run_desktop_shell() {
  platform::set_thread_label("main");
  try {
    app::AppBuilder builder;
    builder.plugin(app::updater_plugin([](const UpdaterPluginSettings& settings) {
      return updater::make_curl_transport(
          {settings.dangerous_insecure_transport_protocol, settings.dangerous_accept_invalid_certs,
           settings.dangerous_accept_invalid_hostnames, "brimhale-updater/" BRIMHALE_UPDATER_VERSION});
    }));
    builder.setup([](app::Application&) { return success(); });

    GeneratedContext context =
        app::build_on_context_thread<GeneratedContext>([] { return build_generated_context(embedded_asset_table()); });

    auto application = builder.build(std::move(context), platform::create_platform);
    if (!application) run_error(application.error());
    auto exit_code = application.value()->run();
    if (!exit_code) run_error(exit_code.error());
    std::fflush(nullptr);
    // The loop has ended the application; leave without tearing down the
    // toolkit's objects under its own threads.
    std::exit(exit_code.value());
  } catch (const std::exception& error) {
    run_error(error.what());
  }
}

}  // namespace brimhale
