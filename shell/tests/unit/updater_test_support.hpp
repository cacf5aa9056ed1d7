#pragma once
// Shared by the update facility's tests: a scratch folder, and a signer that
// makes a fresh minisign key pair with the real tool and signs with it.
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace brimhale::updater::test {

// A public key in the configured form (base64 of the key file), for tests
// that need one that reads but never verify with it.
inline const std::string kSomePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEVDM0FCNzc4RTc0MzhDMUQKUldRZGpFUG5lTGM2N0IrU1FWQSt2N2NtZC9xYX"
    "Q2citveUNRSFJIWFR2aWwxVDlRT3pYcnUyUUQK";

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brimhale-updater-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Everything below the folder, relative to it.
  [[nodiscard]] std::vector<std::string> contents() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      found.push_back(std::filesystem::relative(entry.path(), path_).string());
    }
    return found;
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_text(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string to_base64(const std::string& text, bool padded = true) {
  const int variant = padded ? sodium_base64_VARIANT_ORIGINAL : sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  std::string out(sodium_base64_encoded_len(text.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Runs a program with arguments (no shell), standard output and error to /dev/null.
inline void run(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + argv.at(0) + " " + argv.at(1));
}

// A CA written to `ca_file`, and in `folder` a server certificate
// (server.pem, server.key) for the name "localhost" only, made with `openssl`.
inline void make_localhost_certificates(const std::string& openssl, const std::filesystem::path& folder,
                                        const std::string& ca_file, const std::string& ca_name) {
  std::filesystem::create_directories(folder);
  const std::string ca_key = (folder / "ca.key").string();
  const std::string key = (folder / "server.key").string(), csr = (folder / "server.csr").string();
  const std::string cert = (folder / "server.pem").string(), ext = (folder / "server.ext").string();
  std::ofstream(ext) << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n";
  run({openssl,
       "req",
       "-x509",
       "-newkey",
       "ec",
       "-pkeyopt",
       "ec_paramgen_curve:prime256v1",
       "-nodes",
       "-keyout",
       ca_key,
       "-out",
       ca_file,
       "-days",
       "1",
       "-subj",
       "/CN=" + ca_name,
       "-addext",
       "basicConstraints=critical,CA:TRUE",
       "-addext",
       "keyUsage=critical,keyCertSign,cRLSign"});
  run({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
       csr, "-subj", "/CN=localhost"});
  run({openssl, "x509", "-req", "-in", csr, "-CA", ca_file, "-CAkey", ca_key, "-CAcreateserial", "-out", cert, "-days",
       "1", "-extfile", ext});
}

// A key pair made by the signing tool for this run only; nothing secret is committed.
class Signer {
 public:
  Signer() {
    run({BRIMHALE_MINISIGN, "-G", "-W", "-p", (folder_.path() / "key.pub").string(), "-s",
         (folder_.path() / "key.sec").string()});
  }

  // The public-key file's text, and the form the configuration carries.
  [[nodiscard]] std::string public_key_file() const { return read_text(folder_.path() / "key.pub"); }
  [[nodiscard]] std::string configured_key() const { return to_base64(public_key_file(), false); }

  // The signature file's text for these bytes.
  [[nodiscard]] std::string signature_file(const std::vector<std::uint8_t>& bytes, bool legacy = false,
                                           const std::string& trusted_comment = "timestamp:1700000000") const {
    const auto file = folder_.path() / ("package-" + std::to_string(counter_++));
    write_bytes(file, bytes);
    std::vector<std::string> argv{
        BRIMHALE_MINISIGN,      "-S", "-s",           (folder_.path() / "key.sec").string(), "-m", file.string(), "-x",
        file.string() + ".sig", "-t", trusted_comment};
    if (legacy) argv.insert(argv.begin() + 2, "-l");
    run(argv);
    return read_text(file.string() + ".sig");
  }

  // The form a manifest carries.
  [[nodiscard]] std::string release_signature(const std::vector<std::uint8_t>& bytes, bool legacy = false) const {
    return to_base64(signature_file(bytes, legacy));
  }

 private:
  ScratchFolder folder_;
  mutable int counter_ = 0;
};

}  // namespace brimhale::updater::test
