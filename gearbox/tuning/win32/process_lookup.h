// Finding a running process by its executable's file name.
#pragma once

#include <cstdint>
#include <string>

namespace gearbox {

// The id of the first process in a system snapshot whose executable file name equals
// `name` byte for byte; 0 when there is none or no snapshot can be taken.
uint32_t FindProcessByName(const std::string& name);

}  // namespace gearbox
