/*
 * Implements the "updater" plug-in. initialize reads and checks the updater settings, the running
 * version and the HTTP transport, and handle depends on that, because every command reads
 * settings_, environment_ and transport_. check stores a found update in the calling webview's
 * resource table and answers its rid. download looks that rid up, streams progress through a
 * channel, and then either stores the bytes as another resource or installs them at once; install
 * joins an update rid with a bytes rid. Checks and downloads share one TransferSlots, which bounds
 * how many run together.
 */
#include "app/updater_plugin.hpp"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stop_token>

#include "app/command_args.hpp"
#include "app/page_channels.hpp"
#include "app/resource_table.hpp"
#include "updater/check.hpp"
#include "updater/download.hpp"
#include "updater/settings.hpp"

namespace brimhale::app {
namespace {

using bridge::Answer;
using bridge::Call;

// Kept in the resource table between a check and a later download or install, so the page refers
// to it only by rid.
struct HeldUpdate final : Resource {
  explicit HeldUpdate(updater::FoundUpdate found) : update(std::move(found)) {}
  updater::FoundUpdate update;
};

// The downloaded package held under its own rid until install is called with it.
struct HeldBytes final : Resource {
  explicit HeldBytes(std::vector<std::uint8_t> downloaded) : bytes(std::move(downloaded)) {}
  std::vector<std::uint8_t> bytes;
};

// The installer is started through the platform layer, which then ends
// the process with status 0 without waiting for it.
class PlatformInstallerHost final : public updater::InstallerHost {
 public:
  explicit PlatformInstallerHost(platform::Platform& platform) : platform_(platform) {}
  // The installer's start result is discarded.
  void start(const updater::InstallCommand& command) override {
    // Not looked at: the process ends either way.
    (void)platform_.start_program(command.program.string(), command.arguments, command.command_line);
  }
  void exit_application() override { platform_.exit_process(0); }

 private:
  platform::Platform& platform_;
};

// `headers`: a list of [name, value] pairs of texts.
Result<updater::HeaderList> read_headers(const CommandArgs& args) {
  // Headers are optional: an absent argument gives an empty list. Present headers must be an array
  // of two-string arrays. The first malformed pair, or one rejected by updater::check_header,
  // fails the whole command.
  const auto* value = args.find("headers");
  updater::HeaderList headers;
  if (value == nullptr) return headers;
  const std::string expected = "invalid type: expected a sequence of [name, value] pairs of strings";
  if (!value->is_array()) return Failure{args.invalid("headers", expected)};
  for (const auto& pair : *value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return Failure{args.invalid("headers", expected)};
    auto name = pair[0].get<std::string>();
    auto text = pair[1].get<std::string>();
    if (auto checked = updater::check_header(name, text); !checked) return Failure{checked.error()};
    headers.emplace_back(std::move(name), std::move(text));
  }
  return headers;
}

Result<std::optional<std::chrono::milliseconds>> read_timeout(const CommandArgs& args) {
  auto millis = args.optional_unsigned("timeout", std::uint64_t{1} << 40);
  if (!millis) return Failure{millis.error()};
  // An absent timeout gives an empty optional, so the transfer gets no limit from this call.
  if (!millis.value()) return std::optional<std::chrono::milliseconds>();
  return std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(*millis.value()));
}

Result<std::uint32_t> read_channel(const CommandArgs& args) {
  // Unlike the other options, the progress channel is required; a value that
  // bridge::parse_channel_argument cannot read is reported as a type error.
  const auto* value = args.find("onEvent");
  if (value == nullptr) return Failure{args.missing("onEvent")};
  auto id = bridge::parse_channel_argument(*value);
  if (!id) return Failure{args.invalid("onEvent", "invalid type: expected a channel (\"__CHANNEL__:<id>\")")};
  return *id;
}

// Checks and downloads that run at once. A stalled server holds its worker
// until the transfer's time limits end it; past `most` at once, a call
// waits on its worker for one of them to end (by its deadline at the
// latest), or gives up once its own page has gone.
class TransferSlots {
 public:
  // free_ counts the slots left. With most = 2, two running transfers leave 0, and a third call
  // blocks until one Held is destroyed. With most = 0, every call waits until its page has gone.
  explicit TransferSlots(std::size_t most) : free_(most) {}

  class Held {
   public:
    Held(TransferSlots& slots, const std::stop_token& page_gone) : slots_(slots) {
      std::unique_lock lock(slots_.mutex_);
      // The stop_token wait returns the predicate's value. It is false only when the page went
      // before a slot freed, and then no slot is taken, so the destructor must not give one back.
      held_ = slots_.freed_.wait(lock, page_gone, [this] { return slots_.free_ > 0; });
      if (held_) --slots_.free_;
    }
    ~Held() {
      if (!held_) return;
      {
        std::lock_guard lock(slots_.mutex_);
        // The count is raised under the lock, but waiters are woken after it is released;
        // notify_all lets each waiter recheck, and only one of them wins the freed slot.
        ++slots_.free_;
      }
      slots_.freed_.notify_all();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    [[nodiscard]] bool held() const { return held_; }

   private:
    TransferSlots& slots_;
    bool held_ = false;
  };

 private:
  std::mutex mutex_;
  std::condition_variable_any freed_;
  std::size_t free_;
};

// A page that has gone gets no more channel messages: its callback ids
// name the new page's callbacks now.
class PageSink final : public bridge::ChannelSink {
 public:
  PageSink(bridge::ChannelSink& to, std::stop_token page_gone) : to_(to), page_gone_(std::move(page_gone)) {}
  void deliver(std::uint32_t callback_id, const nlohmann::json& message) override {
    // The stop token is read on every message, so messages sent after the page has gone are
    // dropped silently rather than reaching the page's replacement.
    if (!page_gone_.stop_requested()) to_.deliver(callback_id, message);
  }
  void deliver_held(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id) override {
    if (!page_gone_.stop_requested()) to_.deliver_held(callback_id, index, data_id);
  }

 private:
  bridge::ChannelSink& to_;
  std::stop_token page_gone_;
};

// Never reaches the page, which has gone.
constexpr std::string_view kPageGone = "the page that asked has gone";

class UpdaterPlugin final : public Plugin {
 public:
  UpdaterPlugin(UpdaterTransportFactory make_transport, std::size_t transfers)
      : make_transport_(std::move(make_transport)), transfers_(transfers), slots_(transfers) {}

  [[nodiscard]] std::string_view name() const override { return "updater"; }
  // Reported as the plug-in's concurrent call count, the same number the slots are sized with.
  [[nodiscard]] std::size_t concurrent_calls() const override { return transfers_; }

  Status initialize(const PluginEnvironment& environment) override {
    // Checking first means that the plugin_settings.at("updater") below finds its entry and that
    // the settings parse.
    if (auto checked = check_updater_settings(environment.context.app_config); !checked) return checked;
    settings_ = parse_updater_settings(environment.context.app_config.plugin_settings.at("updater"));
    auto running = updater::parse_version(environment.context.package_info.version.text());
    if (!running) return Failure{"the running version does not parse: " + running.error()};
    // The version is parsed once here, so a check compares against a parsed version on every call.
    environment_ = updater::UpdaterEnvironment{environment.context.package_info.name, running.take(),
                                               updater::BuildTarget{}, environment.platform.executable_folder()};
    // Made only after settings_ is filled, because the factory is given those settings.
    transport_ = make_transport_(settings_);
    return success();
  }

  std::optional<Answer> handle(std::string_view command, const Call& call,
                               const PluginEnvironment& environment) override {
    if (command == "check") return check(call, environment);
    if (command == "download") return download(call, environment, false);
    if (command == "download_and_install") return download(call, environment, true);
    if (command == "install") return install(call, environment);
    // Commands other than these four are left unanswered here.
    return std::nullopt;
  }

 private:
  Answer check(const Call& call, const PluginEnvironment& env) {
    // The arguments are read in order, and the first bad one is the answer. All of them are read
    // before a slot is taken, so a malformed call never waits behind running transfers.
    const CommandArgs args("check", call.args);
    updater::CheckOptions options;
    auto headers = read_headers(args);
    if (!headers) return Answer::failure(headers.error());
    options.headers = headers.take();
    auto timeout = read_timeout(args);
    if (!timeout) return Answer::failure(timeout.error());
    options.timeout = timeout.value();
    auto proxy = args.optional_string("proxy");
    if (!proxy) return Answer::failure(proxy.error());
    options.proxy = proxy.value();
    auto target = args.optional_string("target");
    if (!target) return Answer::failure(target.error());
    options.target = target.value();
    auto downgrades = args.optional_bool("allowDowngrades");
    if (!downgrades) return Answer::failure(downgrades.error());
    options.allow_downgrades = downgrades.value().value_or(false);
    // The same page_gone token cancels the transfer itself and also ends the wait for a slot
    // below.
    options.cancel = call.page_gone;

    const TransferSlots::Held slot(slots_, call.page_gone);
    if (!slot.held()) return Answer::failure(std::string(kPageGone));
    auto found = updater::check_for_update(settings_, environment_, options, *transport_);
    if (!found) return Answer::failure(found.error());
    // Having no newer update is a success with null rather than a failure.
    if (!found.value()) return Answer::success(nullptr);
    auto held = std::make_shared<HeldUpdate>(std::move(*found.value()));
    const auto rid = env.resources.add(call.webview_label, held);
    // The rid belongs to the calling webview's table, so only that webview can use it with
    // download or install.
    return Answer::success(updater::update_metadata(held->update, rid));
  }

  Answer download(const Call& call, const PluginEnvironment& env, bool then_install) {
    const CommandArgs args(then_install ? "download_and_install" : "download", call.args);
    auto rid = args.rid("rid");
    if (!rid) return Answer::failure(rid.error());
    auto channel_id = read_channel(args);
    if (!channel_id) return Answer::failure(channel_id.error());
    updater::DownloadOptions options;
    auto headers = read_headers(args);
    if (!headers) return Answer::failure(headers.error());
    options.headers = headers.take();
    auto timeout = read_timeout(args);
    if (!timeout) return Answer::failure(timeout.error());
    options.timeout = timeout.value();
    options.cancel = call.page_gone;
    // The update is looked up before a slot is taken, so an unknown rid fails at once without
    // waiting.
    auto held = env.resources.get<HeldUpdate>(call.webview_label, rid.value());
    if (!held) return Answer::failure(invalid_resource(rid.value()));
    const TransferSlots::Held slot(slots_, call.page_gone);
    if (!slot.held()) return Answer::failure(std::string(kPageGone));

    // The channel ends when this command has finished, whatever its outcome.
    PageSink sink(env.channels.sink(call.webview_label), call.page_gone);
    bridge::EventChannel channel(channel_id.value(), sink, env.channels.store(call.webview_label));
    // The slot stays held for the whole download because slot lives until this function returns.
    auto bytes = updater::download_package(held->update, options, settings_.pubkey, *transport_,
                                           [&channel](const nlohmann::json& event) { channel.send(event); });
    if (!bytes) return Answer::failure(bytes.error());
    if (!then_install) {
      // For a plain download the answer is the bytes' rid, to be passed later to install as
      // bytesRid.
      return Answer::success(env.resources.add(call.webview_label, std::make_shared<HeldBytes>(bytes.take())));
    }
    // The channel is ended here, before the install step hands control to a host that can end the
    // process.
    channel.end();
    return finish_install(held->update, bytes.take(), env);
  }

  Answer install(const Call& call, const PluginEnvironment& env) {
    const CommandArgs args("install", call.args);
    auto update_rid = args.rid("updateRid");
    if (!update_rid) return Answer::failure(update_rid.error());
    auto bytes_rid = args.rid("bytesRid");
    if (!bytes_rid) return Answer::failure(bytes_rid.error());
    auto update = env.resources.get<HeldUpdate>(call.webview_label, update_rid.value());
    if (!update) return Answer::failure(invalid_resource(update_rid.value()));
    auto bytes = env.resources.get<HeldBytes>(call.webview_label, bytes_rid.value());
    if (!bytes) return Answer::failure(invalid_resource(bytes_rid.value()));
    // finish_install takes its vector by value, so this copies the held bytes and the resource
    // keeps its own.
    return finish_install(update->update, bytes->bytes, env);
  }

  Answer finish_install(const updater::FoundUpdate& update, std::vector<std::uint8_t> bytes,
                        const PluginEnvironment& env) {
    updater::InstallContext context;
    context.app_name = environment_.app_name;
    context.version = updater::to_string(update.version);
    context.mode = settings_.windows_install_mode;
    context.installer_args = settings_.windows_installer_args;
    context.app_args = env.platform.own_arguments();
    // The installer context is filled the same way on every platform; system_root is left unset
    // when SYSTEMROOT is absent.
    context.temp_root = std::filesystem::temp_directory_path();
    if (const char* root = std::getenv("SYSTEMROOT")) context.system_root = root;
    PlatformInstallerHost host(env.platform);
    if (auto installed = updater::install_package(std::move(bytes), context, host); !installed)
      return Answer::failure(installed.error());
    return Answer::success(nullptr);
  }

  UpdaterTransportFactory make_transport_;
  const std::size_t transfers_;
  TransferSlots slots_;
  UpdaterPluginSettings settings_;
  updater::UpdaterEnvironment environment_;
  std::unique_ptr<updater::HttpTransport> transport_;
};

}  // namespace

Status check_updater_settings(const AppConfig& config) {
  auto entry = config.plugin_settings.find("updater");
  // A missing entry, a ConfigError while parsing, and the updater's own settings check each give a
  // failure, in that order.
  if (entry == config.plugin_settings.end()) return Failure{"its settings are missing"};
  UpdaterPluginSettings settings;
  try {
    settings = parse_updater_settings(entry->second);
  } catch (const ConfigError& error) {
    return Failure{std::string("its settings do not parse: ") + error.what()};
  }
  return updater::check_updater_settings(settings);
}

std::unique_ptr<Plugin> updater_plugin(UpdaterTransportFactory make_transport, std::size_t transfers) {
  return std::make_unique<UpdaterPlugin>(std::move(make_transport), transfers);
}

}  // namespace brimhale::app
