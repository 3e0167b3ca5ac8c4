#pragma once
#include <optional>
#include <string>

namespace Platform {

// The full path of the running executable, in the program's code page.
std::string ExecutablePath();
void SetExecutablePathForTests(std::optional<std::string> path);

}  // namespace Platform
