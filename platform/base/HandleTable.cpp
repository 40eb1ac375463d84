/*
 * Keeps the addresses of live kernel objects in one set behind a lock. AddHandle enters an object,
 * which the table then owns until CloseKernelHandle removes and deletes it.
 */
#include "platform/base/HandleTable.h"

#include <mutex>
#include <unordered_set>

namespace platform {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_set<KernelObject*> live;
};

Table& GetTable() {
  static Table* table = new Table;  // outlives every static object that closes a handle
  return *table;
}

}  // namespace

HANDLE AddHandle(KernelObject* object) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.live.insert(object);
  return object;
}

KernelObject* LookupHandle(HANDLE handle) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> guard(t.lock);
  // The value is only compared, not dereferenced, so a stale handle can be looked up.
  auto it = t.live.find(static_cast<KernelObject*>(handle));
  return it == t.live.end() ? nullptr : *it;
}

bool CloseKernelHandle(HANDLE handle) {
  KernelObject* object = nullptr;
  {
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.live.find(static_cast<KernelObject*>(handle));
    if (it == t.live.end()) return false;
    object = *it;
    // Removed while the lock is held, so of two threads closing the same handle only one gets to
    // delete.
    t.live.erase(it);
  }
  // Outside the lock, so a destructor may use the table itself without a deadlock.
  delete object;
  return true;
}

}  // namespace platform
