// Formatting and routing of the diagnostic messages.
#include "diagnostics/log_message.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "diagnostics/event_log.h"
#include "diagnostics/standard_output.h"

std::atomic<int32_t> DiagnosticMode{0};

namespace diagnostics {

namespace {
// The entry of a message: information, category 0, identifier 0, with the source's
// name and the text as its two strings.
template <typename Char>
EventEntry<Char> MessageEntry(const Char* source, const Char* text) {
  return EventEntry<Char>{kEventInformation, 0, 0, source, text};
}

// Set at the start of the threads that post, so reading it later allocates nothing.
thread_local MessagePoster* threadPoster = nullptr;
}  // namespace

void RouteThreadMessages(MessagePoster* poster) { threadPoster = poster; }

void WriteMessageA(const char* text) {
  if (threadPoster != nullptr) {
    threadPoster->Post(text);
    return;
  }
  WriteMessageHereA(text);
}

void WriteMessageHereA(const char* text) {
  switch (DiagnosticMode.load()) {
    case 0:
      WriteStandardOutput(text);
      break;
    case 1:
      CurrentEventLog().WriteNarrow(kEventSourceA, MessageEntry(kEventSourceA, text));
      break;
    default:
      break;
  }
}

void WriteMessageW(const wchar_t* text) {
  switch (DiagnosticMode.load()) {
    case 0:
      WriteStandardOutput(text);
      break;
    case 1:
      CurrentEventLog().WriteWide(kEventSourceW, MessageEntry(kEventSourceW, text));
      break;
    default:
      break;
  }
}

}  // namespace diagnostics

// A text longer than 511 characters keeps its first 511. The formatting functions differ
// in what they leave behind on a cut (one C library writes no terminator then, another
// reports no error), so the last character is always made the terminator here.
void diagnostics::FormatMessageA(char (&text)[kMessageChars], const char* format, va_list args) {
  text[0] = '\0';
  std::vsnprintf(text, kMessageChars, format, args);
  text[kMessageChars - 1] = '\0';
}

void LogMessageA(const char* format, ...) {
  char text[diagnostics::kMessageChars];
  va_list args;
  va_start(args, format);
  diagnostics::FormatMessageA(text, format, args);
  va_end(args);
  diagnostics::WriteMessageA(text);
}

void LogMessageW(const wchar_t* format, ...) {
  wchar_t text[diagnostics::kMessageChars];
  text[0] = L'\0';
  va_list args;
  va_start(args, format);
  std::vswprintf(text, diagnostics::kMessageChars, format, args);
  va_end(args);
  text[diagnostics::kMessageChars - 1] = L'\0';
  diagnostics::WriteMessageW(text);
}
