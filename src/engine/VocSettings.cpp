// voc.ini: the 289-byte settings record, kept as its raw bytes and written back whole.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <new>

#include "engine/VocEngine.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Records.h"

namespace VocEngine {

TVocSettings VocSettings;

namespace {

constexpr const char* FileName = "voc.ini";
constexpr std::size_t FileNameAt = 0, FileNameRoom = 255;
constexpr std::size_t Lang1At = 256, Lang2At = 272, LangRoom = 15;
constexpr std::size_t StartPageAt = 288;

}  // namespace

std::string TVocSettings::VocFileName() const {
    return Records::GetShortString(&Bytes[FileNameAt], FileNameRoom);
}
void TVocSettings::SetVocFileName(const std::string& name) {
    Records::SetShortString(&Bytes[FileNameAt], FileNameRoom, name);
}
std::string TVocSettings::Lang1Name() const {
    return Records::GetShortString(&Bytes[Lang1At], LangRoom);
}
void TVocSettings::SetLang1Name(const std::string& name) {
    Records::SetShortString(&Bytes[Lang1At], LangRoom, name);
}
std::string TVocSettings::Lang2Name() const {
    return Records::GetShortString(&Bytes[Lang2At], LangRoom);
}
void TVocSettings::SetLang2Name(const std::string& name) {
    Records::SetShortString(&Bytes[Lang2At], LangRoom, name);
}
std::uint8_t TVocSettings::StartPage() const { return Bytes[StartPageAt]; }
void TVocSettings::SetStartPage(std::uint8_t page) { Bytes[StartPageAt] = page; }

bool TVocSettings::Assign(std::string_view bytes) {
    const std::size_t taken = std::min(bytes.size(), Size);
    std::copy_n(bytes.begin(), taken, Bytes.begin());
    return taken == Size;
}

void LoadVocIni() {
    std::string bytes;
    bool read = false;
    try {
        read = Platform::ReadWholeFile(FileName, bytes);
    } catch (const std::bad_alloc&) {
        read = false;  // a "voc.ini" too big to read is no settings record either
    }
    // Bytes after the first record are ignored; a short file gives what it holds.
    const bool whole = VocSettings.Assign(bytes);
    if (read && whole) return;
    // A short record is written back whole below: the learner's file is kept first.
    if (!bytes.empty()) Platform::MarkUnreadable(FileName);
    Platform::ShowMessage("voc.ini not found, I make new...");
    SaveVocIni();
}

namespace {

// The vocabulary as voc.ini keeps it: relative to the working folder when it lies there, so
// that the folder moves and copies whole; the name in memory stays as chosen.
std::string StoredName(const std::string& name) {
    const QString chosen = CodePage::ToUnicode(name);
    if (!QDir::isAbsolutePath(chosen)) return name;
    const QString folder = QDir::current().canonicalPath();
    const QFileInfo file(chosen);
    const QString real = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || real.isEmpty() ||
        !(real == folder || real.startsWith(folder + QLatin1Char('/'))))
        return name;
    const QString relative =
        QDir(folder).relativeFilePath(real + QLatin1Char('/') + file.fileName());
    std::string stored = CodePage::FromUnicode(relative);
    // Only a name that reads back as the same file.
    return CodePage::ToUnicode(stored) == relative ? stored : name;
}

}  // namespace

void SaveVocIni() {
    TVocSettings stored = VocSettings;
    stored.SetVocFileName(StoredName(VocSettings.VocFileName()));
    const std::string_view bytes(reinterpret_cast<const char*>(stored.Bytes.data()),
                                 stored.Bytes.size());
    if (!Platform::ReplaceFile(FileName, bytes)) Platform::ShowMessage("Can't write on hdd...");
}

}  // namespace VocEngine
