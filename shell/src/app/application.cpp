/*
 * Builds and runs the shell. AppBuilder collects a bridge key, plug-ins and a setup hook, checks
 * the context, and hands them all to a new Application. Application::run first creates the
 * platform, fills the plug-in store, initialises it and registers the asset scheme. Only then does
 * it enter the platform loop, whose start callback opens each configured window that has create
 * set, with its own Bridge, and then calls the setup hook. The Application owns the platform, the
 * channels, the store and the bridges, and the webviews' callbacks refer into them.
 */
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
std::string start_url(const WindowUrl& url) {
  // External addresses are used exactly as configured, with no origin prefix and no index
  // trimming.
  if (url.kind == WindowUrl::Kind::External) return url.value;
  std::string path = url.value;
  // After this the path always starts with '/'. A path ending in "index.html" is therefore at
  // least 11 characters long, so the index on the next line cannot go below zero.
  if (!path.starts_with('/')) path.insert(path.begin(), '/');
  constexpr std::string_view kIndex = "index.html";
  // Only a whole trailing "index.html" segment is dropped. For example, "index.html" becomes
  // "/index.html" and then "/", "docs/index.html" becomes "/docs/", and "/myindex.html" is kept
  // because the character before the match is 'y'.
  if (path.ends_with(kIndex) && path[path.size() - kIndex.size() - 1] == '/') path.erase(path.size() - kIndex.size());
  return std::string(kOrigin) + path;
}

namespace {

// Truncates toward zero and clamps to at least one pixel. For example, 800.7 gives 800, and 0 or
// -5 give 1.
std::uint32_t pixels(double logical) {
  return static_cast<std::uint32_t>(std::max(1.0, logical));
}

platform::WindowOptions window_options(const MainWindowConfig& config, const DefaultWindowIcon& icon) {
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
  // An empty pixel buffer leaves options.icon unset instead of passing a zero-sized icon.
  if (!icon.pixels.empty()) options.icon = platform::Icon{icon.pixels, icon.width, icon.height};
  return options;
}

}  // namespace

Application::Application(GeneratedContext context, bridge::BridgeKey key, std::vector<std::unique_ptr<Plugin>> plugins,
                         SetupHook setup, PlatformFactory create_platform)
    : context_(std::move(context)),
      key_(key),
      pending_(std::move(plugins)),
      setup_(std::move(setup)),
      create_platform_(std::move(create_platform)) {}

Application::~Application() = default;

Status Application::start_platform() {
  // The platform is created here rather than in the constructor, so it comes into being on the
  // thread that calls run.
  auto created = create_platform_();
  if (!created) return Failure{created.error()};
  platform_ = created.take();
  // PageChannels keeps a reference to the platform, so it can only be built after platform_ is
  // set.
  channels_ = std::make_unique<PageChannels>(*platform_);

  // Core groups go in first, then the channel group, then the plug-ins. Because add replaces by
  // name, a plug-in named like a core group (for example "app") takes that group's place.
  for (auto& group : core_groups()) store_.add(std::move(group));
  store_.add(channel_group());
  for (auto& plugin : pending_) store_.add(std::move(plugin));
  pending_.clear();
  // The environment refers to members of this object. The store only begins routing calls once
  // this has succeeded.
  if (auto started = store_.initialize_all({context_, *platform_, resources_, *channels_}); !started) return started;

  context_.asset_table->prepare();
  const AssetSource& assets = *context_.asset_table;
  // The handler captures a reference to the asset table held in context_, so it stays valid while
  // the Application lives. A path with no matching asset yields an empty optional.
  platform_->register_scheme(std::string(kScheme), [&assets](std::string_view path) {
    auto answer = respond_to_asset_path(assets, path);
    if (!answer) return std::optional<platform::SchemeResponse>();
    return std::optional<platform::SchemeResponse>(
        platform::SchemeResponse{std::move(answer->body), std::move(answer->content_type)});
  });
  return success();
}

void Application::open_windows() {
  const auto storage = storage_paths_for(context_.app_config.app_identifier);
  for (const auto& config : context_.app_config.shell_settings.window_list) {
    if (!config.create) continue;
    // Each window gets its own Bridge, with a worker count taken from the fully registered store.
    // This is why open_windows must run after start_platform.
    auto& bridge = bridges_.emplace_back(std::make_unique<bridge::Bridge>(
        key_, context_.access_control, store_, *platform_,
        bridge::BridgeSettings{std::string(kOrigin), config.label, store_.workers_needed()}));
    // The page-replaced callback holds a raw Bridge pointer. Later emplace_back calls move only
    // the unique_ptrs, so that Bridge stays where it is.
    platform::WebViewOptions webview{
        .scheme = std::string(kScheme),
        .start_url = start_url(config.url),
        .page_script = bridge::page_script(key_.hex(), platform_->channel_script(kChannelName),
                                           context_.app_config.shell_settings.security_settings.pattern),
        .page_script_origin = std::string(kOrigin),
        .channel_name = std::string(kChannelName),
        .data_directory = storage.data.string(),
        .cache_directory = storage.cache.string(),
        .on_page_replaced = [bridge = bridge.get()] { bridge->page_replaced(); }};
    auto opened =
        platform_->open_window(window_options(config, context_.default_window_icon), webview, bridge->handler());
    // This runs inside the platform loop, after run has handed control away, so the failure ends
    // the process instead of being returned.
    if (!opened) platform::fail_and_exit(std::string(kWindowSetupError) + opened.error());
  }
  // The setup hook runs once, after every configured window has been opened. A failure here also
  // ends the process.
  if (setup_) {
    if (auto done = setup_(*this); !done) platform::fail_and_exit(std::string(kWindowSetupError) + done.error());
  }
}

Result<int> Application::run() {
  if (auto started = start_platform(); !started) return Failure{started.error()};
  // The windows open from the loop's start callback, not before it.
  return platform_->run([this] { open_windows(); });
}

// The key is drawn once per builder, and every bridge of the built application shares it.
AppBuilder::AppBuilder() : key_(bridge::BridgeKey::generate()) {}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  add_replacing_same_name(plugins_, std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

std::vector<std::string> AppBuilder::plugin_names() const {
  return app::plugin_names(plugins_);
}

Result<std::unique_ptr<Application>> AppBuilder::build(GeneratedContext context, PlatformFactory create_platform) {
  if (!context.asset_table) return Failure{"the context holds no asset table"};
  // Refused early so that run never starts a loop with no window to open.
  if (context.app_config.shell_settings.window_list.empty()) return Failure{"the configuration names no window"};
  return std::make_unique<Application>(std::move(context), key_, std::move(plugins_), std::move(setup_),
                                       std::move(create_platform));
}

}  // namespace brimhale::app
