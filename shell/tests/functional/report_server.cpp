#include "report_server.hpp"

#include <httplib.h>

#include <stdexcept>

namespace brimhale::testing {
namespace {

void allow_origin(const httplib::Request& request, httplib::Response& response) {
  // Echoes the request's own Origin back, so a cross-origin POST from any page is allowed.
  response.set_header("Access-Control-Allow-Origin", request.get_header_value("Origin"));
  response.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
  response.set_header("Access-Control-Allow-Headers", "Content-Type");
}

}  // namespace

ReportServer::ReportServer(int port) : server_(std::make_unique<httplib::Server>()) {
  server_->Options(R"(/report/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex_);
      saw_preflight_ = true;
    }
    allow_origin(request, response);
    response.status = 204;
  });
  server_->Post(R"(/report/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    std::function<void()> action;
    {
      std::lock_guard lock(mutex_);
      auto found = actions_.find(name);
      // The action is copied out and run without the lock, so a slow action holds up only this
      // report's answer and not other handlers or waiters.
      if (found != actions_.end()) action = found->second;
    }
    if (action) action();
    {
      std::lock_guard lock(mutex_);
      // With exceptions off, a body that is not JSON is stored as a discarded value instead of
      // throwing. A later report under the same name replaces the earlier one.
      reports_[name] = Report{nlohmann::json::parse(request.body, nullptr, false), request.get_header_value("Origin"),
                              saw_preflight_};
    }
    arrived_.notify_all();
    allow_origin(request, response);
    response.set_content("{}", "application/json");
  });
  // A page of another origin: it reports whether our page script reached it.
  server_->Get("/remote", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<!doctype html><title>remote</title><script>"
        "fetch('/report/remote', {method: 'POST', body: JSON.stringify({"
        "bridge: typeof window.desktopBridge,"
        "channel: typeof (window.webkit && window.webkit.messageHandlers &&"
        " window.webkit.messageHandlers.brimhaleBridge)})});"
        "</script>",
        "text/html");
  });
  // A frame of another origin: the page it is asked for.
  server_->Get("/frame", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_param_value("html"), "text/html");
  });
  // Binding here makes a taken port throw from the constructor, before any shell is started,
  // rather than failing inside the thread.
  if (!server_->bind_to_port("127.0.0.1", port))
    throw std::runtime_error("report server cannot bind 127.0.0.1:" + std::to_string(port));
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ReportServer::~ReportServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void ReportServer::before_answering(const std::string& name, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  actions_[name] = std::move(action);
}

std::optional<Report> ReportServer::wait_for(const std::string& name, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // An "error" report ends every wait, and it is returned in place of name when name itself has
  // not arrived.
  if (!arrived_.wait_for(lock, limit, [&] { return reports_.contains(name) || reports_.contains("error"); }))
    return std::nullopt;
  if (!reports_.contains(name)) return reports_.at("error");
  return reports_.at(name);
}

}  // namespace brimhale::testing

namespace brimhale::testing {

void ReportServer::forget(const std::string& name) {
  std::lock_guard lock(mutex_);
  reports_.erase(name);
}

}  // namespace brimhale::testing
