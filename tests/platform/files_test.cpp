// The one save routine and the readers, on what the file system can put in their way: modes,
// groups, links, pipes and devices, leftovers of killed saves, and learners' files that could
// not be read.
#include "platform/Files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "support/ScriptedUser.h"
#include "support/TempDir.h"

namespace {

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// A group of the system other than the process's own, to give a file; nothing when there is
// none the process may give (only root, or a member of several groups, may).
std::optional<gid_t> AnotherGroup() {
    gid_t groups[64];
    const int n = getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != getgid()) return groups[i];
    if (geteuid() == 0) {
        for (const char* name : {"nogroup", "users", "daemon"})
            if (const group* g = getgrnam(name)) return g->gr_gid;
    }
    return std::nullopt;
}

TEST(SaveRoutine, KeepsModeAndGroupFollowsLinksAndReplacesOnlyRegularFiles) {
    TempDir dir;
    const std::string file = dir.PathOf("words.voc");
    TempDir::Write(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const std::optional<gid_t> group = AnotherGroup();
    if (group) {
        ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), *group), 0);
    }
    ASSERT_EQ(link(file.c_str(), dir.PathOf("hard link").c_str()), 0);
    ASSERT_EQ(symlink("words.voc", dir.PathOf("soft link").c_str()), 0);

    ASSERT_TRUE(Platform::ReplaceFile(file, "new"));
    EXPECT_EQ(TempDir::Read(file), "new");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);
    if (group) {
        EXPECT_EQ(StatOf(file).st_gid, *group) << "the group is kept";
    }
    // Every atomic save makes a new file: a hard link keeps the old version.
    EXPECT_EQ(TempDir::Read(dir.PathOf("hard link")), "old");

    // A save through a symbolic link replaces its target and keeps the link.
    ASSERT_TRUE(Platform::ReplaceFile(dir.PathOf("soft link"), "newer"));
    EXPECT_EQ(TempDir::Read(file), "newer");
    struct stat st {};
    ASSERT_EQ(lstat(dir.PathOf("soft link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A pipe (or a device) behind a name is never replaced, and never waited on.
    ASSERT_EQ(mkfifo(dir.PathOf("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("pipe", dir.PathOf("link to pipe").c_str()), 0);
    std::string error;
    EXPECT_FALSE(Platform::ReplaceFile(dir.PathOf("link to pipe"), "x", &error));
    ASSERT_EQ(stat(dir.PathOf("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::string bytes = "untouched";
    EXPECT_FALSE(Platform::ReadWholeFile(dir.PathOf("pipe"), bytes, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(bytes, "untouched");
    EXPECT_FALSE(Platform::ReadWholeFile("/dev/zero", bytes));
    EXPECT_FALSE(Platform::RegularFileSize(dir.PathOf("pipe")));
    EXPECT_EQ(Platform::RegularFileSize(file), 5);

    EXPECT_EQ(QDir(QString::fromStdString(dir.Path()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              6)
        << "no temporary file is left, only the backups folder is new";
}

// A small file's bound holds for what is read: a file that says it is small and reads longer
// (one being written meanwhile, or one of /proc, whose size is 0) is refused, not read on.
TEST(SmallFile, IsReadWithinItsBoundWhateverItsSizeSaid) {
    TempDir dir;
    TempDir::Write(dir.PathOf("small"), "12345");
    EXPECT_EQ(Platform::ReadSmallFile(dir.PathOf("small"), 5), "12345");
    EXPECT_FALSE(Platform::ReadSmallFile(dir.PathOf("small"), 4));
    ASSERT_EQ(Platform::RegularFileSize("/proc/self/status"), 0);
    EXPECT_FALSE(Platform::ReadSmallFile("/proc/self/status", 64));
    EXPECT_TRUE(Platform::ReadSmallFile("/proc/self/status", 1 << 20));
}

TEST(SaveRoutine, NamesOutsideTheCodePageReachTheFileSystemAsTheyAre) {
    TempDir dir;
    const std::string folder = dir.PathOf("Учебник 学習/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    for (const char* name : {"заметки.txt", "пожалуй.txt", "ノート.txt"}) {
        ASSERT_TRUE(Platform::ReplaceFile(folder + name, name));
        std::string bytes;
        ASSERT_TRUE(Platform::ReadWholeFile(folder + name, bytes));
        EXPECT_EQ(bytes, name);
    }
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 3)
        << "three names, three files: none became \"???????.txt\"";
    // A name the file system just allows can be saved: the temporary name is cut to fit.
    const std::string longest = folder + std::string(240, 'n') + ".txt";
    ASSERT_TRUE(Platform::ReplaceFile(longest, "long"));
    std::string bytes;
    ASSERT_TRUE(Platform::ReadWholeFile(longest, bytes));
    EXPECT_EQ(bytes, "long");
    // A save that throws half-way leaves nothing behind.
    EXPECT_THROW(Platform::ReplaceFileWith(folder + "thrown.txt",
                                           [](const Platform::WritePieceFn& write) -> bool {
                                               write("half");
                                               throw std::bad_alloc();
                                           }),
                 std::bad_alloc);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 4);
    EXPECT_EQ(Platform::NativeName("\x9A"
                                   "kola.voc"),
              "škola.voc")
        << "code-page names are converted";
}

TEST(SaveRoutine, AFileThatCouldNotBeUsedIsKeptAsideOnceBeforeItIsReplaced) {
    TempDir dir;
    ScriptedUser user;
    const std::string file = dir.PathOf("notes.txt");
    const struct Case {
        const char* name;
        bool there;
        bool marked;
        bool kept;
    } cases[] = {
        {"marked and there", true, true, true},
        {"marked but gone meanwhile", false, true, false},
        {"not marked", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(file));
        if (c.there) TempDir::Write(file, "the learner's");
        if (c.marked) Platform::MarkUnreadable(file);
        if (c.kept) user.ExpectKeptAside(file);
        ASSERT_TRUE(Platform::ReplaceFile(file, "new"));
        EXPECT_TRUE(user.Done());
        if (c.kept) {
            EXPECT_EQ(TempDir::KeptAside(file), "the learner's");
            ASSERT_TRUE(Platform::ReplaceFile(file, "newer")) << "kept once";
        }
        EXPECT_EQ(QDir(QString::fromStdString(dir.Path()))
                      .entryList({"notes.txt.unreadable-*"}, QDir::Files)
                      .size(),
                  c.kept ? 1 : 0);
        for (const QString& copy :
             QDir(QString::fromStdString(dir.Path())).entryList({"notes.txt.unreadable-*"}))
            QFile::remove(QString::fromStdString(dir.Path()) + copy);
    }

    // What a reader cannot read, it marks itself; reading it later takes the mark off.
    TempDir::Write(file, "locked away");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    std::string bytes;
    if (geteuid() != 0) {
        EXPECT_FALSE(Platform::ReadWholeFile(file, bytes));
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        user.ExpectKeptAside(file);
        ASSERT_TRUE(Platform::ReplaceFile(file, "new"));
        EXPECT_EQ(TempDir::KeptAside(file), "locked away");
    }
    Platform::MarkUnreadable(file);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(Platform::ReadWholeFile(file, bytes));
    ASSERT_TRUE(Platform::ReplaceFile(file, "read, so not kept"));
    EXPECT_TRUE(user.Done());
}

TEST(SaveRoutine, OnlyTheTemporaryFilesOfKilledSavesAreRemovedAtStart) {
    TempDir dir;
    const auto left = [](const std::string& folder) {
        QStringList names = QDir(QString::fromStdString(folder))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const std::vector<std::string> kept = {
        "words.voc", ".words.voc", "words.voc.tolvane-save-abc123", ".notes.txt.other-abc123",
        "voc.ini.unreadable-20261216-051200"};
    const std::string backups = dir.PathOf("backups/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(backups)));
    for (const std::string& name : kept) {
        TempDir::Write(dir.PathOf(name), "keep");
        TempDir::Write(backups + name, "keep");
    }
    for (const char* name :
         {".words.voc.tolvane-save-Ab12Cd", ".заметки.txt.tolvane-save-zzzzzz"}) {
        TempDir::Write(dir.PathOf(name), "half a save");
        TempDir::Write(backups + name, "half a copy");
    }
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.PathOf(".dir.tolvane-save-folder"))));
    Platform::RemoveLeftoverSaves(dir.Path());
    QStringList expected{".dir.tolvane-save-folder", "backups"};
    for (const std::string& name : kept) expected << QString::fromStdString(name);
    expected.sort();
    EXPECT_EQ(left(dir.Path()), expected);
    expected.removeOne("backups");
    expected.removeOne(".dir.tolvane-save-folder");
    EXPECT_EQ(left(backups), expected);

    // A "backups" that is a link leads out of the folder: nothing is removed through it.
    TempDir other;
    const std::string theirs = other.PathOf(".words.voc.tolvane-save-Ab12Cd");
    TempDir::Write(theirs, "someone else's");
    ASSERT_TRUE(QDir(QString::fromStdString(backups)).removeRecursively());
    ASSERT_EQ(symlink(other.Path().c_str(), dir.PathOf("backups").c_str()), 0);
    Platform::RemoveLeftoverSaves(dir.Path());
    EXPECT_TRUE(TempDir::Exists(theirs));
}

}  // namespace
