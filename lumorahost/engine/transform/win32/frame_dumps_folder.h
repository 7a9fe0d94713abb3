// The dump folder "c:\app_dump", checked to be a plain folder and held open, and a dump
// written into it through that handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/transform/frame_dumps.h"
#include "os/win32/unique_handle.h"

namespace engine::win32 {

class DumpFolder {
 public:
  // Creates the folder when missing and opens it, never through a link: the handle is to
  // what stands at the name itself, checked to be a folder that is no reparse point, and
  // the name is checked again once the handle is held (a link that Wine shows as a folder
  // shows its reparse point on the name only). Its deletion is not shared, so the folder
  // cannot be moved or removed, nor another put at its name, while this object lives.
  DumpFolder();

  // Why the folder cannot be used; nullopt when it can.
  const std::optional<DumpFailure>& failure() const { return failure_; }

  // Writes `bytes` bytes as a new file made in the held folder, then renames it over
  // `name` there, replacing whatever file or link stood at that name (never what a link
  // leads to); a folder or a link to one at that name is left alone and the new file
  // removed. nullopt when the dump was written.
  std::optional<DumpFailure> Replace(const char* name, const uint8_t* data, size_t bytes) const;

 private:
  kernel::win32::UniqueFileHandle folder_;
  std::optional<DumpFailure> failure_;
};

}  // namespace engine::win32
