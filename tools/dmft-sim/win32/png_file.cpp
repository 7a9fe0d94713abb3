// PNG files through WIC.
#include "win32/png_file.h"

#include <windows.h>
#include <wincodec.h>

#include "unique_handle.h"

namespace dmft_sim::win32 {

using win32_handles::ComPointer;

// Encodes the pixels in one pass: a file stream feeds a PNG encoder, which holds a single frame.
// Each step runs only if the one before succeeded, so the first failure skips the rest and is what
// the caller gets.
long SavePng(const std::wstring& path, const std::vector<uint8_t>& bgra, uint32_t width,
             uint32_t height) {
  const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // RPC_E_CHANGED_MODE means this thread already has COM in another threading mode, which still
  // serves here.
  if (FAILED(initialised) && initialised != RPC_E_CHANGED_MODE) return initialised;
  HRESULT result;
  {
    // The inner scope releases these pointers before CoUninitialize can run.
    ComPointer<IWICImagingFactory> factory;
    ComPointer<IWICStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    ComPointer<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    result = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(factory.put()));
    if (SUCCEEDED(result)) result = factory->CreateStream(stream.put());
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(result))
      result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.put(), nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(width, height);
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result)) {
      // Rows are packed without padding: a width of 1280 gives a stride of 5120 bytes.
      result = frame->WritePixels(height, width * 4, static_cast<UINT>(bgra.size()),
                                  const_cast<BYTE*>(bgra.data()));
    }
    // The frame has to be committed before its encoder.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
  }
  // Balances only an initialisation that succeeded here.
  if (SUCCEEDED(initialised)) ::CoUninitialize();
  return SUCCEEDED(result) ? 0 : result;
}

}  // namespace dmft_sim::win32
