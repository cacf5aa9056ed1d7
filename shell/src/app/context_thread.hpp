#pragma once
// Runs one piece of work on a short-lived named thread with its own stack
// and waits for it at once. Any failure ends the process with status 101:
// a thread that cannot be created, or work that throws (its report names
// the thread, then the context-panic line follows).
#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>

#include "app/shell_identity.hpp"

namespace brimhale::app {

void run_on_context_thread(const std::function<void()>& work, std::size_t stack_bytes = kContextThreadStack,
                           std::source_location where = std::source_location::current());

template <class T>
T build_on_context_thread(const std::function<T()>& build, std::size_t stack_bytes = kContextThreadStack,
                          std::source_location where = std::source_location::current()) {
  std::optional<T> built;
  run_on_context_thread([&] { built.emplace(build()); }, stack_bytes, where);
  return std::move(*built);
}

}  // namespace brimhale::app
