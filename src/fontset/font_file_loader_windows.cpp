// The loader and its streams. DirectWrite calls them, so none of their methods may throw; each
// keeps its own count of references and deletes itself when the last goes.
#include "fontset/font_file_loader_windows.h"

#include <atomic>
#include <new>

namespace vlet::fontset {
namespace {

// The reference counting and interface lookup both objects share; Interface is the one
// DirectWrite interface the object implements.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
    if (object == nullptr) return E_POINTER;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(Interface)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }

  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

class FontBytesStream final : public ComObject<IDWriteFontFileStream> {
 public:
  explicit FontBytesStream(Bytes font) : font_(font) {}

  // The bytes are in memory for as long as the stream lives, so a fragment is a pointer into
  // them, with nothing to release. Offsets and sizes come from the font's own tables, so they
  // are checked against the bytes, without overflow.
  HRESULT STDMETHODCALLTYPE ReadFileFragment(const void** start, UINT64 offset, UINT64 size,
                                             void** context) noexcept override {
    *start = nullptr;
    *context = nullptr;
    if (offset > font_.size() || size > font_.size() - offset) {
      return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    }
    *start = font_.data() + offset;
    return S_OK;
  }

  void STDMETHODCALLTYPE ReleaseFileFragment(void*) noexcept override {}

  HRESULT STDMETHODCALLTYPE GetFileSize(UINT64* size) noexcept override {
    *size = font_.size();
    return S_OK;
  }

  // Bytes in memory have no time of writing.
  HRESULT STDMETHODCALLTYPE GetLastWriteTime(UINT64* time) noexcept override {
    *time = 0;
    return E_NOTIMPL;
  }

 private:
  Bytes font_;
};

class FontBytesLoader final : public ComObject<IDWriteFontFileLoader> {
 public:
  explicit FontBytesLoader(Bytes font) : font_(font) {}

  HRESULT STDMETHODCALLTYPE CreateStreamFromKey(const void*, UINT32,
                                                IDWriteFontFileStream** stream) noexcept override {
    if (stream == nullptr) return E_POINTER;
    *stream = new (std::nothrow) FontBytesStream(font_);
    return *stream == nullptr ? E_OUTOFMEMORY : S_OK;
  }

 private:
  Bytes font_;
};

}  // namespace

ComOwner<IDWriteFontFileLoader> newFontBytesLoader(Bytes font) {
  return ComOwner<IDWriteFontFileLoader>(new FontBytesLoader(font));
}

}  // namespace vlet::fontset
