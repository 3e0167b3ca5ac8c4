// The versions the save routine keeps in "backups", how long it keeps them, what it does when it
// cannot keep one, and restoring one: with a clock the test sets, so that days pass in a loop.
#include "platform/Backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <functional>
#include <set>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

namespace {

using Platform::BackupsOf;
using Platform::TBackup;

std::int64_t At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// Puts the clock back and the once-per-run notice in its place after each test.
class Backups : public ::testing::Test {
  protected:
    void SetUp() override { Platform::ForgetBackupNoticeForTests(); }
    void TearDown() override {
        Platform::SetNowForTests(std::nullopt);
        Platform::ForgetBackupNoticeForTests();
    }
    void SaveAt(const std::string& path, const std::string& bytes, std::int64_t when) {
        Platform::SetNowForTests(when);
        ASSERT_TRUE(Platform::ReplaceFile(path, bytes)) << path;
    }
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        for (const QString& name :
             QDir(QString::fromStdString(folder))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            names.insert(name.toStdString());
        return names;
    }
    TempDir dir;
};

std::string StatText(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

TEST_F(Backups, EverySaveKeepsTheVersionItReplacedNewestFirst) {
    // Names outside the code page, in a folder outside it, are kept as they are.
    const std::string folder = dir.PathOf("Учебник 学習/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    for (const std::string name : {"words.voc", "単語 📚.voc"}) {
        SCOPED_TRACE(name);
        const std::string file = folder + name;
        const std::int64_t start = At(2026, 12, 16, 10);
        SaveAt(file, "version 0", start);
        EXPECT_TRUE(BackupsOf(file).empty()) << "a new file replaces nothing";
        std::string previous = "version 0";
        // Three saves in one second, then one a minute later: "-2", "-3" keep them apart.
        const std::int64_t times[] = {start + 5, start + 5, start + 5, start + 65};
        for (int k = 1; k <= 4; ++k) {
            struct stat old {};
            ASSERT_EQ(::stat(file.c_str(), &old), 0);
            SaveAt(file, "version " + std::to_string(k), times[k - 1]);
            const std::vector<TBackup> backups = BackupsOf(file);
            ASSERT_EQ(backups.size(), static_cast<std::size_t>(k));
            EXPECT_EQ(TempDir::Read(backups[0].Path), previous) << "the newest is the last one";
            EXPECT_EQ(backups[0].KeptAt, times[k - 1]);
            EXPECT_EQ(backups[0].Size, static_cast<std::int64_t>(previous.size()));
            struct stat kept {};
            ASSERT_EQ(::lstat(backups[0].Path.c_str(), &kept), 0);
            EXPECT_EQ(StatText(kept), StatText(old)) << "the old file itself, at no cost";
            previous = "version " + std::to_string(k);
        }
        const std::vector<TBackup> backups = BackupsOf(file);
        std::vector<std::string> names;
        for (const TBackup& b : backups)
            names.push_back(QFileInfo(QString::fromStdString(b.Path)).fileName().toStdString());
        EXPECT_EQ(names, (std::vector<std::string>{
                             name + ".20261216-100105", name + ".20261216-100005-3",
                             name + ".20261216-100005-2", name + ".20261216-100005"}));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(TempDir::Read(backups[static_cast<std::size_t>(3 - k)].Path),
                      "version " + std::to_string(k));
    }
    struct stat st {};
    ASSERT_EQ(::stat(Platform::BackupFolderOf(folder + "words.voc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the learner's alone";
    EXPECT_EQ(Platform::BackupFolderOf(folder + "words.voc"), folder + "backups");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"backups", "words.voc", "単語 📚.voc"}))
        << "nothing else beside the files";

    // A file the learner saves somewhere of their own choice keeps no versions.
    const std::string chosen = dir.PathOf("notes-for-print.txt");
    TempDir::Write(chosen, "old");
    ASSERT_TRUE(Platform::ReplaceFile(chosen, "new", nullptr, Platform::TOldVersion::NoBackup));
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("backups")));
}

// The settings are written at every end of the program, mostly unchanged: a version that is
// already the newest kept is not kept again, so the ones that differ stay.
TEST_F(Backups, ASmallFileSavedUnchangedIsNotKeptAgain) {
    const std::string file = dir.PathOf("voc.ini");
    const std::int64_t start = At(2026, 12, 16, 10);
    SaveAt(file, "first", start);
    SaveAt(file, "second", start + 1);
    for (int run = 0; run < 25; ++run) SaveAt(file, "second", start + 2 + run);
    std::vector<TBackup> backups = BackupsOf(file);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(TempDir::Read(backups[0].Path), "second");
    EXPECT_EQ(TempDir::Read(backups[1].Path), "first") << "not pushed out by unchanged saves";
    SaveAt(file, "third", start + 100);
    backups = BackupsOf(file);
    ASSERT_EQ(backups.size(), 2u) << "the newest kept already holds \"second\"";
    EXPECT_EQ(TempDir::Read(file), "third");
}

TEST_F(Backups, TwentyVersionsAndTheNewestOfEachOfThirtyDaysAreKept) {
    const std::string file = dir.PathOf("words.voc");
    const std::string backups = dir.PathOf("backups/");
    TempDir::Write(file, "first");
    // What the retention must never touch: other files, backups of other files, names that
    // only look like versions.
    const std::vector<std::string> foreign = {"words.voc.bak",
                                              "words.voc.x.20261201-120000",
                                              "words.vo.20261201-120000",
                                              "words.voc.20261301-120000",
                                              "words.voc.20261201-120000-1",
                                              "words.voc.20261201-120000-02",
                                              "words.voc.20261201-1200",
                                              "words.voc.20261201-120000.tmp"};
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backups)));
    for (const std::string& name : foreign) TempDir::Write(backups + name, "not ours");
    const std::string other = dir.PathOf("words.voc.x");
    TempDir::Write(other, "other");
    for (int day = 0; day < 2; ++day)
        SaveAt(other, "other " + std::to_string(day), At(2026, 10, 1 + day, 9));

    // Forty days of saves before today, three on each of the last five days, then 21 today.
    const QDate today(2026, 12, 16);
    std::vector<std::int64_t> saves;
    for (int back = 40; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        for (int n = 0; n < (back <= 5 ? 3 : 1); ++n)
            saves.push_back(At(day.year(), day.month(), day.day(), 8 + n));
    }
    for (int n = 0; n < 21; ++n) saves.push_back(At(2026, 12, 16, 9, n));
    for (std::size_t i = 0; i < saves.size(); ++i)
        SaveAt(file, "save " + std::to_string(i), saves[i]);

    // Kept: the 20 newest (all of today), and the newest of each of the 29 days before it.
    std::set<std::string> expected(foreign.begin(), foreign.end());
    // "words.voc.x.20261201-120000", foreign to words.voc, is a version of words.voc.x newer
    // than its saves in October: they are named after it, in their order.
    expected.insert({"words.voc.x.20261201-120000-2", "words.voc.x.20261201-120000-3"});
    for (int n = 1; n < 21; ++n)
        expected.insert("words.voc.20261216-09" +
                        QString::number(n).rightJustified(2, '0').toStdString() + "00");
    for (int back = 1; back <= 29; ++back) {
        const QDate day = today.addDays(-back);
        expected.insert("words.voc." + day.toString("yyyyMMdd").toStdString() +
                        (back <= 5 ? "-100000" : "-080000"));
    }
    EXPECT_EQ(Names(backups), expected);
    // Each kept version holds what the file held when that save replaced it.
    for (const TBackup& b : BackupsOf(file)) {
        const auto at = std::find(saves.begin(), saves.end(), b.KeptAt);
        ASSERT_NE(at, saves.end());
        const std::size_t index = static_cast<std::size_t>(at - saves.begin());
        EXPECT_EQ(TempDir::Read(b.Path),
                  index == 0 ? "first" : "save " + std::to_string(index - 1));
    }
    EXPECT_EQ(BackupsOf(file).size(), 49u);
    EXPECT_EQ(BackupsOf(other).size(), 3u) << "another file's versions are its own";
}

// Versions named in the future (a clock that was ahead, another time zone) never make the
// retention remove the new ones: the names follow the order of the saves.
TEST_F(Backups, VersionsNamedInTheFutureDoNotPushNewOnesOut) {
    const std::string file = dir.PathOf("words.voc");
    const std::string backups = dir.PathOf("backups/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backups)));
    for (int n = 0; n < 25; ++n)
        TempDir::Write(backups + "words.voc.20300101-1200" +
                           QString::number(n).rightJustified(2, '0').toStdString(),
                       "ahead " + std::to_string(n));
    TempDir::Write(file, "save 0");
    for (int n = 1; n <= 5; ++n) SaveAt(file, "save " + std::to_string(n), At(2026, 12, 16, 9, n));
    const std::vector<TBackup> kept = BackupsOf(file);
    ASSERT_EQ(kept.size(), 20u);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(TempDir::Read(kept[n].Path), "save " + std::to_string(4 - n));
    EXPECT_EQ(TempDir::Read(kept[5].Path), "ahead 24");
}

// A big version that is no longer kept leaves the listing with the save that drops it, and the
// disk soon after (its removal, which takes the system a while, is not waited for).
TEST_F(Backups, ABigVersionNotKeptLeavesTheListingAtOnceAndTheDiskSoonAfter) {
    const std::string file = dir.PathOf("words.voc");
    const std::string backups = dir.PathOf("backups/");
    TempDir::Write(file, "now");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backups)));
    QFile big(QString::fromStdString(backups + "words.voc.20261101-090000"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(std::int64_t{5} << 20));
    big.close();
    // Twenty newer versions of today: the next save keeps the twenty newest.
    std::set<std::string> expected;
    for (int n = 0; n < 20; ++n) {
        const std::string name = "words.voc.20261216-08" +
                                 QString::number(n).rightJustified(2, '0').toStdString() + "00";
        TempDir::Write(backups + name, "earlier");
        if (n > 0) expected.insert(name);
    }
    expected.insert("words.voc.20261216-090000");
    SaveAt(file, "next", At(2026, 12, 16, 9));
    EXPECT_EQ(BackupsOf(file).size(), 20u);
    EXPECT_EQ(TempDir::Read(backups + "words.voc.20261216-090000"), "now");
    EXPECT_FALSE(TempDir::Exists(backups + "words.voc.20261101-090000"));
    const auto leftovers = [&] {
        std::size_t n = 0;
        for (const std::string& name : Names(backups))
            n += name.find(".tolvane-save-") != std::string::npos ? 1 : 0;
        return n;
    };
    for (int tries = 0; tries < 500 && leftovers() > 0; ++tries) ::usleep(10000);
    EXPECT_EQ(leftovers(), 0u);
    EXPECT_EQ(Names(backups), expected);
}

TEST_F(Backups, ABackupThatCannotBeKeptDoesNotStopTheSaveAndIsToldOncePerRun) {
    ScriptedUser user;
    const std::string file = dir.PathOf("voc.ini");
    const std::string notice =
        "Tolvane could not keep a backup of \"" + file + "\" (%); the file itself is saved.";
    const auto noticeWith = [&](const std::string& reason) {
        std::string text = notice;
        return text.replace(text.find('%'), 1, reason);
    };
    const std::string elsewhere = dir.PathOf("elsewhere");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere)));
    struct Case {
        const char* label;
        std::function<void()> setUp;
        std::string reason;
        bool asRoot;  // whether root, who may write anywhere, meets the fault too
    };
    const std::string backups = dir.PathOf("backups");
    const Case cases[] = {
        {"a file in the folder's place", [&] { TempDir::Write(backups, "mine"); },
         "Not a directory", true},
        {"a link to another folder",
         [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), backups.c_str()), 0); },
         "\"backups\" is a link, which Tolvane does not follow", true},
        {"a folder that cannot be written",
         [&] {
             ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backups)));
             ASSERT_EQ(::chmod(backups.c_str(), 0500), 0);
         },
         "Permission denied", false},
    };
    int saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (geteuid() == 0 && !c.asRoot) continue;
        TempDir::Write(file, "old");
        c.setUp();
        Platform::ForgetBackupNoticeForTests();  // a new run
        user.ExpectInformation(noticeWith(c.reason));
        for (int n = 0; n < 3; ++n) {
            SaveAt(file, "new " + std::to_string(n), At(2026, 12, 16, 10, 0, ++saves));
            EXPECT_EQ(TempDir::Read(file), "new " + std::to_string(n));
            EXPECT_TRUE(user.Done()) << "told after the first save, and only then";
        }
        EXPECT_TRUE(Names(elsewhere).empty()) << "nothing was written through the link";
        ::chmod(backups.c_str(), 0700);
        QFile::remove(QString::fromStdString(backups));
        QDir(QString::fromStdString(backups)).removeRecursively();
    }
    // A save that fails takes back the backup made for it, and tells nothing of backups.
    TempDir::Write(file, "old");
    std::string error;
    EXPECT_FALSE(Platform::ReplaceFileWith(
        file, [](const Platform::WritePieceFn& write) { return write("half") && false; }, &error));
    EXPECT_EQ(TempDir::Read(file), "old");
    EXPECT_TRUE(BackupsOf(file).empty());
    EXPECT_TRUE(user.Done());
}

TEST_F(Backups, ALinkedFileKeepsItsVersionsBesideItsTarget) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.PathOf("elsewhere"))));
    const std::string target = dir.PathOf("elsewhere/words.voc");
    const std::string link = dir.PathOf("my words.voc");
    TempDir::Write(target, "old");
    ASSERT_EQ(::symlink("elsewhere/words.voc", link.c_str()), 0);
    SaveAt(link, "new", At(2026, 12, 16, 10));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_EQ(Platform::BackupFolderOf(link), dir.PathOf("elsewhere/backups"));
    ASSERT_EQ(BackupsOf(link).size(), 1u);
    EXPECT_EQ(BackupsOf(link)[0].Path, dir.PathOf("elsewhere/backups/words.voc.20261216-100000"));
    EXPECT_EQ(TempDir::Read(BackupsOf(link)[0].Path), "old");
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("backups")));
}

TEST_F(Backups, ARestoredFileEqualsTheChosenBackupAndTheReplacedVersionIsKept) {
    const std::string file = dir.PathOf("dovaziva.dat");
    // Bytes of every value, and a file of several pieces of the reader.
    std::string big;
    for (int i = 0; i < 3 * 1048576 + 17; ++i) big.push_back(static_cast<char>(i * 7 % 256));
    const std::string versions[] = {big, std::string("\0\r\n\x1A\xFF", 5), "", "current"};
    TempDir::Write(file, versions[0]);
    for (int k = 1; k < 4; ++k) SaveAt(file, versions[k], At(2026, 12, 16, 10, k));
    std::vector<TBackup> backups = BackupsOf(file);
    ASSERT_EQ(backups.size(), 3u);

    for (const int chosen : {2, 1, 0}) {  // the oldest last: the big one
        SCOPED_TRACE(chosen);
        backups = BackupsOf(file);
        const std::string before = TempDir::Read(file);
        const std::string choice = TempDir::Read(backups[static_cast<std::size_t>(chosen)].Path);
        Platform::SetNowForTests(At(2026, 12, 17, 10, 3 - chosen));
        std::string error;
        ASSERT_TRUE(
            Platform::RestoreBackup(file, backups[static_cast<std::size_t>(chosen)].Path, &error))
            << error;
        EXPECT_EQ(TempDir::Read(file), choice);
        EXPECT_EQ(TempDir::Read(BackupsOf(file)[0].Path), before) << "the replaced one is kept";
        EXPECT_EQ(BackupsOf(file).size(), backups.size() + 1);
    }
    EXPECT_EQ(TempDir::Read(file), big);

    // What is not one of the file's kept versions is refused, and the file stays as it is.
    const std::string stamp = ".20261216-100000";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.PathOf("other/backups"))));
    TempDir::Write(dir.PathOf("other/backups/dovaziva.dat" + stamp), "another folder's");
    TempDir::Write(dir.PathOf("dovaziva.dat" + stamp), "beside, not in backups");
    TempDir::Write(dir.PathOf("backups/words.voc" + stamp), "another file's");
    ASSERT_EQ(
        ::symlink("/etc/hostname", dir.PathOf("backups/dovaziva.dat.20261216-110000").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.PathOf("backups/dovaziva.dat.20261216-120000").c_str(), 0600), 0);
    for (const std::string& refused :
         {dir.PathOf("other/backups/dovaziva.dat" + stamp), dir.PathOf("dovaziva.dat" + stamp),
          dir.PathOf("backups/words.voc" + stamp),
          dir.PathOf("backups/dovaziva.dat.20261216-110000"),
          dir.PathOf("backups/dovaziva.dat.20261216-120000"),
          dir.PathOf("backups/dovaziva.dat.20261216-130000"), file, std::string()}) {
        SCOPED_TRACE(refused);
        std::string error;
        EXPECT_FALSE(Platform::RestoreBackup(file, refused, &error));
        EXPECT_NE(error.find("is not a kept version of"), std::string::npos) << error;
        EXPECT_EQ(TempDir::Read(file), big);
    }
    // A version named through another path to the same folder is one of them.
    std::string current;
    for (const TBackup& b : BackupsOf(file))
        if (TempDir::Read(b.Path) == "current") current = b.Path;
    const std::string roundabout =
        dir.PathOf("other/../backups/") +
        QFileInfo(QString::fromStdString(current)).fileName().toStdString();
    std::string error;
    EXPECT_TRUE(Platform::RestoreBackup(file, roundabout, &error)) << error;
    EXPECT_EQ(TempDir::Read(file), "current");
}

}  // namespace
