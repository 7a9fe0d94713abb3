// The tuning log's file: the operating-system form of the exclusive create is chosen here.
#include "csv_file.h"

#ifdef _WIN32
#include "win32/csv_file_create.inc"
#else
#include "native/csv_file_create.inc"
#endif

namespace gearbox {

bool CsvFile::Write(std::string_view text) {
  if (!file_) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
  return std::fflush(file_.get()) == 0 && written;
}

}  // namespace gearbox
