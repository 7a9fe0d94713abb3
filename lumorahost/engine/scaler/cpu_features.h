// What the processor (and, for 256-bit registers, the operating system) supports, read once.
#pragma once

namespace scaler {

bool ProcessorHasSsse3();
bool ProcessorHasAvx2();

}  // namespace scaler
