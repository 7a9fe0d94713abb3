// Validates and carries out the framework's text commands against the platform state.
#pragma once

#include <cstdint>

#include "nexa_abi.h"
#include "platform_store.h"

namespace nexa_standin {

// Runs one command. Malformed records, unknown texts and refused values give an error
// status and change nothing; an injected status for the command is returned instead of
// running it.
uint32_t ExecuteTextCommand(PlatformStore& store, const CommandArg* command,
                            const CommandArg* input, CommandArg* output);

}  // namespace nexa_standin
