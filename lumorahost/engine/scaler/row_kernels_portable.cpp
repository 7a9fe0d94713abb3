// Plain C++ rows: byte and 16-bit pair moves through the offset tables. Sizes and table
// pointers are read into locals first, since the byte stores could alias them.
#include <cstring>

#include "engine/scaler/row_kernels.h"

namespace scaler {

void GatherLumaRow(const PlaneColumns& columns, const uint8_t* sourceRow, uint8_t* destinationRow) {
  const uint16_t* offsets = columns.offsets.data();
  const uint32_t written = columns.writtenBytes;  // a multiple of 8
  for (uint32_t x = 0; x < written; x += 8) {
    // Writes whole groups of 8, so a written size that was not a multiple of 8 would run past the
    // extent.
    for (uint32_t i = 0; i < 8; ++i) destinationRow[x + i] = sourceRow[offsets[x + i]];
  }
}

void GatherChromaRow(const PlaneColumns& columns, const uint8_t* sourceRow,
                     uint8_t* destinationRow) {
  const uint16_t* offsets = columns.offsets.data();
  const uint32_t pairs = columns.writtenBytes / 2;
  for (uint32_t pair = 0; pair < pairs; ++pair) {
    uint16_t uv;
    // There is one offset per pair, counted in bytes. memcpy moves U and V together without
    // requiring either address to be aligned for a 16-bit access.
    std::memcpy(&uv, sourceRow + offsets[pair], sizeof uv);
    std::memcpy(destinationRow + 2 * pair, &uv, sizeof uv);
  }
}

void HalveLumaRow(const PlaneColumns& columns, const uint8_t* sourceRow, uint8_t* destinationRow) {
  const uint32_t written = columns.writtenBytes;
  // Needs no offset table: destination byte 5 comes from source byte 10.
  for (uint32_t x = 0; x < written; ++x) destinationRow[x] = sourceRow[2 * x];
}

void HalveChromaRow(const PlaneColumns& columns, const uint8_t* sourceRow,
                    uint8_t* destinationRow) {
  const uint32_t pairs = columns.writtenBytes / 2;
  for (uint32_t pair = 0; pair < pairs; ++pair) {
    uint16_t uv;
    // Takes every other pair: pair 3 is read from byte 12 and written at byte 6.
    std::memcpy(&uv, sourceRow + 4 * pair, sizeof uv);
    std::memcpy(destinationRow + 2 * pair, &uv, sizeof uv);
  }
}

// Shuffle methods also end up at the gather rows here, so these rows need the offsets of such
// plans as well, not just their shuffle blocks.
RowKernels PortableRowKernels(const ColumnPlan& plan) {
  return {plan.luma.method == RowMethod::kHalving ? &HalveLumaRow : &GatherLumaRow,
          plan.chroma.method == RowMethod::kHalving ? &HalveChromaRow : &GatherChromaRow};
}

}  // namespace scaler
