#pragma once
// Stand-ins for the update facility's seams: an HTTP transport that answers
// from a table, and an installer host that records what it was asked.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "updater/http_transport.hpp"
#include "updater/installer.hpp"

namespace brimhale::updater::test {

struct FakeAnswer {
  int status = 200;
  std::vector<std::string> pieces{};
  std::optional<std::uint64_t> content_length{};
  std::optional<std::string> failure{};  // a transport failure instead
};

class FakeTransport final : public HttpTransport {
 public:
  std::map<std::string, FakeAnswer> answers;
  std::vector<HttpRequest> requests;

  Result<HttpHead> get(const HttpRequest& request, const std::function<bool(const HttpHead&)>& on_head,
                       const std::function<bool(std::span<const std::uint8_t>)>& on_piece) override {
    requests.push_back(request);
    const auto it = answers.find(request.url);
    if (it == answers.end()) return Failure{"connection refused: " + request.url};
    const auto& answer = it->second;
    if (answer.failure) return Failure{*answer.failure};
    HttpHead head{answer.status, reason_phrase(answer.status), answer.content_length};
    if (!on_head(head)) return head;
    for (const auto& piece : answer.pieces) {
      if (request.watch) {
        if (auto ended = request.watch()) return Failure{*ended};
      }
      if (!on_piece({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()})) break;
    }
    return head;
  }
};

struct RecordingHost final : InstallerHost {
  std::vector<InstallCommand> started;
  bool exited = false;
  void start(const InstallCommand& command) override { started.push_back(command); }
  void exit_application() override { exited = true; }
};

// A transport factory for tests that never reach a server.
inline std::unique_ptr<HttpTransport> no_network(const UpdaterPluginSettings&) {
  return std::make_unique<FakeTransport>();
}

}  // namespace brimhale::updater::test
