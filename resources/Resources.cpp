// The string table and the icon of the module, registered with the platform before the
// entry runs.
#include "resources/Resources.h"

#include "platform/base/Cp932.h"
#include "platform/window/Resources.h"
#include "resources/Icon.h"

namespace resources {
namespace {

const ResourceString kStrings[] = {
    {kStringTitle, u8"「Corvinwick-体験版-」"_sj},
    {kStringClassName, "MIRABE_CORVINWICK_XQ"},
};

ResourceIcon kIcons[1];
ModuleResources kModule{kStrings, sizeof kStrings / sizeof kStrings[0], kIcons, 1};

struct Registration {
  Registration() {
    kIcons[0] = ResourceIcon{kIconApp, kIconSize, kIconSize, AppIconPixels()};
    platform::RegisterModuleResources(&kModule);
  }
};
const Registration kRegistration;

}  // namespace
}  // namespace resources
