// The border of a scaled frame that the scaler leaves (the columns and rows past the
// multiples of 8) taken from the last written column and row.
#include <cstddef>
#include <cstring>

#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/scale_geometry.h"

namespace {

// Repeats, in each of the first writtenRows rows, the unit of unitBytes bytes that ends at
// writtenColumns into the bytes after it up to the end of the row (a last partial unit
// takes the unit's first bytes), then copies the last written row into the rows after it.
void FillPlane(uint8_t* plane, size_t rowBytes, size_t rows, size_t writtenColumns,
               size_t writtenRows, size_t unitBytes) {
  uint8_t* row = plane;
  for (size_t y = 0; y < writtenRows; ++y, row += rowBytes) {
    const uint8_t* unit = row + writtenColumns - unitBytes;
    for (size_t x = writtenColumns; x < rowBytes; ++x) {
      row[x] = unit[(x - writtenColumns) % unitBytes];
    }
  }
  const uint8_t* lastWritten = plane + (writtenRows - 1) * rowBytes;
  for (size_t y = writtenRows; y < rows; ++y, row += rowBytes) {
    std::memcpy(row, lastWritten, rowBytes);
  }
}

}  // namespace

void FillScaledRemainder(uint8_t* frame, int32_t width, int32_t height) {
  if (!ScalerCompletesFrame(width, height)) return;
  const int32_t writtenColumns = scaler::WrittenExtent(width);
  const int32_t writtenRows = scaler::WrittenExtent(height);
  const auto rowBytes = static_cast<size_t>(width);
  const auto rows = static_cast<size_t>(height);
  FillPlane(frame, rowBytes, rows, static_cast<size_t>(writtenColumns),
            static_cast<size_t>(writtenRows), 1);
  // The chroma plane: height / 2 rows, of which the scaler wrote writtenRows / 2.
  FillPlane(frame + rowBytes * rows, rowBytes, rows / 2, static_cast<size_t>(writtenColumns),
            static_cast<size_t>(writtenRows) / 2, 2);
}
