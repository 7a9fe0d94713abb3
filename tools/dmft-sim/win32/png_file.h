// Saving a BGRA picture as a PNG file through the platform's image codec (WIC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dmft_sim::win32 {

// 0, or the failing call's HRESULT.
long SavePng(const std::wstring& path, const std::vector<uint8_t>& bgra, uint32_t width,
             uint32_t height);

}  // namespace dmft_sim::win32
