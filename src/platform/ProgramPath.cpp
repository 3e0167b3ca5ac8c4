#include "platform/ProgramPath.h"

#include <QFile>
#include <QFileInfo>

namespace Platform {
namespace {
std::optional<std::string> pathOverride;
}

std::string ExecutablePath() {
    if (pathOverride) return *pathOverride;
    return QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .toStdString();
}

void SetExecutablePathForTests(std::optional<std::string> path) { pathOverride = std::move(path); }

}  // namespace Platform
