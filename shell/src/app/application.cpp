#include "app/application.hpp"

#include <algorithm>
#include <filesystem>

#include "app/core_groups.hpp"
#include "app/shell_identity.hpp"
#include "app/storage_paths.hpp"
#include "bridge/bridge.hpp"
#include "bridge/page_script.hpp"
#include "platform/failure.hpp"
#include "scheme/asset_response.hpp"

namespace brimhale::app {

// A page of our assets is opened at its address: the start page
// "index.html" at "/", as the console's router expects; the scheme serves
// index.html for a path ending in "/".
std::string startUrl(const WindowUrl& url) {
  if (url.kind == WindowUrl::Kind::External) return url.value;
  std::string path = url.value;
  if (!path.starts_with('/')) path.insert(path.begin(), '/');
  constexpr std::string_view kIndex = "index.html";
  if (path.ends_with(kIndex) && path[path.size() - kIndex.size() - 1] == '/') path.erase(path.size() - kIndex.size());
  return std::string(kOrigin) + path;
}

namespace {

std::uint32_t pixels(double logical) {
  return static_cast<std::uint32_t>(std::max(1.0, logical));
}

platform::WindowOptions windowOptions(const MainWindowConfig& config, const DefaultWindowIcon& icon) {
  platform::WindowOptions options;
  options.label = config.label;
  options.title = config.title;
  options.width = pixels(config.width);
  options.height = pixels(config.height);
  options.maximized = config.maximized;
  options.resizable = config.resizable;
  options.decorations = config.decorations;
  options.visible = config.visible;
  options.focus = config.focus;
  options.maximizable = config.maximizable;
  options.minimizable = config.minimizable;
  options.closable = config.closable;
  if (!icon.pixels.empty()) options.icon = platform::Icon{icon.pixels, icon.width, icon.height};
  return options;
}

}  // namespace

Application::Application(GeneratedContext context, bridge::BridgeKey key, std::vector<std::unique_ptr<Plugin>> plugins,
                         SetupHook setup, PlatformFactory createPlatform)
    : context_(std::move(context)),
      key_(key),
      pending_(std::move(plugins)),
      setup_(std::move(setup)),
      createPlatform_(std::move(createPlatform)) {}

Application::~Application() = default;

Status Application::startPlatform() {
  auto created = createPlatform_();
  if (!created) return Failure{created.error()};
  platform_ = created.take();

  for (auto& group : coreGroups()) store_.add(std::move(group));
  store_.add(channelGroup());
  for (auto& plugin : pending_) store_.add(std::move(plugin));
  pending_.clear();
  if (auto started = store_.initializeAll({context_, *platform_, resources_}); !started) return started;

  context_.assetTable->prepare();
  const AssetSource& assets = *context_.assetTable;
  platform_->registerScheme(std::string(kScheme), [&assets](std::string_view path) {
    auto answer = respond_to_asset_path(assets, path);
    if (!answer) return std::optional<platform::SchemeResponse>();
    return std::optional<platform::SchemeResponse>(
        platform::SchemeResponse{std::move(answer->body), std::move(answer->contentType)});
  });
  return success();
}

void Application::openWindows() {
  const auto storage = storagePathsFor(context_.appConfig.appIdentifier);
  for (const auto& config : context_.appConfig.shellSettings.windowList) {
    if (!config.create) continue;
    auto& bridge = bridges_.emplace_back(std::make_unique<bridge::Bridge>(
        key_, context_.accessControl, store_, *platform_, bridge::BridgeSettings{std::string(kOrigin), config.label}));
    platform::WebViewOptions webview{
        .scheme = std::string(kScheme),
        .startUrl = startUrl(config.url),
        .pageScript = bridge::pageScript(key_.hex(), platform_->channelScript(kChannelName),
                                         context_.appConfig.shellSettings.securitySettings.pattern),
        .pageScriptOrigin = std::string(kOrigin),
        .channelName = std::string(kChannelName),
        .dataDirectory = storage.data.string(),
        .cacheDirectory = storage.cache.string()};
    auto opened = platform_->openWindow(windowOptions(config, context_.defaultWindowIcon), webview, bridge->handler());
    if (!opened) platform::failAndExit(std::string(kWindowSetupError) + opened.error());
  }
  if (setup_) {
    if (auto done = setup_(*this); !done) platform::failAndExit(std::string(kWindowSetupError) + done.error());
  }
}

Result<int> Application::run() {
  if (auto started = startPlatform(); !started) return Failure{started.error()};
  return platform_->run([this] { openWindows(); });
}

AppBuilder::AppBuilder() : key_(bridge::BridgeKey::generate()) {}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  addReplacingSameName(plugins_, std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

std::vector<std::string> AppBuilder::pluginNames() const {
  return app::pluginNames(plugins_);
}

Result<std::unique_ptr<Application>> AppBuilder::build(GeneratedContext context, PlatformFactory createPlatform) {
  if (!context.assetTable) return Failure{"the context holds no asset table"};
  if (context.appConfig.shellSettings.windowList.empty()) return Failure{"the configuration names no window"};
  return std::make_unique<Application>(std::move(context), key_, std::move(plugins_), std::move(setup_),
                                       std::move(createPlatform));
}

}  // namespace brimhale::app
