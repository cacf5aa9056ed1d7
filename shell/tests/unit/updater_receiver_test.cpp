// The package buffer whose hash follows the receive on a thread of its own:
// the digest must be that of every byte, whatever the pieces and however
// the download ends.
#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "updater/download.hpp"
#include "updater/package_receiver.hpp"
#include "updater_fakes.hpp"
#include "updater_test_support.hpp"

namespace {

using namespace brimhale::updater;
using brimhale::Failure;
using brimhale::Result;
using brimhale::updater::test::FakeTransport;
using brimhale::updater::test::Signer;
using nlohmann::json;

// The shift by 11 changes the pattern every 2048 bytes, so the bytes do not repeat every 256
// positions. The first two bytes are set to MZ so the data starts like an executable.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
  if (size >= 2) bytes[0] = 'M', bytes[1] = 'Z';
  return bytes;
}

// Reference digest: unkeyed BLAKE2b over the whole buffer at once, at the length of the receiver's
// Digest.
PackageReceiver::Digest blake2b(const std::vector<std::uint8_t>& bytes) {
  PackageReceiver::Digest digest{};
  crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
  return digest;
}

// Cuts `size` bytes into pieces whose sizes follow `next(i)`.
std::vector<std::size_t> cut(std::size_t size, const std::function<std::size_t(std::size_t)>& next) {
  std::vector<std::size_t> sizes;
  // Each piece is at least one byte, so the loop ends even when next returns 0, and at most what
  // is left. For example, 10 bytes with next always 4 give 4, 4 and 2.
  for (std::size_t at = 0, i = 0; at < size; ++i) {
    sizes.push_back(std::min(std::max<std::size_t>(next(i), 1), size - at));
    at += sizes.back();
  }
  return sizes;
}

struct ReceiveCase {
  const char* name;
  std::size_t size;
  std::function<std::size_t(std::size_t)> piece;
  std::optional<std::uint64_t> declared;  // what expect() is told, if anything
};

TEST(PackageReceiverTest, DigestIsThatOfEveryByteWhateverThePieces) {
  constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
  // The declared lengths include one far too small and one twice too large; neither may change the
  // digest or the kept bytes. The 16 KiB size matches a TLS record's payload.
  const std::vector<ReceiveCase> cases = {
      {"one byte at a time", 300'000, [](std::size_t) { return std::size_t{1}; }, 300'000},
      {"pieces of a TLS record", kSize, [](std::size_t) { return std::size_t{16 * 1024}; }, kSize},
      {"many sizes, no length", kSize, [](std::size_t i) { return (i * 7919) % 70'001; }, std::nullopt},
      {"a declared length too small", kSize, [](std::size_t i) { return 1 + (i * 104'729) % 300'000; }, 1000},
      {"a declared length too large", kSize, [](std::size_t i) { return 4096 + i; }, 2 * kSize},
      {"one piece", kSize, [](std::size_t) { return kSize; }, kSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = pattern(c.size);
    // true turns on the hashing that runs alongside the receive; the test below shows that false
    // gives no digest.
    PackageReceiver receiver(true);
    if (c.declared) receiver.expect(*c.declared);
    std::size_t at = 0;
    for (const std::size_t n : cut(c.size, c.piece)) {
      receiver.append({bytes.data() + at, n});
      at += n;
    }
    // finish must return a digest here; take then hands back every appended byte in order.
    const auto digest = receiver.finish();
    ASSERT_TRUE(digest);
    EXPECT_TRUE(*digest == blake2b(bytes));
    EXPECT_TRUE(receiver.take() == bytes);
  }
}

TEST(PackageReceiverTest, NothingReceivedIsTheDigestOfNothing) {
  PackageReceiver receiver(true);
  // A declared length of zero with no appends must still give the digest of empty input.
  receiver.expect(0);
  EXPECT_TRUE(receiver.finish() == blake2b({}));
  EXPECT_TRUE(receiver.take().empty());
}

TEST(PackageReceiverTest, WithoutPrehashTheBytesAreOnlyKept) {
  const auto bytes = pattern(600'000);
  PackageReceiver receiver(false);
  for (std::size_t at = 0; at < bytes.size(); at += 16 * 1024) {
    receiver.append({bytes.data() + at, std::min<std::size_t>(16 * 1024, bytes.size() - at)});
  }
  // With hashing off, finish has no digest to return, yet the bytes are all kept.
  EXPECT_FALSE(receiver.finish());
  EXPECT_TRUE(receiver.take() == bytes);
}

TEST(PackageReceiverTest, DroppedMidWayWhileTheHashRuns) {
  // The hash thread is busy or waiting when the receiver goes: it must stop
  // and be joined, never read the freed buffer or hang.
  const auto bytes = pattern(8 * 1024 * 1024);
  for (int round = 0; round < 20; ++round) {
    PackageReceiver receiver(true);
    if (round % 2 == 0) receiver.expect(bytes.size());
    // The stopping point moves each round: round 0 stops at 300001 bytes, round 1 at 600002, and
    // so on, wrapped at the buffer size. Even rounds also declare the full length, so the receiver
    // is left expecting bytes that never arrive. The test passes if each destructor returns.
    const std::size_t stop_at = (round + 1) * 300'001 % bytes.size();
    for (std::size_t at = 0; at < stop_at; at += 16 * 1024) {
      receiver.append({bytes.data() + at, std::min<std::size_t>(16 * 1024, stop_at - at)});
    }
  }
}

// Sends its pieces, then fails as a reset connection would.
class FailsAfterPieces final : public HttpTransport {
 public:
  explicit FailsAfterPieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  Result<HttpHead> get(const HttpRequest&, const std::function<bool(const HttpHead&)>& on_head,
                       const std::function<bool(std::span<const std::uint8_t>)>& on_piece) override {
    // The head claims status 200 and 64 MiB. If the callback refuses it, the transport stops
    // before sending any piece.
    if (!on_head(HttpHead{200, "OK", 64 * 1024 * 1024})) return Failure{"stopped"};
    for (const auto& piece : pieces_) on_piece({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
    // After the last piece, the download fails with a text shaped like a connection reset.
    return Failure{"error sending request for url (https://dl.example/p.exe): Connection reset by peer"};
  }

 private:
  std::vector<std::string> pieces_;
};

class PipelinedDownload : public testing::Test {
 protected:
  // One Signer and its key serve the whole suite; it is made before the first test and deleted
  // after the last.
  static void SetUpTestSuite() { signer_ = new Signer(); }
  static void TearDownTestSuite() { delete signer_; }
  static inline Signer* signer_ = nullptr;
};

TEST_F(PipelinedDownload, ManyPiecesOfManySizesGiveTheirEventsInOrderAndVerify) {
  const auto bytes = pattern(2 * 1024 * 1024 + 333);
  const std::string body(bytes.begin(), bytes.end());
  std::vector<std::string> pieces;
  // The offset lives in the init statement of the range-for, so each piece is cut right after the
  // previous one.
  for (std::size_t at = 0; const std::size_t n : cut(body.size(), [](std::size_t i) { return (i * 7919) % 90'001; })) {
    pieces.push_back(body.substr(at, n));
    at += n;
  }
  // Every mix of legacy or prehashed signature and declared or absent length must give the same
  // bytes and events.
  for (const bool legacy : {false, true}) {
    for (const std::optional<std::uint64_t> declared :
         {std::optional<std::uint64_t>(bytes.size()), std::optional<std::uint64_t>()}) {
      SCOPED_TRACE(std::string(legacy ? "legacy" : "prehashed") + (declared ? ", length" : ", no length"));
      FakeTransport transport;
      transport.answers["https://dl.example/p.exe"] = {200, pieces, declared};
      FoundUpdate update;
      update.package = {"https://dl.example/p.exe", signer_->release_signature(bytes, legacy)};
      std::vector<json> events;
      auto downloaded = download_package(update, {}, signer_->configured_key(), transport,
                                         [&](const json& e) { events.push_back(e); });
      ASSERT_TRUE(downloaded.ok()) << downloaded.error();
      EXPECT_TRUE(downloaded.value() == bytes);
      // Events are Started, then one Progress per piece with that piece's size, then Finished.
      ASSERT_EQ(events.size(), pieces.size() + 2);
      const json length = declared ? json(*declared) : json(nullptr);
      EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", length}}}}));
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(events[i + 1], (json{{"event", "Progress"}, {"data", {{"chunkLength", pieces[i].size()}}}}));
      }
      EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
    }
  }
}

TEST_F(PipelinedDownload, AByteChangedDeepInsideIsRefused) {
  auto bytes = pattern(3 * 1024 * 1024);
  const std::string signature = signer_->release_signature(bytes);
  // The signature covers the unchanged bytes; one bit is flipped 2 MiB in, after many pieces have
  // already been hashed.
  bytes[2 * 1024 * 1024 + 5] ^= 0x01;
  const std::string body(bytes.begin(), bytes.end());
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < body.size(); at += 16 * 1024) pieces.push_back(body.substr(at, 16 * 1024));
  FakeTransport transport;
  transport.answers["https://dl.example/p.exe"] = {200, pieces, bytes.size()};
  FoundUpdate update;
  update.package = {"https://dl.example/p.exe", signature};
  const auto downloaded = download_package(update, {}, signer_->configured_key(), transport, [](const json&) {});
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error(), kVerificationFailed);
}

TEST_F(PipelinedDownload, AFailureMidWayGivesItsTextAndNoFinished) {
  const auto bytes = pattern(1024 * 1024);
  const std::string body(bytes.begin(), bytes.end());
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < body.size(); at += 16 * 1024) pieces.push_back(body.substr(at, 16 * 1024));
  FailsAfterPieces transport(pieces);
  FoundUpdate update;
  // The signature covers unrelated bytes, since the failure happens before any check.
  update.package = {"https://dl.example/p.exe", signer_->release_signature(pattern(4096))};
  std::vector<json> events;
  const auto downloaded =
      download_package(update, {}, signer_->configured_key(), transport, [&](const json& e) { events.push_back(e); });
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error(), "error sending request for url (https://dl.example/p.exe): Connection reset by peer");
  // Started and one Progress per delivered piece are sent, but no Finished; the transport's text
  // is returned unchanged.
  ASSERT_EQ(events.size(), pieces.size() + 1);
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.back()["event"], "Progress");
}

}  // namespace
