// Runs a function when the scope it guards is left, on every way out, exceptions included.
#pragma once

#include <utility>

namespace gearbox {

// The function must not raise: it runs in a destructor.
template <typename Function>
class ScopeExit {
 public:
  explicit ScopeExit(Function function) : function_(std::move(function)) {}
  ~ScopeExit() { function_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Function function_;
};

}  // namespace gearbox
