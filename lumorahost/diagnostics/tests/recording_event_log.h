// For tests: an event-log writer that keeps every entry it is given, or refuses them all
// as a source that cannot be opened does, put in place for the life of the object. A test
// may wait for an entry written from another thread, or act on that thread when one is.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/event_log.h"

namespace diagnostics::testing {

struct RecordedEntry {
  bool wide;
  std::wstring source;  // narrow entries widened byte by byte
  uint16_t type;
  uint16_t category;
  uint32_t identifier;
  std::wstring first;
  std::wstring second;
};

class RecordingEventLog final : public EventLogWriter {
 public:
  explicit RecordingEventLog(bool opens = true) : opens_(opens) { UseEventLog(this); }
  ~RecordingEventLog() { UseEventLog(nullptr); }
  RecordingEventLog(const RecordingEventLog&) = delete;
  RecordingEventLog& operator=(const RecordingEventLog&) = delete;

  bool WriteNarrow(const char* source, const EventEntry<char>& entry) override {
    return Record(false, Widen(source), entry.type, entry.category, entry.identifier,
                  Widen(entry.first), Widen(entry.second));
  }
  bool WriteWide(const wchar_t* source, const EventEntry<wchar_t>& entry) override {
    return Record(true, source, entry.type, entry.category, entry.identifier, entry.first,
                  entry.second);
  }

  std::vector<RecordedEntry> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  // The text of each entry (its second string), in order.
  std::vector<std::wstring> Texts() {
    std::lock_guard lock(mutex_);
    std::vector<std::wstring> texts;
    for (const auto& entry : entries_) texts.push_back(entry.second);
    return texts;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    attempts_ = 0;
  }
  // Whether an entry with the text `text` has been written `count` times within `patience`.
  bool WaitForText(const std::wstring& text, size_t count, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, patience, [&] {
      return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                               [&](const auto& e) { return e.second == text; })) >=
             count;
    });
  }
  // Runs `action` once, on the writing thread, right after an entry with the text `text`
  // has been kept.
  void OnText(std::wstring text, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actionText_ = std::move(text);
    action_ = std::move(action);
  }
  int Attempts() {
    std::lock_guard lock(mutex_);
    return attempts_;
  }

 private:
  static std::wstring Widen(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c != '\0'; ++c)
      wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return wide;
  }

  bool Record(bool wide, std::wstring source, uint16_t type, uint16_t category, uint32_t identifier,
              std::wstring first, std::wstring second) {
    std::function<void()> action;
    {
      std::lock_guard lock(mutex_);
      ++attempts_;
      if (!opens_) return false;
      if (action_ && second == actionText_) action = std::exchange(action_, nullptr);
      entries_.push_back({wide, std::move(source), type, category, identifier, std::move(first),
                          std::move(second)});
    }
    written_.notify_all();
    if (action) action();
    return true;
  }

  const bool opens_;
  std::mutex mutex_;
  std::condition_variable written_;
  std::vector<RecordedEntry> entries_;
  int attempts_ = 0;
  std::wstring actionText_;
  std::function<void()> action_;
};

}  // namespace diagnostics::testing
