// The PrefMax bounds and step sizes of each processor model class.
#include "tuning/model_table.h"

#include <array>

namespace gearbox {
namespace {

// FindModelLimits searches these rows in order, and ApplyModelTable copies the four numbers of the
// matching row into each configuration record.
constexpr std::array<ModelLimits, 3> kModelTable{{
    {"kestrel", 10000, 2350, 196, 196},
    {"osprey", 10000, 2500, 208, 208},
    {"merlin", 10000, 2670, 222, 222},
}};

}  // namespace

const ModelLimits* FindModelLimits(std::string_view model) {
  // The reference matters: the returned pointer leads into the static table and stays valid,
  // whereas a by-value loop variable would leave it dangling.
  for (const auto& row : kModelTable) {
    if (row.Model == model) return &row;
  }
  return nullptr;
}

void ApplyModelTable(const std::vector<std::unique_ptr<TuningConfig>>& configs) {
  for (const auto& config : configs) {
    const ModelLimits* row = FindModelLimits(config->Model);
    if (row == nullptr) continue;
    config->pref_max_upper = row->pref_max_upper;
    config->pref_max_lower = row->pref_max_lower;
    config->up_step = row->up_step;
    config->down_step = row->down_step;
  }
}

}  // namespace gearbox
