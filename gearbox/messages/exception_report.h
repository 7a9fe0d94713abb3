// One line for an exception that reached a boundary where nothing may pass: an export, a
// thread procedure, a teardown step.
#pragma once

#include <iosfwd>
#include <string_view>

namespace gearbox {

// Call only inside a catch block. Writes "<where>: a standard exception was caught, with
// message '<what>'" or "<where>: an exception of unknown kind was caught", and a line end,
// to `out`. Raises nothing, whatever the stream does.
void ReportCaughtException(std::ostream& out, std::string_view where) noexcept;

}  // namespace gearbox
