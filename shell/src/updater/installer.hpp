#pragma once
// Hand-over of a verified package to its installer: the kind from the
// first bytes, the saved file, the argument list, and the start through the
// platform layer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "context/app_config.hpp"
#include "core/result.hpp"

namespace brimhale::updater {

inline constexpr std::string_view kInvalidBinaryFormat = "invalid updater binary format";
inline constexpr std::string_view kNoBinaryInArchive = "binary for the current target not found in the archive";

enum class InstallerKind { Nsis, Msi };

struct Installer {
  InstallerKind kind;
  std::vector<std::uint8_t> bytes;
};

// "MZ" is an NSIS installer, the compound-file header an MSI package, a zip
// archive gives its first .exe or .msi entry; anything else is refused.
Result<Installer> identify_installer(std::vector<std::uint8_t> package);

// ".exe" or ".msi".
std::string_view extension_of(InstallerKind kind);

// The program to start and its arguments: `arguments` as the program should
// receive them, `command_line` the same written into one Windows command
// line.
struct InstallCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::string command_line;
};

using InstallMode = UpdaterPluginSettings::InstallMode;

// Mode switches, "/UPDATE", "/ARGS", the application's own arguments (each
// quoted, "/" included), then the configured installer arguments as they are.
InstallCommand nsis_command(const std::filesystem::path& installer, InstallMode mode,
                            const std::vector<std::string>& installer_args, const std::vector<std::string>& app_args);

// "/i <package> <mode> /promptrestart <installer args> AUTOLAUNCHAPP=True
// LAUNCHAPPARGS="<app args>"", run by msiexec.exe under SYSTEMROOT.
InstallCommand msi_command(const std::filesystem::path& package, InstallMode mode,
                           const std::vector<std::string>& installer_args, const std::vector<std::string>& app_args,
                           const std::optional<std::string>& system_root);

// Writes the installer to "<app>-<version>-installer.<ext>" in a new folder
// "<app>-<version>-updater-XXXXXX" under `temp_root`, both for the user
// alone; nothing stays behind when writing fails.
Result<std::filesystem::path> save_installer(const std::filesystem::path& temp_root, std::string_view app_name,
                                             std::string_view version, const Installer& installer);

// What the platform layer provides: starting the program ("open" on
// Windows, a process elsewhere) without waiting or looking at the outcome,
// and ending the application with status 0.
class InstallerHost {
 public:
  virtual ~InstallerHost() = default;
  virtual void start(const InstallCommand& command) = 0;
  virtual void exit_application() = 0;
};

struct InstallContext {
  std::string app_name;
  std::string version;  // the offered one
  InstallMode mode = InstallMode::Passive;
  std::vector<std::string> installer_args{};
  std::vector<std::string> app_args{};  // without the program path
  std::filesystem::path temp_root{};
  std::optional<std::string> system_root{};
};

// Identifies, saves, starts, then ends the application through the host.
Status install_package(std::vector<std::uint8_t> package, const InstallContext& context, InstallerHost& host);

}  // namespace brimhale::updater
