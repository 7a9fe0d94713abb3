// The configuration manager's calls on Windows: present devices, their
// framework interfaces, and a string value of a device's hardware key in the
// registry.
#include "power/win32/configuration_manager.h"

#include <windows.h>
#include <cfgmgr32.h>

#include "os/win32/unique_handle.h"

namespace gearbox {
namespace {

// {EE27098E-1B22-472A-89D8-5CCCE16B1356}: the framework device's interface
// class.
GUID FrameworkInterfaceClass() {
  return GUID{0xEE27098E, 0x1B22, 0x472A, {0x89, 0xD8, 0x5C, 0xCC, 0xE1, 0x6B, 0x13, 0x56}};
}

// Both list calls have to use the same filter, or the size would not match the list that is
// fetched.
constexpr ULONG kPresentDevicesOfEnumerator =
    CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT;
// The same number as CR_OUT_OF_MEMORY, so callers see one family of codes from DeviceIdList.
constexpr uint32_t kErrorOutOfMemory = 2;

}  // namespace

// Asks for the size and then for the list. A device that arrives in between can make the buffer
// too small; the second call's error is then returned and the caller's list is left unchanged.
uint32_t Win32ConfigurationManager::DeviceIdList(const char* enumerator, std::string& list) {
  ULONG characters = 0;
  CONFIGRET result =
      ::CM_Get_Device_ID_List_SizeA(&characters, enumerator, kPresentDevicesOfEnumerator);
  if (result != CR_SUCCESS) return result;
  const UniqueHeapBlock block(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, characters + 1));
  if (!block) return kErrorOutOfMemory;
  char* const buffer = static_cast<char*>(block.get());
  result = ::CM_Get_Device_ID_ListA(enumerator, buffer, characters, kPresentDevicesOfEnumerator);
  if (result != CR_SUCCESS) return result;
  // The count covers the zeros too, so the string holds several zero-terminated ids in a row, and
  // c_str() alone would show just the first.
  list.assign(buffer, characters);
  return CR_SUCCESS;
}

uint32_t Win32ConfigurationManager::InterfaceListSize(const char* deviceId, uint32_t& characters) {
  GUID interfaceClass = FrameworkInterfaceClass();
  ULONG size = 0;
  const CONFIGRET result = ::CM_Get_Device_Interface_List_SizeA(
      &size, &interfaceClass, const_cast<char*>(deviceId), CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
  // Written on failure as well, so the result has to be checked before the size is used.
  characters = size;
  return result;
}

uint32_t Win32ConfigurationManager::LocateDevNode(const char* deviceId, uint32_t& devNode) {
  DEVINST node = 0;
  const CONFIGRET result =
      ::CM_Locate_DevNodeA(&node, const_cast<char*>(deviceId), CM_LOCATE_DEVNODE_NORMAL);
  devNode = node;
  return result;
}

uint32_t Win32ConfigurationManager::ReadDeviceKeyString(uint32_t devNode, const char* valueName,
                                                        char* buffer, uint32_t& size) {
  HKEY opened = nullptr;
  const CONFIGRET result = ::CM_Open_DevNode_Key(devNode, KEY_READ, 0, RegDisposition_OpenExisting,
                                                 &opened, CM_REGISTRY_HARDWARE);
  // Takes the handle before the result is checked, so it is closed on every return path.
  const UniqueRegistryKey key(opened);
  if (result != CR_SUCCESS) return result;
  // Some configuration managers report success without a key: that is no key.
  if (!key) return CR_NO_SUCH_REGISTRY_KEY;
  // On entry size is the buffer's capacity in bytes; on success it becomes the bytes stored,
  // including the terminating zero.
  DWORD bytes = size;
  const LSTATUS status =
      ::RegGetValueA(key.get(), nullptr, valueName, RRF_RT_REG_SZ, nullptr, buffer, &bytes);
  size = bytes;
  // From here the result is a registry error and no longer a CONFIGRET. Zero means success in
  // both, but other numbers must not be read across.
  return static_cast<uint32_t>(status);
}

}  // namespace gearbox
