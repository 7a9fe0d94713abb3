// The program's client registration record.
#include "power/nexa_client_info.h"

namespace gearbox {

const NexaClientInfoRecord NexaClientInfo = {1, "Gearbox-Tuning-Agent", "1.0.11400.36477",
                                             "NEXA Core API PnP Tuning", "pipe://nexasrv.elevated"};

}  // namespace gearbox
