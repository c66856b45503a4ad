#pragma once
// Small owners for Win32 handles: each closes its handle when it goes out of scope, so no
// raw handle outlives the scope that opened it.

#include <windows.h>

#include <objbase.h>
#include <ole2.h>
#include <winspool.h>

#include <utility>

namespace platform {

template <typename Handle, typename Traits>
class UniqueOwner {
 public:
  UniqueOwner() = default;
  explicit UniqueOwner(Handle handle) : handle_(handle) {}
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  UniqueOwner(UniqueOwner&& other) noexcept : handle_(other.release()) {}
  UniqueOwner& operator=(UniqueOwner&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueOwner() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return Traits::IsValid(handle_); }
  // For APIs that fill in a handle: closes the current one first.
  Handle* put() {
    reset();
    return &handle_;
  }
  Handle release() { return std::exchange(handle_, Traits::Invalid()); }
  // Closing keeps the thread's last error: an owner going out of scope on a failure path
  // must not change the code its caller is about to report.
  void reset(Handle handle = Traits::Invalid()) {
    if (Traits::IsValid(handle_)) {
      const DWORD error = ::GetLastError();
      Traits::Close(handle_);
      ::SetLastError(error);
    }
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct FileHandleTraits {  // CreateFile: INVALID_HANDLE_VALUE means none
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct KernelHandleTraits {  // process, thread, event: null means none
  static HANDLE Invalid() { return nullptr; }
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::FindClose(h); }
};
struct RegistryKeyTraits {  // the predefined hives are never closed
  static HKEY Invalid() { return nullptr; }
  static bool IsValid(HKEY k) {
    return k != nullptr && !(reinterpret_cast<ULONG_PTR>(k) >= 0x80000000u &&
                             reinterpret_cast<ULONG_PTR>(k) <= 0x80000006u);
  }
  static void Close(HKEY k) { ::RegCloseKey(k); }
};
struct LibraryTraits {
  static HMODULE Invalid() { return nullptr; }
  static bool IsValid(HMODULE m) { return m != nullptr; }
  static void Close(HMODULE m) { ::FreeLibrary(m); }
};
struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static bool IsValid(HWND w) { return w != nullptr; }
  static void Close(HWND w) { ::DestroyWindow(w); }
};
struct GdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static bool IsValid(HGDIOBJ o) { return o != nullptr; }
  static void Close(HGDIOBJ o) { ::DeleteObject(o); }
};
struct GlobalMemoryTraits {
  static HGLOBAL Invalid() { return nullptr; }
  static bool IsValid(HGLOBAL g) { return g != nullptr; }
  static void Close(HGLOBAL g) { ::GlobalFree(g); }
};

struct PrinterTraits {  // a printer opened by OpenPrinterA
  static HANDLE Invalid() { return nullptr; }
  static bool IsValid(HANDLE h) { return h != nullptr; }
  static void Close(HANDLE h) { ::ClosePrinter(h); }
};

struct SidTraits {  // a SID made by AllocateAndInitializeSid
  static PSID Invalid() { return nullptr; }
  static bool IsValid(PSID sid) { return sid != nullptr; }
  static void Close(PSID sid) { ::FreeSid(sid); }
};

using UniqueFile = UniqueOwner<HANDLE, FileHandleTraits>;
using UniqueKernelHandle = UniqueOwner<HANDLE, KernelHandleTraits>;
using UniqueFind = UniqueOwner<HANDLE, FindHandleTraits>;
using UniqueRegKey = UniqueOwner<HKEY, RegistryKeyTraits>;
using UniqueLibrary = UniqueOwner<HMODULE, LibraryTraits>;
using UniqueWindow = UniqueOwner<HWND, WindowTraits>;
using UniqueGdiObject = UniqueOwner<HGDIOBJ, GdiObjectTraits>;
using UniqueGlobal = UniqueOwner<HGLOBAL, GlobalMemoryTraits>;
using UniqueSid = UniqueOwner<PSID, SidTraits>;
using UniquePrinter = UniqueOwner<HANDLE, PrinterTraits>;

// A COM interface pointer, released when it goes out of scope.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  void** put_void() {
    reset();
    return reinterpret_cast<void**>(&pointer_);
  }
  void reset() {
    if (pointer_) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  Interface* pointer_ = nullptr;
};

// COM or OLE initialised for the scope. Every successful initialisation, S_FALSE (already
// initialised on this thread) included, is paired with its uninitialisation.
template <HRESULT(WINAPI* Initialize)(LPVOID), void(WINAPI* Uninitialize)()>
class ScopedInitialization {
 public:
  ScopedInitialization() : result_(Initialize(nullptr)) {}
  ScopedInitialization(const ScopedInitialization&) = delete;
  ScopedInitialization& operator=(const ScopedInitialization&) = delete;
  ~ScopedInitialization() {
    if (SUCCEEDED(result_)) Uninitialize();
  }
  bool ok() const { return SUCCEEDED(result_); }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

using ScopedComInit = ScopedInitialization<::CoInitialize, ::CoUninitialize>;
using ScopedOleInit = ScopedInitialization<::OleInitialize, ::OleUninitialize>;

}  // namespace platform
