#pragma once

#include <filesystem>
#include <string>

namespace brimhale::invites {

struct Message {
  std::string to;
  std::string subject;
  std::string body;
};

// Where outgoing messages go; failures are reported, never thrown.
class Outbox {
 public:
  virtual ~Outbox() = default;
  // Empty on success, else what went wrong (for the log).
  virtual std::string send(const Message& message) = 0;
};

// Writes each message as one file in a folder: the default, and what a
// machine without a mail relay uses.
class FolderOutbox final : public Outbox {
 public:
  explicit FolderOutbox(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::string send(const Message& message) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace brimhale::invites
