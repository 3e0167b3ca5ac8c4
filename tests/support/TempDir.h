#pragma once
// A fresh temporary directory that is the working directory for the test's lifetime, with
// helpers to put and read the bytes of files in it.
#include <QTemporaryDir>
#include <string>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute path of the directory, ending in "/".
    std::string Path() const;
    std::string PathOf(const std::string& name) const { return Path() + name; }

    static void Write(const std::string& path, const std::string& bytes);
    static std::string Read(const std::string& path);  // fails the test when missing
    static bool Exists(const std::string& path);
    // The bytes of the one copy "<path>.unreadable-<time>" that a save kept aside; fails the
    // test unless there is exactly one.
    static std::string KeptAside(const std::string& path, const char* tag = "unreadable");

  private:
    QTemporaryDir dir_;
    std::string previous_;
};

// Bytes from a hex text such as "01 02 68 6F"; blanks are ignored.
std::string Hex(const std::string& text);
