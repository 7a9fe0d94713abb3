// Windows load errors to loader statuses.
#include "power/nexa_status.h"

namespace gearbox {

NexaStatus MapLoadError(uint32_t windowsError) {
  switch (windowsError) {
    case 0:
      return kNexaSuccess;
    case 2:    // file not found
    case 126:  // module not found
      return kNexaLibraryNotFound;
    case 8:  // not enough memory
      return kNexaNoMemory;
    case 127:  // procedure not found
      return kNexaProcNotFound;
    case 193:  // not a valid image for this machine
      return kNexaUnsupported;
    default:
      return kNexaLoadFailed;
  }
}

}  // namespace gearbox
