/*
 * Gives a test a directory of its own by making it the working directory of the process, and goes
 * back to the earlier one on destruction. The file helpers take paths as they are, so a relative
 * name lands in that directory while the object lives. Problems are reported through gtest; a
 * failed read also returns an empty string.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>

TempDir::TempDir() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
    EXPECT_TRUE(dir_.isValid());
    EXPECT_TRUE(QDir::setCurrent(dir_.path()));
}

TempDir::~TempDir() {
    // This body runs before dir_ is destroyed, so the process has already left the directory when
    // QTemporaryDir removes it.
    if (!previous_.empty()) QDir::setCurrent(QString::fromStdString(previous_));
}

std::string TempDir::Path() const { return dir_.path().toStdString() + "/"; }

void TempDir::Write(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    // ASSERT_TRUE returns from this function only, so the calling test runs on after a failed
    // write.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::string TempDir::Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    const QByteArray data = f.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

bool TempDir::Exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

std::string TempDir::KeptAside(const std::string& path, const char* tag) {
    const QFileInfo file(QString::fromStdString(path));
    const QStringList copies = file.absoluteDir().entryList(
        {file.fileName() + QLatin1Char('.') + QLatin1String(tag) + QStringLiteral("-*")},
        QDir::Files);
    EXPECT_EQ(copies.size(), 1) << "copies kept aside of " << path << ": "
                                << copies.join(' ').toStdString();
    if (copies.size() != 1) return {};
    return Read(file.absoluteDir().filePath(copies.front()).toStdString());
}

std::string Hex(const std::string& text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            // Two digits make one byte: "6F" gives 6 * 16 + 15 = 111. A digit without a partner at
            // the end is dropped.
            bytes.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}
