/*
 * Turns a verified package into a started installer. identify_installer picks the kind from the
 * leading bytes, unpacking the first .exe or .msi entry when the package is a zip archive.
 * save_installer writes the bytes into a new folder for the user alone. nsis_command or
 * msi_command then builds both the argument vector and the matching single command line.
 * install_package runs these steps in that order and, only when identification and saving both
 * succeed, asks the host to start the command and end the application.
 */
#include "updater/installer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "updater/windows_command_line.hpp"

namespace brimhale::updater {
namespace {

namespace fs = std::filesystem;

// The leading bytes that identify_installer takes as the MSI kind; they are only compared as a
// prefix.
constexpr std::array<std::uint8_t, 8> kMsiHeader = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  // A package shorter than the prefix never matches, which also keeps std::equal from reading past
  // the end of bytes.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool is_zip(std::span<const std::uint8_t> bytes) {
  // Four bytes are needed: "PK", then one of the pairs 3,4 or 5,6 or 7,8. Any other pair, or a
  // shorter package, is not taken as an archive.
  if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K') return false;
  return (bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8);
}

std::optional<InstallerKind> kind_of_name(std::string name) {
  // The name is lowered first, so "SETUP.EXE" and "setup.Msi" are recognised. Only the end of the
  // whole entry name counts: "tools/app.exe" is Nsis, while "app.exe.txt" gives no kind.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name.ends_with(".exe")) return InstallerKind::Nsis;
  if (name.ends_with(".msi")) return InstallerKind::Msi;
  return std::nullopt;
}

// Deleters for unique_ptr, so every return path of from_zip releases what it opened. zip_discard
// closes the archive without writing anything back, and zip_fclose closes an open entry.
struct ZipDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileDeleter {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Returns the first entry, in archive order, whose name ends in .exe or .msi, read in full.
// Directory entries and entries whose stat fails are skipped, and an archive with no such entry
// gives kNoBinaryInArchive.
Result<Installer> from_zip(const std::vector<std::uint8_t>& package) {
  zip_error_t error;
  zip_error_init(&error);
  // Flag 0 tells the source not to free the vector's memory, so package must outlive the archive.
  // It does, because the archive is released before this function returns.
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Failure{text};
  }
  std::unique_ptr<zip_t, ZipDeleter> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    // When opening fails, no archive has taken over the source, so it is freed here. On success
    // the archive owns the source and zip_discard releases both.
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Failure{text};
  }
  zip_error_fini(&error);
  const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name) continue;
    const std::string name = stat.name;
    // Names ending in '/' are directory entries and hold no data.
    if (name.ends_with('/')) continue;
    const auto kind = kind_of_name(name);
    if (!kind) continue;
    std::unique_ptr<zip_file_t, ZipFileDeleter> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    // A matching entry that cannot be opened ends the search with a failure; later entries are not
    // tried.
    if (!file) return Failure{zip_strerror(archive.get())};
    std::vector<std::uint8_t> bytes;
    // The entry is read in 64 KiB chunks until zip_fread returns 0. A negative count is a read
    // failure, and nothing of the entry is returned.
    std::array<std::uint8_t, 64 * 1024> buffer;
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
      if (n < 0) return Failure{zip_file_strerror(file.get())};
      if (n == 0) break;
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
    // The first matching entry is returned even if later entries also match.
    return Installer{*kind, std::move(bytes)};
  }
  return Failure{std::string(kNoBinaryInArchive)};
}

// A name part must not leave the temporary folder.
std::string file_name_part(std::string_view text) {
  std::string out(text);
  // Separators and NUL become '_', so "a/../b" becomes "a_.._b" and stays a single name part.
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
  // A part that is exactly "." or ".." would still name the folder itself or its parent, so it
  // becomes "_".
  return out == "." || out == ".." ? "_" : out;
}

// Each argument is quoted by quote_windows_argument and the results are joined with single spaces.
// An empty list gives an empty string.
std::string app_command_line(const std::vector<std::string>& app_args, bool quote_slash) {
  std::string out;
  for (const auto& argument : app_args) {
    if (!out.empty()) out += ' ';
    out += quote_windows_argument(argument, quote_slash);
  }
  return out;
}

// Puts one space between parts and none at either end, so {"/i", "x"} gives "/i x".
std::string joined(const std::vector<std::string>& written) {
  std::string out;
  for (const auto& part : written) out += (out.empty() ? "" : " ") + part;
  return out;
}

}  // namespace

// Checked in this order: "MZ", then the MSI prefix, then zip. A package that matches none of them,
// an empty one included, fails with kInvalidBinaryFormat. Only the zip case copies bytes out; the
// others move the package into the Installer.
Result<Installer> identify_installer(std::vector<std::uint8_t> package) {
  if (starts_with(package, std::array<std::uint8_t, 2>{'M', 'Z'}))
    return Installer{InstallerKind::Nsis, std::move(package)};
  if (starts_with(package, kMsiHeader)) return Installer{InstallerKind::Msi, std::move(package)};
  if (is_zip(package)) return from_zip(package);
  return Failure{std::string(kInvalidBinaryFormat)};
}

std::string_view extension_of(InstallerKind kind) {
  // Any kind other than Nsis gives ".msi".
  return kind == InstallerKind::Nsis ? ".exe" : ".msi";
}

InstallCommand nsis_command(const fs::path& installer, InstallMode mode, const std::vector<std::string>& installer_args,
                            const std::vector<std::string>& app_args) {
  // written records each argument as it will appear in command_line, pushed in step with
  // arguments. So the vector and the string always list the same items in the same order.
  InstallCommand command{installer, {}, {}};
  std::vector<std::string> written;
  auto add = [&](const std::string& value, std::string as_written) {
    command.arguments.push_back(value);
    written.push_back(std::move(as_written));
  };
  // Quiet adds "/S", Passive adds "/P", and every mode except BasicUi then adds "/R".
  if (mode == InstallMode::Quiet) add("/S", "/S");
  if (mode == InstallMode::Passive) add("/P", "/P");
  if (mode != InstallMode::BasicUi) add("/R", "/R");
  add("/UPDATE", "/UPDATE");
  add("/ARGS", "/ARGS");
  // App arguments are quoted in the line with quote_slash true but stay unquoted in arguments.
  // Installer arguments follow them and are written exactly as given.
  for (const auto& argument : app_args) add(argument, quote_windows_argument(argument, true));
  for (const auto& argument : installer_args) add(argument, argument);
  command.command_line = joined(written);
  return command;
}

InstallCommand msi_command(const fs::path& package, InstallMode mode, const std::vector<std::string>& installer_args,
                           const std::vector<std::string>& app_args, const std::optional<std::string>& system_root) {
  InstallCommand command;
  // With a system root the program is "<root>/System32/msiexec.exe"; without one it is the bare
  // name.
  command.program = system_root ? fs::path(*system_root) / "System32" / "msiexec.exe" : fs::path("msiexec.exe");
  std::vector<std::string> written;
  auto add = [&](const std::string& value, std::string as_written) {
    command.arguments.push_back(value);
    written.push_back(std::move(as_written));
  };
  add("/i", "/i");
  // The package path is quoted in the line but stays plain in arguments.
  add(package.string(), quote_windows_argument(package.string()));
  // BasicUi maps to "/qb+", Quiet to "/quiet", and every other mode, Passive included, to
  // "/passive".
  const std::string switch_text = mode == InstallMode::BasicUi ? "/qb+"
                                  : mode == InstallMode::Quiet ? "/quiet"
                                                               : "/passive";
  add(switch_text, switch_text);
  add("/promptrestart", "/promptrestart");
  for (const auto& argument : installer_args) add(argument, argument);
  add("AUTOLAUNCHAPP=True", "AUTOLAUNCHAPP=True");
  // Inside a quoted property value a double quote is written twice.
  const std::string launch_args = app_command_line(app_args, false);
  std::string escaped;
  // Each '"' is doubled, so a launch_args of a "b" becomes a ""b"".
  for (const char c : launch_args) escaped += c == '"' ? std::string("\"\"") : std::string(1, c);
  // arguments gets the property with the unescaped value and no surrounding quotes. Only
  // command_line carries the quoted, doubled form.
  add("LAUNCHAPPARGS=" + launch_args, "LAUNCHAPPARGS=\"" + escaped + "\"");
  command.command_line = joined(written);
  return command;
}

Result<fs::path> save_installer(const fs::path& temp_root, std::string_view app_name, std::string_view version,
                                const Installer& installer) {
  // Both parts are sanitised, so app "My/App" with version "1.0" gives the stem "My_App-1.0".
  const std::string stem = file_name_part(app_name) + "-" + file_name_part(version);
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern then holds
  // the real path used on the next line.
  std::string pattern = (temp_root / (stem + "-updater-XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    return Failure{std::string("cannot create a temporary folder: ") + std::strerror(errno)};
  const fs::path folder = pattern;
  const fs::path file = folder / (stem + "-installer" + std::string(extension_of(installer.kind)));
  // Every failure after the folder exists removes the whole folder, ignoring errors, so no partly
  // written file is left behind. The errno text is built before remove_all runs, so removal cannot
  // change it.
  auto fail = [&](const char* what) {
    const std::string text = std::string(what) + " " + file.string() + ": " + std::strerror(errno);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return Failure{text};
  };
  // Owner only; executable, since on some systems the saved file is started directly.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  // Because of O_EXCL and O_NOFOLLOW, open fails rather than reuse an existing file or follow a
  // link at that name.
  if (fd < 0) return fail("cannot create");
  std::size_t written = 0;
  // write may store fewer bytes than asked, so the loop resumes from written until every byte is
  // out. EINTR is retried; zero, or any other negative result, fails.
  while (written < installer.bytes.size()) {
    const ssize_t n = ::write(fd, installer.bytes.data() + written, installer.bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  // The file is flushed to storage and closed before its path is returned; either step failing
  // counts as a write failure.
  if (::fsync(fd) != 0 || ::close(fd) != 0) return fail("cannot write");
  return file;
}

// Identification or saving failures return before the host is touched. Once start has been called,
// the result is success whatever the started program then does, and exit_application always
// follows start.
Status install_package(std::vector<std::uint8_t> package, const InstallContext& context, InstallerHost& host) {
  auto installer = identify_installer(std::move(package));
  if (!installer) return Failure{installer.error()};
  auto saved = save_installer(context.temp_root, context.app_name, context.version, installer.value());
  if (!saved) return Failure{saved.error()};
  const InstallCommand command =
      installer.value().kind == InstallerKind::Nsis
          ? nsis_command(saved.value(), context.mode, context.installer_args, context.app_args)
          : msi_command(saved.value(), context.mode, context.installer_args, context.app_args, context.system_root);
  host.start(command);
  host.exit_application();
  return success();
}

}  // namespace brimhale::updater
