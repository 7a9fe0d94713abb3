// The faults and call log of a quiet renderer, one made while the fault QuietRenderers is
// set: each fault as it was when the renderer first read it, and its calls kept in the
// process until the renderer is released, then added to the call log of this build. Its
// operations then make no system call for their bookkeeping (in the Windows build every
// other renderer's do: the registry), as a real SDK's would not, so that what a benchmark
// measures of the SDK's caller is the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "call_log.h"
#include "injected_faults.h"
#include "named_values.h"

namespace koexp_standin {

class QuietBookkeeping {
 public:
  // Faults come from `source`; the calls go to `destination` when this object goes.
  QuietBookkeeping(InjectedFaults& source, CallLog& destination);
  ~QuietBookkeeping();
  QuietBookkeeping(const QuietBookkeeping&) = delete;
  QuietBookkeeping& operator=(const QuietBookkeeping&) = delete;

  InjectedFaults& Faults() { return faults_; }
  CallLog& Calls() { return calls_; }

 private:
  class KeptFaults final : public InjectedFaults {
   public:
    explicit KeptFaults(InjectedFaults& source) : source_(source) {}
    uint32_t Value(std::string_view name) override;
    std::string Text(std::string_view name) override;
    void SetValue(std::string_view name, uint32_t value) override;
    void SetText(std::string_view name, std::string_view text) override;
    void Reset() override;

   private:
    static constexpr char kRead[] = "read";
    InjectedFaults& source_;
    NamedValues kept_;
    // Each name read or set: a number 1 for a number, the text kRead for a text.
    NamedValues read_;
  };

  class KeptCalls final : public CallLog {
   public:
    uint32_t Value(std::string_view name) override;
    std::string Text(std::string_view name) override { return recorded_.Text(name); }
    void SetValue(std::string_view name, uint32_t value) override {
      recorded_.SetNumber(name, value);
    }
    void SetText(std::string_view name, std::string_view text) override {
      recorded_.SetText(name, text);
    }
    void Count(std::string_view name) override { counts_.Increment(name); }
    void Reset() override;
    // Adds the counts to `destination` and writes the recorded values there.
    void AddTo(CallLog& destination);

   private:
    NamedValues counts_;
    NamedValues recorded_;
  };

  KeptFaults faults_;
  KeptCalls calls_;
  CallLog& destination_;
};

}  // namespace koexp_standin
