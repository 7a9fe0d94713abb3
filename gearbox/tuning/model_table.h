// The PrefMax bounds and step sizes of each processor model class, and their copy into
// the configuration records.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tuning/tuning_config.h"

namespace gearbox {

struct ModelLimits {
  std::string_view Model;
  std::uint32_t pref_max_upper;
  std::uint32_t pref_max_lower;
  std::uint32_t up_step;
  std::uint32_t down_step;
};

// The row of `model` (exact, case-sensitive), or null for a name that has none.
const ModelLimits* FindModelLimits(std::string_view model);

// Sets the bounds and steps of every record from its model's row; a record whose model
// has no row keeps its own.
void ApplyModelTable(const std::vector<std::unique_ptr<TuningConfig>>& configs);

}  // namespace gearbox
