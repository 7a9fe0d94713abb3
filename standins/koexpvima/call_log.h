// What the stand-in's operations were called with and how often. The Windows build keeps
// the log in HKLM\SOFTWARE\KoExpVimaStandin\Calls; the native build in this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koexp_standin {

class CallLog {
 public:
  CallLog() = default;
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;

  // Calls\<name>: a number (0 when absent) or a text ("" when absent).
  virtual uint32_t Value(std::string_view name) = 0;
  virtual std::string Text(std::string_view name) = 0;
  virtual void SetValue(std::string_view name, uint32_t value) = 0;
  virtual void SetText(std::string_view name, std::string_view text) = 0;
  // Adds one to Calls\<name>.
  virtual void Count(std::string_view name) = 0;
  // Forgets every call.
  virtual void Reset() = 0;

 protected:
  ~CallLog() = default;
};

// The call log of this build: the registry on Windows, this process's own elsewhere.
CallLog& ProcessCallLog();

}  // namespace koexp_standin
