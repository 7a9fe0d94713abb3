// For tests: the bytes a piece of code writes to standard output, exactly as they reach
// the file behind it (on Windows in text mode, as a console program's output is).
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace diagnostics::testing {

template <typename Code>
std::string StdoutBytes(const std::string& path, Code code) {
  std::fflush(stdout);
#ifdef _WIN32
  const int saved = ::_dup(1);
  const int file =
      ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
  ::_dup2(file, 1);
  ::_close(file);
  code();
  std::fflush(stdout);
  ::_dup2(saved, 1);
  ::_close(saved);
#else
  const int saved = ::dup(1);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 1);
  ::close(file);
  code();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
#endif
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::remove(path.c_str());
  return bytes;
}

}  // namespace diagnostics::testing
