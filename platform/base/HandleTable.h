// Kernel objects behind HANDLE values (files, named mutexes). A handle is the object's
// address; the table knows which addresses are live, so CloseHandle of a stale or foreign
// value fails instead of freeing something.
#pragma once

#include "platform/base/Types.h"

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

HANDLE AddHandle(KernelObject* object);
// The live object behind a handle, or null.
KernelObject* LookupHandle(HANDLE handle);
// Takes the object out of the table and deletes it; false for an unknown handle.
bool CloseKernelHandle(HANDLE handle);

template <typename T>
T* LookupHandleAs(HANDLE handle) {
  return dynamic_cast<T*>(LookupHandle(handle));
}

}  // namespace platform
