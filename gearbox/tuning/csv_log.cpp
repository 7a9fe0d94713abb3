// The tuning log's name and rows.
#include "tuning/csv_log.h"

#include <ostream>
#include <sstream>

#include "tuning/safe_number.h"

namespace gearbox {

// These functions only build text: the caller raises the attempt number until a name is free, then
// passes each finished row to the file itself.
std::string CsvLogName(const std::string& processName, const std::tm& local, int attempt) {
  std::ostringstream name;
  // std::tm counts years from 1900 and months from 0, so 124 and 0 come out as 2024 and 1.
  name << processName << '_' << local.tm_year + 1900 << local.tm_mon + 1 << local.tm_mday
       << local.tm_hour << local.tm_min << local.tm_sec;
  if (attempt > 1) name << '-' << attempt;
  name << ".csv";
  return name.str();
}

void WriteCsvRow(std::ostream& out, const CsvRow& row) {
  // The order must match kCsvHeader. Only the average is cut to a whole number: 59.9 is logged as
  // 59, while fpsLow keeps its fraction.
  out << row.timeStamp << ", " << (row.fpsValid ? 1 : 0) << ',' << TruncateSaturated(row.fpsAvg)
      << ',' << row.fpsLow << ',' << (row.gpuValid ? 1 : 0) << ',' << row.gpuUtilization << ','
      << row.currentPrefMax << ',' << row.targetPrefMax << ',' << row.action << '\n';
}

}  // namespace gearbox
