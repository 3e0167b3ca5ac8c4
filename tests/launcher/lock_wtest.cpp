// One running copy per learner's folder: a live lock keeps a second start out, a lock whose
// program is gone is taken over, and one written on another computer is the learner's call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include "launcher/Program.h"
#include "platform/ProgramPath.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

namespace {

class FolderLock : public ::testing::Test {
  protected:
    FolderLock() { Platform::SetExecutablePathForTests(work.PathOf("tolvane")); }
    ~FolderLock() override { Platform::SetExecutablePathForTests(std::nullopt); }
    QString LockPath() const { return QString::fromStdString(work.PathOf(".tolvane.lock")); }
    QString Folder() const { return QDir::currentPath(); }
    // A lock file as another program left it: its process, its name and its computer.
    void PutLock(qint64 pid, const QString& host) const {
        QFile file(LockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("%1\ntolvane\n%2\n").arg(pid).arg(host).toUtf8());
    }
    std::string Question() const {
        return "Tolvane may be running in this folder on the computer \"far-away-laptop\":\r" +
               Folder().toStdString() +
               "\rYes: it is not running there (it ended without tidying up), start here.\rNo: end "
               "this start.";
    }

    TempDir work;
    ScriptedUser user;
    std::vector<std::unique_ptr<QLockFile>> locks;
};

TEST_F(FolderLock, ALiveCopyKeepsASecondStartOut) {
    QLockFile first(LockPath());
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_EQ(Program::LockLearnersFolders(locks), Folder());
    EXPECT_TRUE(locks.empty());
    first.unlock();
    EXPECT_EQ(Program::LockLearnersFolders(locks), std::nullopt) << "free once the first copy ends";
    EXPECT_EQ(locks.size(), 1u);
}

TEST_F(FolderLock, ALockOfAProgramThatIsGoneIsTakenOver) {
    PutLock(999999999, QSysInfo::machineHostName());
    EXPECT_EQ(Program::LockLearnersFolders(locks), std::nullopt);
    EXPECT_EQ(locks.size(), 1u);
}

// What a power cut at the start of a run leaves: a lock file that names no program. Nobody
// holds it, so it is taken over; while a process holds its file lock it is not.
TEST_F(FolderLock, ALockFileThatNamesNoProgramIsTakenOverUnlessHeld) {
    for (const std::string& contents :
         {std::string(), std::string(64, '\0'), std::string("x\x01y")}) {
        SCOPED_TRACE(contents.size());
        for (const bool held : {true, false}) {
            {
                QFile file(LockPath());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(contents.data(), static_cast<qint64>(contents.size()));
                file.close();
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                             QFileDevice::FileModificationTime));
            }
            const int fd = ::open(LockPath().toLocal8Bit().constData(), O_RDONLY);
            ASSERT_GE(fd, 0);
            if (held) {
                ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            }
            const std::optional<QString> blocked = Program::LockLearnersFolders(locks);
            ::close(fd);
            EXPECT_EQ(blocked.has_value(), held);
            EXPECT_EQ(locks.size(), held ? 0u : 1u);
            locks.clear();
            QFile::remove(LockPath());
        }
    }
}

TEST_F(FolderLock, ALockFromAnotherComputerIsTheLearnersCall) {
    for (const bool notRunning : {false, true}) {
        SCOPED_TRACE(notRunning ? "not running there" : "running there");
        PutLock(4242, "far-away-laptop");
        user.ExpectQuestion(Question(), notRunning);
        const std::optional<QString> blocked = Program::LockLearnersFolders(locks);
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(blocked.has_value(), !notRunning);
        EXPECT_EQ(locks.size(), notRunning ? 1u : 0u);
    }
}

}  // namespace
