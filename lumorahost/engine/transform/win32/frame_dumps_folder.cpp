// The dump folder held open, and dumps made in it through its handle with the native
// file calls, which take a name relative to that handle where the Win32 calls take paths.
#include "engine/transform/win32/frame_dumps_folder.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace engine::win32 {

namespace {

using kernel::win32::UniqueFileHandle;

// The rename's information class, which winternl.h does not name.
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);

// The folder's name without its trailing backslash: with it, the name's attributes are
// those of a link's target.
std::string FolderName() { return std::string(kDumpFolder, sizeof kDumpFolder - 2); }

bool IsPlainFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A name in the system's code page as the native calls take it.
std::wstring WideName(const std::string& name) {
  const int chars = ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
  if (chars <= 0) return {};
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), chars);
  wide.resize(static_cast<size_t>(chars) - 1);
  return wide;
}

// A name that no other dump, of this process or of another, takes at the same time.
std::string NewFileName(const char* name) {
  static std::atomic<uint32_t> made{0};
  return std::string(name) + "." + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(made.fetch_add(1)) + ".new";
}

// Names `name` relative to the folder `folder` in `attributes`, which keep a pointer to
// `string`.
void RelativeName(HANDLE folder, const std::wstring& name, UNICODE_STRING& string,
                  OBJECT_ATTRIBUTES& attributes) {
  string.Buffer = const_cast<wchar_t*>(name.c_str());
  string.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  string.MaximumLength = string.Length;
  InitializeObjectAttributes(&attributes, &string, OBJ_CASE_INSENSITIVE, folder, nullptr);
}

DumpFailure Failed(DumpRefusal refusal, NTSTATUS status) {
  return {refusal, static_cast<uint32_t>(::RtlNtStatusToDosError(status))};
}

// Removes the dump's new file through its own handle when it cannot take the dump's name.
void Discard(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Renames `file` to `name` in `folder`, replacing what stands there.
NTSTATUS RenameInFolder(HANDLE file, HANDLE folder, const std::wstring& name) {
  const size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<uint64_t> storage((offsetof(FILE_RENAME_INFO, FileName) + nameBytes) / 8 + 1);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  name.copy(rename->FileName, name.size());
  IO_STATUS_BLOCK io{};
  return ::NtSetInformationFile(file, &io, rename, static_cast<ULONG>(storage.size() * 8),
                                kFileRenameInformation);
}

}  // namespace

DumpFolder::DumpFolder() {
  const std::string name = FolderName();
  // An existing folder is fine; whatever else stands there is found below.
  ::CreateDirectoryA(name.c_str(), nullptr);
  folder_.reset(::CreateFileA(
      name.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_ATTRIBUTE_TAG_INFO held{};
  if (!folder_ ||
      !::GetFileInformationByHandleEx(folder_.get(), FileAttributeTagInfo, &held, sizeof held)) {
    failure_ = DumpFailure{DumpRefusal::kFolderNotOpened, static_cast<uint32_t>(::GetLastError())};
  } else if (!IsPlainFolder(held.FileAttributes) ||
             !IsPlainFolder(::GetFileAttributesA(name.c_str()))) {
    failure_ = DumpFailure{DumpRefusal::kFolderNotPlain, 0};
  }
  if (failure_) folder_.reset();
}

std::optional<DumpFailure> DumpFolder::Replace(const char* name, const uint8_t* data,
                                               size_t bytes) const {
  if (failure_) return failure_;
  const std::wstring newName = WideName(NewFileName(name));
  UNICODE_STRING newString{};
  OBJECT_ATTRIBUTES newAttributes{};
  RelativeName(folder_.get(), newName, newString, newAttributes);
  IO_STATUS_BLOCK io{};
  UniqueFileHandle file;
  // FILE_CREATE makes a new file or nothing: it fails on whatever stands at the name.
  const NTSTATUS created =
      ::NtCreateFile(file.put(), GENERIC_WRITE | DELETE | SYNCHRONIZE, &newAttributes, &io, nullptr,
                     FILE_ATTRIBUTE_NORMAL, 0, FILE_CREATE,
                     FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(created)) return Failed(DumpRefusal::kFileNotWritten, created);

  // A dump is one frame, far below the 4 GiB that one write takes.
  const DWORD count = static_cast<DWORD>(bytes);
  DWORD done = 0;
  const BOOL wrote = ::WriteFile(file.get(), data, count, &done, nullptr);
  if (!wrote || done != count) {
    const DWORD error = wrote ? ERROR_WRITE_FAULT : ::GetLastError();
    Discard(file.get());
    return DumpFailure{DumpRefusal::kFileNotWritten, static_cast<uint32_t>(error)};
  }
  const NTSTATUS renamed = RenameInFolder(file.get(), folder_.get(), WideName(name));
  if (!NT_SUCCESS(renamed)) {
    Discard(file.get());
    return Failed(DumpRefusal::kNameNotReplaced, renamed);
  }
  return std::nullopt;
}

}  // namespace engine::win32
