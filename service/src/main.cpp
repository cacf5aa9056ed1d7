#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "app/service.hpp"

namespace {
brimhale::app::Service* running = nullptr;
}

int main() {
  // Bodies of a megabyte or more are mapped on their own and handed back to
  // the system when freed, rather than left in the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Answers of tens of kilobytes are made and freed on every request. Below
  // this much free space at its top a heap keeps it: handing it back on each
  // free made the next request fault it in again, with a TLB flush on every
  // core. (Large bodies are followed by a trim of their own.)
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
  auto loaded = brimhale::config::load_settings(brimhale::config::process_environment());
  if (!loaded.settings) {
    std::fprintf(stderr, "brimhale-service: %s\n", loaded.error.c_str());
    return 2;
  }
  // Stop cleanly on SIGINT/SIGTERM: wait for them on a thread of our own.
  // Blocked before the service starts its own threads, which inherit the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    brimhale::app::Service service(std::move(*loaded.settings));
    if (!service.generated_admin_password().empty()) {
      // Shown this once; only its hash is kept.
      std::printf("First start: superadmin %s has the generated password %s\n", service.settings().admin_email.c_str(),
                  service.generated_admin_password().c_str());
      std::fflush(stdout);
    }
    const int port = service.bind();
    std::fprintf(stderr, "brimhale-service listening on %s:%d\n", service.settings().listen_host.c_str(), port);

    running = &service;
    std::thread waiter([&signals] {
      int sig = 0;
      sigwait(&signals, &sig);
      running->stop();
    });
    const bool ok = service.run();
    if (waiter.joinable()) {
      pthread_kill(waiter.native_handle(), SIGTERM);
      waiter.join();
    }
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimhale-service: %s\n", e.what());
    return 1;
  }
}
