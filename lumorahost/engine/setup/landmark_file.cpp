// Parsing the landmark file: one number per white-space separated word.
#include "engine/setup/landmark_file.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// Longer words are not numbers that a landmark file holds.
constexpr size_t kMaxWordChars = 64;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next word of `file` as a finite number; nullopt at the end of the file or for a
// word that is not one.
std::optional<float> ReadNumber(std::FILE* file) {
  int c = std::fgetc(file);
  while (IsSpace(c)) c = std::fgetc(file);
  char word[kMaxWordChars];
  size_t length = 0;
  for (; c != EOF && !IsSpace(c); c = std::fgetc(file)) {
    if (length == kMaxWordChars) return std::nullopt;
    word[length++] = static_cast<char>(c);
  }
  // A leading plus is allowed, as in C's own number reading.
  const char* first = word;
  if (length > 1 && word[0] == '+' && word[1] != '-') ++first;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(first, word + length, value);
  if (error != std::errc() || end != word + length || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

LandmarkBuffer ReadLandmarks(std::FILE* file) {
  LandmarkBuffer points{};
  if (file == nullptr) return points;
  for (size_t i = 0; i < points.size(); ++i) {
    const std::optional<float> x = ReadNumber(file);
    const std::optional<float> y = x ? ReadNumber(file) : std::nullopt;
    if (!y) return LandmarkBuffer{};
    points[i].face = static_cast<uint8_t>(i / kKoLandmarkPointsPerFace);
    points[i].index = static_cast<uint8_t>(i % kKoLandmarkPointsPerFace);
    points[i].x = *x;
    points[i].y = *y;
  }
  return points;
}

}  // namespace engine
