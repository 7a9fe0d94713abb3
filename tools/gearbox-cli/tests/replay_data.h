// The files of tests/data: the CSV log of a real tuning session of game-sim.exe under Wine,
// the configuration it ran with (kestrel) and the same with the model osprey.
#pragma once

namespace gearbox_cli {

inline constexpr char kRealLog[] = "game-sim.exe_202612142322.csv";
inline constexpr char kRealConfig[] = "pnp_conf.json";
inline constexpr char kOspreyConfig[] = "pnp_conf_osprey.json";

}  // namespace gearbox_cli
