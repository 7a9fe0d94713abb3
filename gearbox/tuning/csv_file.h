// The tuning log's file: created new (never replacing another log), open for other
// readers and writers while the session runs, written in text mode a row at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace gearbox {

class CsvFile {
 public:
  enum class CreateResult { Created, NameTaken, Failed };

  CsvFile() = default;

  // Creates `path` only when no file of that name exists.
  CreateResult CreateNew(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  // Writes `text` and flushes it to the file; false when the write failed.
  bool Write(std::string_view text);
  void Close() { file_.reset(); }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace gearbox
