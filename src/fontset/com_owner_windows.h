// The owner of one reference to a COM object, such as the DirectWrite factory, a font file or
// a face: it releases the reference when it goes.
#pragma once

#include <memory>

namespace vlet::fontset {

struct ComRelease {
  template <class Interface>
  void operator()(Interface* object) const {
    object->Release();
  }
};

// Takes over the reference it is given; a function that hands out a new reference through an
// out parameter fills a plain pointer first, which is then put into an owner at once.
template <class Interface>
using ComOwner = std::unique_ptr<Interface, ComRelease>;

}  // namespace vlet::fontset
