// The picture decoder of Windows builds without OpenCV: the platform's image codec (WIC)
// decodes the first frame from the file's bytes and converts it to 32-bit BGRA with
// straight alpha, which is then made opaque, as OpenCV's colour read and conversion give it.
#include <windows.h>
#include <wincodec.h>

#include "engine/wallpaper/picture_decoder.h"
#include "engine/wallpaper/win32/com_apartment.h"
#include "os/win32/unique_handle.h"

namespace wallpaper {

namespace {

using kernel::win32::ComPointer;

// The first frame of the bytes, converted to 32-bit BGRA; false when any step fails. The
// stream reads `file` in place: it must outlive the converter.
bool OpenAsBgra(const std::vector<uint8_t>& file, ComPointer<IWICFormatConverter>& converter) {
  ComPointer<IWICImagingFactory> factory;
  ComPointer<IWICStream> stream;
  ComPointer<IWICBitmapDecoder> decoder;
  ComPointer<IWICBitmapFrameDecode> frame;
  return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.put()))) &&
         SUCCEEDED(factory->CreateStream(stream.put())) &&
         SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()),
                                                static_cast<DWORD>(file.size()))) &&
         SUCCEEDED(factory->CreateDecoderFromStream(
             stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) &&
         SUCCEEDED(decoder->GetFrame(0, frame.put())) &&
         SUCCEEDED(factory->CreateFormatConverter(converter.put())) &&
         SUCCEEDED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom));
}

}  // namespace

std::optional<BgraImage> DecodePicture(const std::vector<uint8_t>& file) {
  const win32::ComApartment apartment;
  if (file.empty() || !apartment) return std::nullopt;

  ComPointer<IWICFormatConverter> converter;
  UINT width = 0;
  UINT height = 0;
  if (!OpenAsBgra(file, converter) || FAILED(converter->GetSize(&width, &height)) ||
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
