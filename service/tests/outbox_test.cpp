/*
 * Tests the invitation mail path: the folder outbox that writes each message to a file, the
 * builders of the set-password link and message, and the SMTP outbox. In both outboxes, send
 * returns an empty string on success and an error text otherwise. The SMTP tests point the outbox
 * at FakeSmtp. FakeSmtp listens on a free loopback port, serves one session on its own thread, and
 * records every byte the client sends. The test reads that transcript once the session ends.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "invites/invitations.hpp"
#include "invites/smtp_outbox.hpp"
#include "service_fixture.hpp"

namespace brimhale::testing {
namespace {

// Its body ends in CRLF. The tests look for its recipient, subject and token text in files and
// transcripts.
const invites::Message kMessage{"amina@willowmere.test", "Your Brimhale Admin account",
                                "Open brimhale://localhost/set-password?token=abc\r\n"};

TEST(FolderOutbox, WritesEachMessageReadableByTheOwnerOnly) {
  TempDir dir;
  invites::FolderOutbox outbox(dir.path() / "outbox");
  ASSERT_EQ(outbox.send(kMessage), "");
  ASSERT_EQ(outbox.send(kMessage), "");
  std::vector<std::filesystem::path> files;
  // Two sends of the same message must give two files, so each message gets its own file name.
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "outbox")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u);
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  // Only the permission bits are compared: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  std::stringstream text;
  text << std::ifstream(files[0]).rdbuf();
  EXPECT_NE(text.str().find("To: amina@willowmere.test"), std::string::npos);
  EXPECT_NE(text.str().find("set-password?token=abc"), std::string::npos);
}

TEST(Invitations, LinkPointsAtTheConsolePasswordPage) {
  // A base ending in a slash joins the path without a doubled slash, and the token's dash and
  // underscore pass through unchanged.
  EXPECT_EQ(invites::invitation_link("brimhale://localhost/", "tok-_1"),
            "brimhale://localhost/set-password?token=tok-_1");
  // The first field becomes the recipient, and the second must appear in the body, as must the
  // link passed in.
  const auto m = invites::invitation_message({"a@b.test", "Amina", "K", "admin", std::nullopt}, "LINK");
  EXPECT_EQ(m.to, "a@b.test");
  EXPECT_NE(m.body.find("Amina"), std::string::npos);
  EXPECT_NE(m.body.find("LINK"), std::string::npos);
}

// Just enough of an SMTP server to receive one message.
class FakeSmtp {
 public:
  FakeSmtp() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    // The address was bound with its port left at zero, so the system chose a free port;
    // getsockname has just read that port back.
    port_ = ntohs(addr.sin_port);
    // The thread starts only after the listener is bound and listening, so a client may connect as
    // soon as port() is read.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSmtp() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Shutting the listener down first lets an accept that no client answered return, so the join
    // does not hang.
    thread_.join();
  }
  int port() const { return port_; }
  // What the client sent, once it has said QUIT or closed the connection
  // (or after five seconds, so a hung client fails the test instead).
  std::string transcript() {
    std::unique_lock lock(mutex_);
    // The wait ends when the session finishes or after five seconds; either way, the transcript
    // collected so far is returned.
    done_changed_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; });
    return transcript_;
  }

 private:
  // Sets done_ under the mutex after the session, however it ended: QUIT, a closed connection or a
  // failed accept. This flag is what transcript() waits on.
  void serve() {
    session();
    std::lock_guard lock(mutex_);
    done_ = true;
    done_changed_.notify_all();
  }

  void session() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const auto say = [fd](const std::string& line) { (void)::write(fd, line.data(), line.size()); };
    say("220 fake ESMTP\r\n");
    std::string pending;
    bool in_data = false;
    char buf[1024];
    // Each chunk read goes into the transcript as raw bytes under the mutex, since the test thread
    // may read it. Parsing works on the separate pending copy.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
      pending.append(buf, static_cast<size_t>(n));
      {
        std::lock_guard lock(mutex_);
        transcript_.append(buf, static_cast<size_t>(n));
      }
      // Outside DATA a command ends at CRLF; inside DATA the message ends at CRLF dot CRLF. The
      // handled text and its 2- or 5-byte terminator are then dropped from pending.
      for (size_t eol; (eol = in_data ? pending.find("\r\n.\r\n") : pending.find("\r\n")) != std::string::npos;) {
        const auto line = pending.substr(0, eol);
        pending.erase(0, eol + (in_data ? 5 : 2));
        if (in_data) {
          in_data = false;
          say("250 queued\r\n");
        } else if (line.rfind("DATA", 0) == 0) {
          in_data = true;
          say("354 go ahead\r\n");
        } else if (line.rfind("QUIT", 0) == 0) {
          say("221 bye\r\n");
          ::close(fd);
          return;
        } else {
          // Any other command, such as the greeting or the envelope lines, gets a plain 250.
          say("250 ok\r\n");
        }
      }
    }
    ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::string transcript_;
};

TEST(SmtpOutbox, DeliversToTheConfiguredServer) {
  std::string transcript;
  {
    // The server lives in this inner scope so its destructor joins the thread before the
    // transcript is checked.
    FakeSmtp server;
    // The sender is given with a display name, but the envelope must carry the bare address, as
    // mailbox_address below extracts it.
    invites::SmtpOutbox outbox(
        {"smtp://127.0.0.1:" + std::to_string(server.port()), "", "", "Brimhale <no-reply@brimhale.test>"});
    ASSERT_EQ(outbox.send(kMessage), "");
    transcript = server.transcript();
  }
  EXPECT_NE(transcript.find("MAIL FROM:<no-reply@brimhale.test>"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("RCPT TO:<amina@willowmere.test>"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("Subject: Your Brimhale Admin account"), std::string::npos);
  EXPECT_NE(transcript.find("set-password?token=abc"), std::string::npos);
}

TEST(SmtpOutbox, ReportsFailuresAndRefusesHeaderInjection) {
  // Nothing is expected to listen on port 1 of loopback, so send must return an error text.
  invites::SmtpOutbox outbox({"smtp://127.0.0.1:1", "", "", "x@y.test"});
  EXPECT_NE(outbox.send(kMessage), "");
  auto injected = kMessage;
  injected.subject = "Hello\r\nBcc: everyone@x.test";
  // A line break in the subject would start a new header, so send refuses it and its error
  // mentions line breaks.
  EXPECT_NE(outbox.send(injected).find("line breaks"), std::string::npos);
  EXPECT_EQ(invites::mailbox_address("Brimhale <a@b.test>"), "a@b.test");
  EXPECT_EQ(invites::mailbox_address("a@b.test"), "a@b.test");
}

}  // namespace
}  // namespace brimhale::testing
