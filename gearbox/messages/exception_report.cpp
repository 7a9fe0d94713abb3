// The report of an exception caught at a boundary.
#include "messages/exception_report.h"

#include <exception>
#include <ostream>

namespace gearbox {

void ReportCaughtException(std::ostream& out, std::string_view where) noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& error) {
      out << where << ": a standard exception was caught, with message '" << error.what() << "'"
          << std::endl;
    } catch (...) {
      out << where << ": an exception of unknown kind was caught" << std::endl;
    }
  } catch (...) {
    // The stream itself raised: there is nowhere left to report to.
    out.clear();
  }
}

}  // namespace gearbox
