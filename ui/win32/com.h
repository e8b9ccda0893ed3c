#pragma once

#include <objbase.h>

#include <memory>

// COM as the windows use it: objects released by their owner, and an apartment for as long as
// a scope needs one.
namespace pcm::win32 {

template <typename T>
struct ComRelease {
  void operator()(T* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// COM on this thread, in a single-threaded apartment, while the scope lives; one already set up
// (by us or anyone) is used as it is.
class ComScope {
 public:
  ComScope()
      : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

}  // namespace pcm::win32
