// The diagnostic messages: where each mode sends them, the exact text and entry, the cut
// at 511 characters, and concurrent callers.
#include "diagnostics/log_message.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "diagnostics/tests/stdout_bytes.h"

namespace {

using diagnostics::testing::RecordingEventLog;

using diagnostics::testing::DiagnosticModeScope;

using diagnostics::testing::StdoutBytes;

// The running test's name is part of the file name, so tests that capture output do not share a
// file.
std::string CapturePath() {
  return std::string("log_message_test_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
}

// Standard output's bytes for a text: text mode ends lines with CR LF on Windows.
std::string OutputBytes(std::string text) {
#ifdef _WIN32
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
#else
  return text;
#endif
}

TEST(LogMessage, StandardOutputGetsTheFormattedTextOnce) {
  DiagnosticModeScope mode(0);
  RecordingEventLog log;
  const std::string out = StdoutBytes(CapturePath(), [] {
    // The arguments carry %d and %s of their own. They must come out unchanged, which fails if a
    // formatted text is ever used as a format again.
    LogMessageA("%s, Cannot open %s file.\n", "ReadParameters", "c:\\100%d\\dmft.cfg");
    LogMessageW(L"SetPriorityClass: 0x%x failed (%d).\n", 0x80u, 5);
    LogMessageW(L"%ls, path %ls\n", L"Wide", L"c:\\50%s\\x");
  });
  EXPECT_EQ(out, OutputBytes("ReadParameters, Cannot open c:\\100%d\\dmft.cfg file.\n"
                             "SetPriorityClass: 0x80 failed (5).\n"
                             "Wide, path c:\\50%s\\x\n"));
  // Mode 0 must not even try the event log, so attempts are checked rather than entries.
  EXPECT_EQ(log.Attempts(), 0);
}

TEST(LogMessage, EventLogModeWritesOneInformationEntryUnderTheSource) {
  DiagnosticModeScope mode(1);
  RecordingEventLog log;
  EXPECT_EQ(StdoutBytes(CapturePath(),
                        [] {
                          LogMessageA("Exist %s function. ==> All OK.\n", "CreateSharedMemory");
                          LogMessageW(L"SetPriorityClass: 0x%x succeeded.\n", 0x80u);
                        }),
            "");

  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  // The recorder hands back narrow entries as wide strings too, so both calls are compared in one
  // loop; only the wide flag tells them apart, false for the first and true for the second.
  const std::wstring texts[] = {L"Exist CreateSharedMemory function. ==> All OK.\n",
                                L"SetPriorityClass: 0x80 succeeded.\n"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].wide, i == 1);
    EXPECT_EQ(entries[i].source, L"Lumora Service");
    EXPECT_EQ(entries[i].type, 4);
    EXPECT_EQ(entries[i].category, 0);
    EXPECT_EQ(entries[i].identifier, 0u);
    EXPECT_EQ(entries[i].first, L"Lumora Service");
    EXPECT_EQ(entries[i].second, texts[i]);
  }
}

TEST(LogMessage, ASourceThatCannotBeOpenedAndOtherModesWriteNothing) {
  {
    DiagnosticModeScope mode(1);
    RecordingEventLog refusing(false);
    EXPECT_EQ(StdoutBytes(CapturePath(),
                          [] {
                            LogMessageA("lost %d\n", 1);
                            LogMessageW(L"lost %d\n", 2);
                          }),
              "");
    // One attempt for each call: a refused entry is neither tried again nor sent to standard
    // output instead.
    EXPECT_EQ(refusing.Attempts(), 2);
    EXPECT_TRUE(refusing.Entries().empty());
  }
  // One value above and one below the two known modes; both reach the default branch of the
  // switch, which writes nothing.
  for (int32_t other : {2, -1}) {
    DiagnosticModeScope mode(other);
    RecordingEventLog log;
    EXPECT_EQ(StdoutBytes(CapturePath(),
                          [other] {
                            LogMessageA("dropped %d\n", other);
                            LogMessageW(L"dropped %d\n", other);
                          }),
              "")
        << other;
    EXPECT_EQ(log.Attempts(), 0) << other;
  }
}

// 512 characters of storage leave 511 for text. The first two messages are 600 letters plus the 6
// characters of the end mark, so the cut falls inside the letters and the mark and its newline are
// lost. The third is 505 + 6 = 511 and fits exactly, which would show a cut made one character too
// early.
TEST(LogMessage, ALongMessageKeepsItsFirst511Characters) {
  DiagnosticModeScope mode(1);
  RecordingEventLog log;
  const std::string narrow(600, 'n');
  const std::wstring wide(600, L'w');
  LogMessageA("%s<end>\n", narrow.c_str());
  LogMessageW(L"%ls<end>\n", wide.c_str());
  LogMessageA("%.505s<end>\n", narrow.c_str());  // 511 characters exactly: kept whole
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second, std::wstring(511, L'n'));
  EXPECT_EQ(entries[1].second, std::wstring(511, L'w'));
  EXPECT_EQ(entries[2].second, std::wstring(505, L'n') + L"<end>\n");
}

// Each thread repeats its own letter at its own length, from 100 times 'a' for thread 0 to 250
// times 'd' for thread 3, so a text holding part of another thread's message cannot match. Even
// turns use the narrow helper and odd turns the wide one, so both run at the same time.
TEST(LogMessage, ConcurrentCallersNeverMixTheirTexts) {
  DiagnosticModeScope mode(1);
  RecordingEventLog log;
  constexpr int kThreads = 4;
  constexpr int kMessages = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string body(100 + t * 50, static_cast<char>('a' + t));
      for (int i = 0; i < kMessages; ++i) {
        if (i % 2 == 0) {
          LogMessageA("%d:%s:%d\n", t, body.c_str(), i);
        } else {
          const std::wstring wideBody(body.begin(), body.end());
          LogMessageW(L"%d:%ls:%d\n", t, wideBody.c_str(), i);
        }
      }
    });
  }
  // The entries are read only once all threads have ended, so the count of 800 is final.
  for (auto& thread : threads) thread.join();

  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kMessages));
  // Holds the turn expected next from each thread. Threads may interleave freely, but one thread
  // writes its messages itself, one after another, so its own turns must appear as 0, 1, 2 and so
  // on; a lost, doubled or reordered entry breaks the match.
  std::vector<int> next(kThreads, 0);
  for (const auto& entry : entries) {
    // The text starts with the thread's number, a single digit because there are fewer than ten
    // threads. The range is asserted before the number is used as an index.
    const int t = entry.second[0] - L'0';
    ASSERT_TRUE(t >= 0 && t < kThreads);
    const std::wstring body(100 + t * 50, static_cast<wchar_t>(L'a' + t));
    EXPECT_EQ(entry.second,
              std::to_wstring(t) + L":" + body + L":" + std::to_wstring(next[t]) + L"\n");
    ++next[t];
  }
}

}  // namespace
