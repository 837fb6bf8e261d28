#pragma once
// What the printer tests measure of a call: how long it took and what it left open.
#include <chrono>
#include <filesystem>
#include <functional>

namespace test_support {

// Elapsed milliseconds of `f`.
inline long long millisOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The descriptors this process holds open.
inline int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace test_support
