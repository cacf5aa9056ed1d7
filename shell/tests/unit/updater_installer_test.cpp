/*
 * Tests how the updater turns a downloaded package into a running installer. identify_installer
 * sorts a package by its first bytes: an executable becomes NSIS, the kMsi bytes become MSI, and
 * for a zip it takes the first installer entry. save_installer writes the installer bytes into a
 * new owner-only folder under a temp root, and install_package chains these steps without leaving
 * files or starting anything when one of them fails. The tests also pin the exact arguments and
 * command lines from nsis_command and msi_command, and the Windows quoting done by
 * quote_windows_argument and join_windows_command_line. Zip inputs are built at run time by
 * zip_of.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "updater/installer.hpp"
#include "updater/windows_command_line.hpp"
#include "updater_fakes.hpp"
#include "updater_test_support.hpp"

namespace {

using namespace brimhale::updater;
using brimhale::updater::test::RecordingHost;
using brimhale::updater::test::ScratchFolder;
using Bytes = std::vector<std::uint8_t>;

// Copies each character of the view into one byte, with no terminating zero added.
Bytes bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Starts with the bytes M and Z, which the cases below expect to be read as an NSIS executable.
const Bytes kExe = bytes_of("MZ\x90\x00 an executable");
const Bytes kMsi = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 'm', 's', 'i'};

// A zip archive holding the named files, made with the same library.
Bytes zip_of(const std::vector<std::pair<std::string, Bytes>>& files) {
  // An empty list is built by hand as a lone end-of-directory record, zero-filled to 22 bytes so
  // its entry counts and offsets are all zero.
  if (files.empty()) {
    Bytes end_of_directory = {'P', 'K', 5, 6};  // the library writes no file for an empty archive
    end_of_directory.resize(22);
    return end_of_directory;
  }
  // zip_open works on a path, so the archive is written to a file in a scratch folder and then
  // read back whole.
  ScratchFolder folder;
  const auto path = folder.path() / "package.zip";
  int error = 0;
  // ZIP_TRUNCATE makes sure no earlier archive at this path adds entries.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create a zip");
  for (const auto& [name, bytes] : files) {
    // A free flag of 0 leaves the buffer owned by the vector in files. That vector outlives
    // zip_close, which is where libzip actually reads the sources.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    // A name ending in a slash becomes a directory entry; zip_dir_add takes no source, so the one
    // just made is freed.
    if (name.ends_with('/')) {
      zip_source_free(source);
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that zip_file_add refused still belongs to the caller, so it is freed before
      // throwing.
      zip_source_free(source);
      throw std::runtime_error("cannot add to the zip");
    }
  }
  // The archive is only written out at close; a nonzero result means the file is not usable.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write the zip");
  return brimhale::updater::test::read_bytes(path);
}

TEST(InstallerKinds, FromTheFirstBytes) {
  struct Case {
    const char* name;
    Bytes package;
    std::optional<InstallerKind> kind;
    Bytes installer;
    std::string failure;
  };
  // Each case gives a package, the expected kind, and the expected installer bytes or the expected
  // failure text. For zips the expected bytes are those of the chosen entry. "dir/setup.MSI" shows
  // that a folder entry is skipped and an upper-case extension matches. "a.msi" ahead of "b.exe"
  // shows that the first installer in archive order wins. The ELF literal is split in two so that
  // the hex escape stops after 7f instead of absorbing the letters that follow.
  const Case cases[] = {
      {"executable", kExe, InstallerKind::Nsis, kExe, ""},
      {"msi", kMsi, InstallerKind::Msi, kMsi, ""},
      {"zip with exe", zip_of({{"readme.txt", bytes_of("hi")}, {"setup.exe", kExe}}), InstallerKind::Nsis, kExe, ""},
      {"zip with msi", zip_of({{"dir/", {}}, {"dir/setup.MSI", kMsi}}), InstallerKind::Msi, kMsi, ""},
      {"zip, first installer wins", zip_of({{"a.msi", kMsi}, {"b.exe", kExe}}), InstallerKind::Msi, kMsi, ""},
      {"zip without installer",
       zip_of({{"readme.txt", bytes_of("hi")}}),
       std::nullopt,
       {},
       std::string(kNoBinaryInArchive)},
      {"empty zip", zip_of({}), std::nullopt, {}, std::string(kNoBinaryInArchive)},
      {"elf",
       bytes_of("\x7f"
                "ELF..."),
       std::nullopt,
       {},
       std::string(kInvalidBinaryFormat)},
      {"lone M", bytes_of("M"), std::nullopt, {}, std::string(kInvalidBinaryFormat)},
      {"PK then other bytes",
       bytes_of("PK\x01\x02 central directory"),
       std::nullopt,
       {},
       std::string(kInvalidBinaryFormat)},
      {"empty", {}, std::nullopt, {}, std::string(kInvalidBinaryFormat)},
  };
  for (const auto& c : cases) {
    const auto result = identify_installer(c.package);
    if (c.kind) {
      ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
      EXPECT_EQ(result.value().kind, *c.kind) << c.name;
      EXPECT_EQ(result.value().bytes, c.installer) << c.name;
    } else {
      ASSERT_FALSE(result.ok()) << c.name;
      EXPECT_EQ(result.error(), c.failure) << c.name;
    }
  }
  // A local-file header followed by junk is refused too; only the failure is checked here, not its
  // text.
  EXPECT_FALSE(identify_installer(bytes_of("PK\x03\x04 truncated")).ok());
}

TEST(SavedInstaller, FreshPrivateFolderAndNamedFile) {
  ScratchFolder temp;
  // Two saves with the same name and version must land in different folders, so each call creates
  // its own folder.
  const auto first = save_installer(temp.path(), "Brimhale OS", "0.1.2", {InstallerKind::Nsis, kExe});
  const auto second = save_installer(temp.path(), "Brimhale OS", "0.1.2", {InstallerKind::Msi, kMsi});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(first.value().filename(), "Brimhale OS-0.1.2-installer.exe");
  EXPECT_EQ(second.value().filename(), "Brimhale OS-0.1.2-installer.msi");
  EXPECT_NE(first.value().parent_path(), second.value().parent_path());
  for (const auto& path : {first.value(), second.value()}) {
    // The folder name must be the app name, the version and "-updater-", followed by exactly six
    // alphanumeric characters.
    const std::string folder = path.parent_path().filename().string();
    ASSERT_TRUE(folder.starts_with("Brimhale OS-0.1.2-updater-")) << folder;
    const std::string suffix = folder.substr(std::string("Brimhale OS-0.1.2-updater-").size());
    EXPECT_EQ(suffix.size(), 6u);
    EXPECT_TRUE(std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c); }));
    EXPECT_EQ(path.parent_path().parent_path(), temp.path());
    struct stat info {};
    ASSERT_EQ(stat(path.parent_path().c_str(), &info), 0);
    // The folder must be rwx for the owner only, and the saved file must have no group or other
    // permission bits at all.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "readable by others";
  }
  EXPECT_EQ(brimhale::updater::test::read_bytes(first.value()), kExe);
  // A name cannot leave the temporary folder.
  const auto odd = save_installer(temp.path(), "../evil", "1/2", {InstallerKind::Nsis, kExe});
  ASSERT_TRUE(odd.ok()) << odd.error();
  EXPECT_EQ(odd.value().parent_path().parent_path(), temp.path());
}

TEST(SavedInstaller, AFailedInstallLeavesNothing) {
  ScratchFolder temp;
  RecordingHost host;
  InstallContext context{"Brimhale OS", "0.1.2"};
  context.temp_root = temp.path();
  // Both an unrecognised package and a zip with no installer must fail before anything is written
  // to disk or started.
  for (const Bytes& package : {bytes_of("not an installer"), zip_of({{"notes.txt", bytes_of("x")}})}) {
    EXPECT_FALSE(install_package(package, context, host).ok());
  }
  EXPECT_TRUE(temp.contents().empty());
  EXPECT_TRUE(host.started.empty());
  EXPECT_FALSE(host.exited);
  // With a temp root that does not exist, even a valid executable must fail without being started.
  context.temp_root = temp.path() / "missing";
  EXPECT_FALSE(install_package(kExe, context, host).ok());
  EXPECT_TRUE(host.started.empty());
}

TEST(NsisArguments, ModesThenUpdateArgsAppArgumentsAndInstallerArguments) {
  const std::filesystem::path installer = "/tmp/x/Brimhale OS-0.1.2-installer.exe";
  // Passive adds /P and Quiet adds /S, and both add /R. BasicUi adds neither. /UPDATE /ARGS always
  // comes after the mode switches.
  const auto passive = nsis_command(installer, InstallMode::Passive, {}, {});
  EXPECT_EQ(passive.program, installer);
  EXPECT_EQ(passive.arguments, (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS"}));
  EXPECT_EQ(passive.command_line, "/P /R /UPDATE /ARGS");
  EXPECT_EQ(nsis_command(installer, InstallMode::Quiet, {}, {}).command_line, "/S /R /UPDATE /ARGS");
  EXPECT_EQ(nsis_command(installer, InstallMode::BasicUi, {}, {}).command_line, "/UPDATE /ARGS");

  // App arguments follow /ARGS and installer arguments come last. In the command line the app
  // arguments are quoted as needed, and "/S" is quoted even though it has no space. Installer
  // arguments such as /D=C:\Apps are written as they are. The arguments vector keeps every string
  // unquoted.
  const auto with_args = nsis_command(installer, InstallMode::Passive, {"/D=C:\\Apps", "/NCRC"},
                                      {"--profile", "two words", "/S", "", "say \"hi\"", "C:\\dir\\", "tab\there"});
  EXPECT_EQ(with_args.command_line,
            "/P /R /UPDATE /ARGS --profile \"two words\" \"/S\" \"\" \"say \\\"hi\\\"\" C:\\dir\\ \"tab\there\" "
            "/D=C:\\Apps /NCRC");
  EXPECT_EQ(with_args.arguments,
            (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS", "--profile", "two words", "/S", "", "say \"hi\"",
                                      "C:\\dir\\", "tab\there", "/D=C:\\Apps", "/NCRC"}));
}

TEST(MsiArguments, PackageModeRestartInstallerArgumentsAndLaunchArguments) {
  const std::filesystem::path package = "/tmp/x/Brimhale OS-0.1.2-installer.msi";
  const auto passive = msi_command(package, InstallMode::Passive, {}, {}, "C:\\Windows");
  // Given a Windows folder, the program is msiexec.exe in its System32 folder; with none (next
  // line) it is the bare file name.
  EXPECT_EQ(passive.program, std::filesystem::path("C:\\Windows") / "System32" / "msiexec.exe");
  EXPECT_EQ(passive.command_line,
            "/i \"/tmp/x/Brimhale OS-0.1.2-installer.msi\" /passive /promptrestart AUTOLAUNCHAPP=True "
            "LAUNCHAPPARGS=\"\"");
  EXPECT_EQ(msi_command(package, InstallMode::BasicUi, {}, {}, std::nullopt).program, "msiexec.exe");
  // The launch arguments are first joined as a Windows command line. Then every quote in that text
  // is doubled and the whole is wrapped in quotes as the LAUNCHAPPARGS value. For example, two
  // words becomes ""two words"", and say "hi" becomes ""say \""hi\"""". Installer arguments such
  // as REBOOT sit between /promptrestart and AUTOLAUNCHAPP.
  const auto quiet = msi_command(package, InstallMode::Quiet, {"REBOOT=ReallySuppress"},
                                 {"--profile", "two words", "say \"hi\""}, std::nullopt);
  EXPECT_EQ(quiet.command_line,
            "/i \"/tmp/x/Brimhale OS-0.1.2-installer.msi\" /quiet /promptrestart REBOOT=ReallySuppress "
            "AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"--profile \"\"two words\"\" \"\"say \\\"\"hi\\\"\"\"\"\"");
  EXPECT_EQ(msi_command(package, InstallMode::BasicUi, {}, {}, std::nullopt).arguments.at(2), "/qb+");
}

// What CommandLineToArgvW gives back for each written argument.
TEST(WindowsCommandLine, QuotingTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\"b", "a\\\"b"},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"back\\\\\"quote", "back\\\\\\\\\\\"quote"},
      {"a\\b c", "\"a\\b c\""},
      {"/flag", "/flag"},
  };
  for (const auto& [argument, written] : cases) EXPECT_EQ(quote_windows_argument(argument), written) << argument;
  // The second argument forces quotes even when none are needed, and the trailing-backslash
  // doubling still applies.
  EXPECT_EQ(quote_windows_argument("/flag", true), "\"/flag\"");
  EXPECT_EQ(quote_windows_argument("a/b c\\", true), "\"a/b c\\\\\"");
  // Each element is quoted on its own, the program name included, and the elements are joined by
  // single spaces.
  const std::vector<std::string> all = {"setup.exe", "two words", "", "end\\"};
  EXPECT_EQ(join_windows_command_line(all), "setup.exe \"two words\" \"\" end\\");
}

}  // namespace
