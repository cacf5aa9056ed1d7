// Started by the platform layer as an installer would be: writes each of
// its open descriptors and what it points at, one line each, to argv[1].
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return 3;
  const std::string part = std::string(argv[1]) + ".part";
  std::string lines;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || std::atoi(name.c_str()) == dirfd(listing)) continue;
    char target[4096] = {};
    const auto length = readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
    lines += name + " " + (length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?") + "\n";
  }
  closedir(listing);
  { std::ofstream(part) << lines; }
  return std::rename(part.c_str(), argv[1]) == 0 ? 0 : 4;
}
