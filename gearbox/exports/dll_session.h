// The DLL's one framework session, shared by every export.
#pragma once

#include "power/nexa_session.h"

namespace gearbox {

// Over the Windows loader calls; built on first use and kept until the process ends.
NexaSession& DllSession();

}  // namespace gearbox
