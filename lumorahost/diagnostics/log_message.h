// The diagnostic messages of the service: printf-style texts that go to standard output
// while the program runs from a console, to the event log once it runs as the service.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// MinGW's C runtime names the printf that it uses; elsewhere it is the standard one.
#ifdef __MINGW_PRINTF_FORMAT
#define LUMORA_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define LUMORA_PRINTF_FORMAT printf
#endif

// Where messages go: 0 standard output, 1 the event log under "Lumora Service", any other
// value nowhere. 0 at process start; the entry point sets 1 before it hands the process
// to the service control dispatcher.
extern std::atomic<int32_t> DiagnosticMode;

// A message is cut to its first 511 characters; each call formats into storage of its
// own, so concurrent calls never mix their texts. Wide strings are passed to wide
// formats as %ls.
void LogMessageA(const char* format, ...) __attribute__((format(LUMORA_PRINTF_FORMAT, 1, 2)));
void LogMessageW(const wchar_t* format, ...);

namespace diagnostics {

// The storage of one message, terminator included.
inline constexpr size_t kMessageChars = 512;
inline constexpr char kEventSourceA[] = "Lumora Service";
inline constexpr wchar_t kEventSourceW[] = L"Lumora Service";

// Formats into `text`, cut to its first 511 characters, as the two helpers do.
void FormatMessageA(char (&text)[kMessageChars], const char* format, va_list args);

// Writes an already formatted text to wherever DiagnosticMode points, as the two
// helpers do after formatting; a narrow text goes to the calling thread's poster instead
// when it has one (RouteThreadMessages).
void WriteMessageA(const char* text);
void WriteMessageW(const wchar_t* text);

// Writes an already formatted text to wherever DiagnosticMode points, on this thread,
// whatever its route: what a poster's writer does with the texts handed to it.
void WriteMessageHereA(const char* text);

// Takes the narrow messages of threads that must not wait for their writing.
class MessagePoster {
 public:
  // Returns at once; the text is written later, on another thread.
  virtual void Post(const char* text) = 0;

 protected:
  ~MessagePoster() = default;
};

// The calling thread's narrow messages (LogMessageA, RepeatedMessage::LogA) go to `poster`
// from now on; null writes them on the thread again. The poster must outlive the route.
// Wide messages are written on the thread as before: the threads that post write none
// while they serve requests.
void RouteThreadMessages(MessagePoster* poster);

}  // namespace diagnostics
