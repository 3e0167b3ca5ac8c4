// Where an installed Tolvane keeps the learner's files, and how it tells installed from
// portable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <optional>

#include "platform/ProgramPath.h"
#include "support/TempDir.h"

namespace {

class LearnersHome : public ::testing::Test {
  protected:
    LearnersHome() {
        if (const char* was = std::getenv("TOLVANE_HOME")) saved = was;
    }
    ~LearnersHome() override {
        if (saved)
            setenv("TOLVANE_HOME", saved->c_str(), 1);
        else
            unsetenv("TOLVANE_HOME");
    }
    std::optional<std::string> saved;
    TempDir work;
};

TEST_F(LearnersHome, IsTolvaneHomeElseTolvaneInTheHomeFolder) {
    const std::string fallback = QFile::encodeName(QDir::homePath()).toStdString() + "/Tolvane";
    const struct {
        const char* value;  // nullptr: unset
        std::string expected;
    } cases[] = {
        {nullptr, fallback},
        {"", fallback},  // set but empty is no folder, not the working directory
        {"/srv/words of Éva/単語", "/srv/words of Éva/単語"},
        {"relative/folder", "relative/folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("TOLVANE_HOME", c.value, 1);
        else
            unsetenv("TOLVANE_HOME");
        EXPECT_EQ(Platform::LearnersHome(), c.expected);
    }
}

TEST_F(LearnersHome, AFolderIsWritableOnlyWhenItExistsAndTakesFiles) {
    TempDir::Write(work.PathOf("plain"), "x");
    ASSERT_EQ(mkdir(work.PathOf("folder").c_str(), 0755), 0);
    EXPECT_TRUE(Platform::FolderIsWritable(work.PathOf("folder")));
    EXPECT_FALSE(Platform::FolderIsWritable(work.PathOf("missing")));
    EXPECT_FALSE(Platform::FolderIsWritable(work.PathOf("plain"))) << "a file is no folder";
    EXPECT_FALSE(Platform::FolderIsWritable(""));
    // The kernel's word counts: root may write where the rights say no.
    ASSERT_EQ(mkdir(work.PathOf("read-only").c_str(), 0555), 0);
    EXPECT_EQ(Platform::FolderIsWritable(work.PathOf("read-only")), geteuid() == 0);
    chmod(work.PathOf("read-only").c_str(), 0755);
}

// The tests run from the build tree, a writable folder: the portable mode, where settling
// changes nothing, even with a TOLVANE_HOME that would be made.
TEST_F(LearnersHome, APortableCopyStaysWhereItIs) {
    setenv("TOLVANE_HOME", work.PathOf("never made").c_str(), 1);
    const std::string before = QDir::currentPath().toStdString();
    ASSERT_FALSE(Platform::RunsInstalled());
    EXPECT_EQ(Platform::SettleInLearnersHome(), std::nullopt);
    EXPECT_EQ(QDir::currentPath().toStdString(), before);
    EXPECT_EQ(Platform::ExecutablePath(), Platform::RunningExecutablePath());
    EXPECT_FALSE(TempDir::Exists(work.PathOf("never made")));
}

}  // namespace
