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

namespace brimhale {
namespace {

[[noreturn]] void runError(std::string_view error, std::source_location where = std::source_location::current()) {
  platform::failAndExit(std::string(app::kRunErrorSentence) + ": " + std::string(error), where);
}

}  // namespace

void run_desktop_shell() {
  platform::setThreadLabel("main");
  try {
    app::AppBuilder builder;
    builder.plugin(app::updaterPlugin());
    builder.setup([](app::Application&) { return success(); });

    GeneratedContext context =
        app::buildOnContextThread<GeneratedContext>([] { return build_generated_context(embedded_asset_table()); });

    auto application = builder.build(std::move(context), platform::createPlatform);
    if (!application) runError(application.error());
    auto exitCode = application.value()->run();
    if (!exitCode) runError(exitCode.error());
    std::fflush(nullptr);
    // The loop has ended the application; leave without tearing down the
    // toolkit's objects under its own threads.
    std::exit(exitCode.value());
  } catch (const std::exception& error) {
    runError(error.what());
  }
}

}  // namespace brimhale
