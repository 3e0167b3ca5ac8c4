#include "platform/ProgramPath.h"

#include <QFile>
#include <QFileInfo>

#include "platform/CodePage.h"

namespace Platform {
namespace {
std::optional<std::string> pathOverride;
}

std::string ExecutablePath() {
    if (pathOverride) return *pathOverride;
    return CodePage::FromUnicode(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

void SetExecutablePathForTests(std::optional<std::string> path) { pathOverride = std::move(path); }

}  // namespace Platform
