// For tests: a dump writer that keeps every dump (its name and bytes) instead of writing
// a file. One thread writes through it at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/transform/frame_dumps.h"

namespace engine::testing {

class RecordingFrameDumps final : public FrameDumps {
 public:
  struct Dump {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Dump> dumps;
  bool Write(const char* name, const uint8_t* data, size_t bytes) override {
    dumps.push_back({name, std::vector<uint8_t>(data, data + bytes)});
    return true;
  }
};

}  // namespace engine::testing
