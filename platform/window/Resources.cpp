#include "platform/window/Resources.h"

namespace platform {
namespace {
// Constant-initialised, so registration from another translation unit's static object is
// safe whatever the order of static construction.
const ModuleResources* g_resources = nullptr;
}  // namespace

void RegisterModuleResources(const ModuleResources* resources) { g_resources = resources; }

const ModuleResources* GetModuleResources() { return g_resources; }

}  // namespace platform
