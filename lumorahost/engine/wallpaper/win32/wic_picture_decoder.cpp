// The picture reader of Windows builds without OpenCV: the platform's image codec (WIC)
// decodes the first frame and converts it to 32-bit BGRA with straight alpha, which is
// then made opaque, as OpenCV's colour read and conversion give it.
#include <windows.h>
#include <wincodec.h>

#include <string>

#include "engine/wallpaper/wallpaper_reader.h"
#include "engine/wallpaper/win32/com_apartment.h"
#include "os/win32/unique_handle.h"

namespace wallpaper {

namespace {

using kernel::win32::ComPointer;

// The path as the codec takes it; narrow paths are in the system's code page.
std::wstring WidePath(const char* path) {
  const int chars = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (chars <= 0) return {};
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), chars);
  wide.resize(static_cast<size_t>(chars) - 1);
  return wide;
}

// The first frame of the file, converted to 32-bit BGRA; false when any step fails.
bool OpenAsBgra(const std::wstring& path, ComPointer<IWICFormatConverter>& converter) {
  ComPointer<IWICImagingFactory> factory;
  ComPointer<IWICBitmapDecoder> decoder;
  ComPointer<IWICBitmapFrameDecode> frame;
  return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.put()))) &&
         SUCCEEDED(factory->CreateDecoderFromFilename(
             path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, decoder.put())) &&
         SUCCEEDED(decoder->GetFrame(0, frame.put())) &&
         SUCCEEDED(factory->CreateFormatConverter(converter.put())) &&
         SUCCEEDED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom));
}

}  // namespace

std::optional<BgraImage> ReadWallpaperImage(const char* path) {
  const std::wstring widePath = WidePath(path);
  const win32::ComApartment apartment;
  if (widePath.empty() || !apartment) return std::nullopt;

  ComPointer<IWICFormatConverter> converter;
  UINT width = 0;
  UINT height = 0;
  if (!OpenAsBgra(widePath, converter) || FAILED(converter->GetSize(&width, &height)) ||
      !FitsImageRecord(width, height)) {
    return std::nullopt;
  }

  BgraImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  const UINT stride = width * 4;
  image.pixels.resize(static_cast<size_t>(stride) * height);
  if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.pixels.size()),
                                   image.pixels.data()))) {
    return std::nullopt;
  }
  for (size_t alpha = 3; alpha < image.pixels.size(); alpha += 4) image.pixels[alpha] = 255;
  return image;
}

}  // namespace wallpaper
