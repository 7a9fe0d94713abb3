// The tuning log's name and the text of its header and rows.
#pragma once

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>

namespace gearbox {

inline constexpr char kCsvHeader[] =
    "TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,TargetPrefMax,"
    "Action\n";

struct CsvRow {
  uint32_t timeStamp = 0;  // ms since the controller was made
  bool fpsValid = false;
  double fpsAvg = 0.0;
  double fpsLow = 0.0;
  bool gpuValid = false;
  int64_t gpuUtilization = 0;
  uint32_t currentPrefMax = 0;
  uint32_t targetPrefMax = 0;
  std::string action;
};

// "<process>_<year><month><day><hour><minute><second>.csv", numbers unpadded; with
// `attempt` above 1, "-<attempt>" before ".csv" (for a name already taken).
std::string CsvLogName(const std::string& processName, const std::tm& local, int attempt = 1);

// One row, newline-terminated: the first separator is ", ", the others ",".
void WriteCsvRow(std::ostream& out, const CsvRow& row);

}  // namespace gearbox
