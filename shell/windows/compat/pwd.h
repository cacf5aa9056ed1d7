#pragma once
// Windows has no user database: the lookup finds no entry, so the storage
// folders come from the environment alone.
#include <sys/types.h>

using uid_t = int;

struct passwd {
  const char* pw_dir;
};

inline uid_t getuid() {
  return 0;
}

inline const passwd* getpwuid(uid_t) {
  return nullptr;
}
