#pragma once
// getrandom() for the Windows build of the platform-neutral core, from the
// system's preferred random generator.
#include <windows.h>
// after windows.h, which it builds on
#include <bcrypt.h>

#include <sys/types.h>
#include <cerrno>
#include <cstddef>

inline ssize_t getrandom(void* buffer, std::size_t length, unsigned int /*flags*/) {
  if (length > 0xFFFFFFFFu) length = 0xFFFFFFFFu;
  if (BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(length),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(length);
}
