// Inside the platform: the reference count of the layer's interface objects. The object is
// made with one reference (its creator's); Release deletes it when the last one goes.
// The count is not atomic: every interface object of the layer lives on one thread.
#pragma once

#include "platform/base/Com.h"

namespace platform::internal {

// Interfaces: one or more interfaces, each with a virtual Release and a virtual destructor.
template <typename... Interfaces>
class RefCounted : public Interfaces... {
 public:
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  void AddRef() { ++m_references; }

 protected:
  RefCounted() = default;
  ~RefCounted() override = default;

 private:
  ULONG m_references = 1;
};

}  // namespace platform::internal
