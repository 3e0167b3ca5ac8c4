#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/CodePage.h"

namespace Platform {
namespace {

void SetError(std::string* error, const QString& text) {
    if (error) *error = CodePage::FromUnicode(text);
}

bool WritePiece(QSaveFile& file, std::string_view bytes) {
    const char* data = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 n = file.write(data, left);
        if (n <= 0) return false;
        data += n;
        left -= n;
    }
    return true;
}

bool SyncDirectoryOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error) {
    const QString name = CodePage::ToUnicode(path);
    QFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()),
                                 file.errorString()));
        return false;
    }
    std::string data;
    const qint64 size = file.size();
    if (size > 0) data.reserve(static_cast<size_t>(size));
    char chunk[65536];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) {
            SetError(error, QStringLiteral("Cannot read file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()),
                                     file.errorString()));
            return false;
        }
        if (n == 0) break;
        data.append(chunk, static_cast<size_t>(n));
    }
    bytes.swap(data);
    return true;
}

bool ReadFileInPieces(const std::string& path, std::size_t pieceSize, const TakePieceFn& take,
                      std::string* error) {
    const QString name = CodePage::ToUnicode(path);
    QFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        SetError(error, QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()),
                                 file.errorString()));
        return false;
    }
    // A small file gets a buffer of its size, not of a whole piece.
    const qint64 size = file.size();
    const std::size_t room = std::max<std::size_t>(
        1, size > 0 ? std::min(pieceSize, static_cast<std::size_t>(size) + 1) : std::min<std::size_t>(pieceSize, 65536));
    std::string piece(room, '\0');
    for (;;) {
        const qint64 n = file.read(piece.data(), static_cast<qint64>(piece.size()));
        if (n < 0) {
            SetError(error, QStringLiteral("Cannot read file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()),
                                     file.errorString()));
            return false;
        }
        if (n == 0) return true;
        take(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
    return ReplaceFileWith(path, [bytes](const WritePieceFn& write) { return write(bytes); }, error);
}

// Qt's commit() alone can report success for a cut file (a failed last flush) and ignores
// sync errors, so each step is checked here and any failure cancels the save.
bool ReplaceFileWith(const std::string& path, const std::function<bool(const WritePieceFn&)>& produce,
                     std::string* error) {
    const QString name = CodePage::ToUnicode(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
    QSaveFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
        return false;
    }
    const WritePieceFn write = [&file](std::string_view piece) { return WritePiece(file, piece); };
    if (!produce(write) || !file.flush() || file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (::fdatasync(file.handle()) != 0) {
        SetError(error, QStringLiteral("Cannot write file \"%1\". %2")
                            .arg(shown, QString::fromLocal8Bit(strerror(errno))));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        SetError(error, QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
        return false;
    }
    // The rename is done; a failed directory sync is not a failed save, since the new
    // contents are complete either way.
    SyncDirectoryOf(name);
    return true;
}

bool FileExists(const std::string& path) {
    return QFileInfo(CodePage::ToUnicode(path)).isFile();
}

}  // namespace Platform
