// The ids of the module's resources.
#pragma once

namespace resources {

inline constexpr unsigned kIconApp = 103;
inline constexpr unsigned kStringTitle = 1;
inline constexpr unsigned kStringClassName = 2;

}  // namespace resources
