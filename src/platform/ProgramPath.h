#pragma once
#include <optional>
#include <string>

namespace Platform {

// The full path of the running executable, as a native file name (see Files.h).
std::string ExecutablePath();
void SetExecutablePathForTests(std::optional<std::string> path);

}  // namespace Platform
