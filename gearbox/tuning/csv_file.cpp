// The tuning log's file: the operating-system form of the exclusive create is chosen here.
#include "tuning/csv_file.h"

#ifdef _WIN32
#include "tuning/win32/csv_file_create.inc"
#else
#include "tuning/native/csv_file_create.inc"
#endif

namespace gearbox {

bool CsvFile::Write(std::string_view text) {
  if (!file_) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
  return std::fflush(file_.get()) == 0 && written;
}

}  // namespace gearbox
