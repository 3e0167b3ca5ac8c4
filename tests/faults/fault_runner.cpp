// Saves under faults. Each run makes the save driver save one kind of file (state b over state
// a) while a fault is injected, then judges what is left on disk. Every run must end one of two
// ways, with no other file left in the folder than the folder "backups":
//   new  the driver showed no box, the file holds the new bytes, and "backups" holds one
//        version, the old bytes whole (none for a file saved where the learner chose; a
//        restore's source, kept there before, aside); or it
//        showed only the box that says a backup could not be kept, and "backups" holds none;
//   old  the driver showed exactly the kind's failure message, the file holds the old bytes
//        (or is still missing when there was none), and "backups" holds no version.
// Anything else counts as "other" and fails the test.
//
//   fault_runner budget  <driver> <kind> <shim>  the disk fills after N bytes, N = 0..size
//   fault_runner syscall <driver> <kind>         fdatasync, fsync, rename, linkat, openat fail
//   fault_runner fullfs  <driver> <kind>         a really full file system (tmpfs)
//   fault_runner perms   <driver> <kind>         permission faults, as an unprivileged user
//   fault_runner crash   <driver> <kind> [runs]  SIGKILL at random moments during saves
//   fault_runner budget-copy|fullfs-copy <driver> <kind> <shim>, crash-copy <driver> <kind>
//                <runs> <shim>: the same on a file system that cannot link or clone a file, so
//                that every backup is a copy (the shim with FAULT_NO_HARDLINK=1)
//
// Prints one table row (kind, file, faults, runs, old kept, new written, other) and the
// details of every other outcome. Exits 77 (skipped) with the reason where the machine cannot
// inject a fault (no strace, no user namespaces).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSkipped = 77;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<std::string> ReadIfFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return ReadFile(path);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Run {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // the driver's stdout
};

// Runs `argv` in `dir` with extra environment, and collects its stdout.
Run Execute(const std::vector<std::string>& argv, const fs::path& dir,
            const std::vector<std::string>& env = {}, bool quiet = false) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    Run run;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.output.append(buf, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

bool Succeeds(const std::vector<std::string>& argv) {
    return Execute(argv, fs::current_path(), {}, true).status == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

class Sweep {
  public:
    Sweep(std::string driver, std::string kind)
        : driver_(std::move(driver)), kind_(std::move(kind)) {
        for (const std::string& line :
             Lines(Execute({driver_, "kinds"}, fs::current_path()).output)) {
            std::istringstream fields(line);
            std::string name, file, message;
            std::getline(fields, name, '\t');
            std::getline(fields, file, '\t');
            std::getline(fields, message, '\t');
            if (name == kind_) {
                file_ = file;
                message_ = message;
            }
        }
        if (file_.empty()) Fail("unknown kind " + kind_);
        const char* base = std::getenv("TOLVANE_FAULTS_TMP");
        fs::path where = base ? base : "/dev/shm";
        if (access(where.c_str(), W_OK) != 0) where = fs::temp_directory_path();
        std::string templ = (where / "tolvane-faults.XXXXXX").string();
        if (!mkdtemp(templ.data())) Fail("cannot make a scratch folder");
        scratch_ = templ;
        fs::permissions(scratch_, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        old_ = Reference('a');
        new_ = Reference('b');
        if (old_ == new_) Fail("states a and b give the same bytes");
        // The notebook's "Save as" writes where the learner chose, and keeps no versions there.
        keepsBackups_ = kind_ != "saveas";
    }
    ~Sweep() {
        std::error_code ec;
        MakeRemovable(scratch_);
        fs::remove_all(scratch_, ec);
    }

    const std::string& File() const { return file_; }
    bool Restores() const { return kind_ == "restore"; }
    const std::string& Driver() const { return driver_; }
    const std::string& Kind() const { return kind_; }
    std::size_t NewSize() const { return new_.size(); }
    std::size_t OldSize() const { return old_.size(); }
    const fs::path& Scratch() const { return scratch_; }
    // How long one run of the driver took, start-up and one save.
    std::chrono::steady_clock::duration ReferenceTime() const { return referenceTime_; }

    // A fresh folder holding the old file, or none.
    fs::path FreshFolder(bool withOld = true, const fs::path& parent = {}) {
        const fs::path dir = (parent.empty() ? scratch_ : parent) / "run";
        MakeRemovable(dir);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        if (withOld) WriteFile(dir / file_, old_);
        // A restore puts back this kept version, state b's bytes.
        if (Restores()) {
            fs::create_directory(dir / "backups");
            fs::permissions(dir / "backups", fs::perms::owner_all);
            WriteFile(dir / "backups" / (file_ + ".20000101-000000"), new_);
        }
        return dir;
    }

    // The versions in the folder's "backups", each of which must be one of `versions` whole;
    // anything else there (a cut copy, a temporary name) is a problem, unless `temporaries`
    // (a killed save may leave a temporary name, never a cut version).
    int KeptVersions(const fs::path& dir, const std::vector<const std::string*>& versions,
                     std::string& problem, bool temporaries = false) const {
        const fs::path backups = dir / "backups";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(backups, ec))) return 0;
        if (!fs::is_directory(fs::symlink_status(backups, ec))) {
            problem = "\"backups\" is not a folder";
            return 0;
        }
        const std::regex version(
            std::regex_replace(file_, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
            R"(\.\d{8}-\d{6}(-[1-9]\d*)?)");
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(backups, ec)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, version) && entry.is_regular_file()) {
                const std::string bytes = ReadFile(entry.path());
                if (std::none_of(versions.begin(), versions.end(),
                                 [&](const std::string* v) { return *v == bytes; }))
                    problem = "the backup " + name + " is no whole version (" +
                              std::to_string(bytes.size()) + " bytes)";
                ++kept;
            } else if (!temporaries || name.find(".tolvane-save-") == std::string::npos) {
                problem = "left in backups: " + name;
            }
        }
        return kept;
    }

    // Judges a run. `expected` names the one outcome allowed ("old"/"new"), or is empty;
    // `backup` what became of the old version on a "new" outcome ("kept"/"told"), or is empty.
    void Judge(const fs::path& dir, const Run& run, bool hadOld, const std::string& label,
               const std::string& expected = {}, std::string problem = {},
               const std::string& backup = {}) {
        std::vector<std::string> boxes;
        bool done = false, told = false, movedLink = false;
        for (const std::string& line : Lines(run.output)) {
            if (line == "done")
                done = true;
            else if (line.rfind("information: \"" + file_ +
                                    "\" was a link, which Tolvane does "
                                    "not follow for its own files",
                                0) == 0 &&
                     !movedLink)
                movedLink = true;  // a link is no version of the file: nothing to keep of it
            else if (line.rfind("information: Tolvane could not keep a backup of \"", 0) == 0 &&
                     line.find("; the file itself is saved.") != std::string::npos && !told)
                told = true;
            else
                boxes.push_back(line);
        }
        if (movedLink) hadOld = false;
        std::string extra;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.path().filename() != file_ && entry.path().filename() != "backups")
                extra += entry.path().filename().string() + " ";
        std::string backupProblem;
        // Besides the version a restore puts back, the old one when it was kept.
        const int restored = Restores() ? 1 : 0;
        const int kept =
            KeptVersions(dir, {&old_, Restores() ? &new_ : &old_}, backupProblem) - restored;
        const std::optional<std::string> now = ReadIfFile(dir / file_);
        std::string verdict;
        if (!problem.empty()) {
        } else if (run.status != 0 || !done) {
            problem = "the driver ended with status " + std::to_string(run.status);
        } else if (!extra.empty()) {
            problem = "left behind: " + extra;
        } else if (!backupProblem.empty()) {
            problem = backupProblem;
        } else if (boxes.empty()) {
            const int versions = told || !hadOld || !keepsBackups_ ? 0 : 1;
            if (now != new_)
                problem = "reported saved, but the file is not the new one";
            else if (kept != versions)
                problem = std::to_string(kept) + " backups kept, " + std::to_string(versions) +
                          " expected";
            else if (!backup.empty() && keepsBackups_ && hadOld &&
                     backup != (told ? "told" : "kept"))
                problem = std::string("expected the backup ") + backup + ", got it " +
                          (told ? "told" : "kept");
            else
                verdict = "new";
        } else if (boxes.size() == 1 && !told &&
                   boxes[0].find(": " + message_) != std::string::npos) {
            if (!(hadOld ? now == old_ : !fs::exists(fs::symlink_status(dir / file_))))
                problem = "failure reported, but the file is not the old one";
            else if (kept != 0)
                problem = "a failed save left a backup";
            else
                verdict = "old";
        } else {
            problem = "unexpected boxes";
        }
        if (problem.empty() && !expected.empty() && verdict != expected)
            problem = "expected the " + expected + " file, got the " + verdict + " one";
        ++runs_;
        if (!problem.empty()) {
            ++other_;
            std::string shown = run.output;
            for (char& c : shown)
                if (c == '\n') c = '|';
            details_ += "  " + label + ": " + problem + "; output: " + shown + "\n";
        } else if (verdict == "old") {
            ++kept_;
        } else {
            ++written_;
        }
    }

    // Counts a run by the file alone (the crash test, where the driver reports nothing).
    void JudgeFile(const fs::path& dir, const std::string& label) {
        const std::optional<std::string> now = ReadIfFile(dir / file_);
        std::string backupProblem;
        KeptVersions(dir, {&old_, &new_}, backupProblem, true);
        if (!backupProblem.empty()) Problem(label + ": " + backupProblem);
        ++runs_;
        if (now == old_)
            ++kept_;
        else if (now == new_)
            ++written_;
        else {
            ++other_;
            details_ += "  " + label + ": the file is neither version (" +
                        (now ? std::to_string(now->size()) + " bytes" : "missing") + ")\n";
        }
    }
    void Problem(const std::string& text) {
        ++other_;
        details_ += "  " + text + "\n";
    }

    int Report(const std::string& faults) const {
        std::printf("| %s | %s | %s | %d | %d | %d | %d |\n", kind_.c_str(), file_.c_str(),
                    faults.c_str(), runs_, kept_, written_, other_);
        std::printf("%s", details_.c_str());
        return other_ == 0 ? 0 : 1;
    }

    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "fault_runner: %s\n", why.c_str());
        std::exit(2);
    }

    static void MakeRemovable(const fs::path& dir) {
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }

  private:
    std::string Reference(char state) {
        const fs::path dir = scratch_ / (std::string("ref-") + state);
        fs::create_directories(dir);
        const auto start = std::chrono::steady_clock::now();
        const Run run = Execute({driver_, kind_, std::string(1, state)}, dir);
        referenceTime_ = std::chrono::steady_clock::now() - start;
        if (run.status != 0 || run.output != "done\n")
            Fail(std::string("saving state ") + state + " without faults failed: " + run.output);
        return ReadFile(dir / file_);
    }

    std::string driver_, kind_, file_, message_;
    fs::path scratch_;
    std::string old_, new_;
    bool keepsBackups_ = true;
    std::chrono::steady_clock::duration referenceTime_{};
    int runs_ = 0, kept_ = 0, written_ = 0, other_ = 0;
    std::string details_;
};

// ---- the disk fills after N bytes: the LD_PRELOAD shim ----
// N runs from 0 to the file's size: in 1 KiB steps for a large file, in about 32 steps for a
// small one (every N between 1 and size-1 takes the same path through a single write), and
// always through 1 and size-1, the first and the last byte refused. A file written in pieces
// of a mebibyte (over 256 KiB) is cut in 16 steps and on each side of every piece's end. A second,
// shorter sweep takes the path of a file system without unnamed temporary files (vfat, some network
// file systems), where the temporary file has a name: strace makes O_TMPFILE fail for it.
// Where every backup is a copy, the budget also runs out while the old version is copied, after
// the new one is complete: then the save is done, and the learner told that no backup was kept.
int Budget(Sweep& sweep, const std::string& shim, bool copies) {
    const std::size_t size = sweep.NewSize();
    const std::size_t copied = copies ? sweep.OldSize() : 0;
    const std::size_t step = size > 4096 ? 1024 : std::max<std::size_t>(1, size / 32);
    auto sweepOf = [size](std::vector<std::size_t> budgets) {
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, size - 1, size})
            if (n <= size) budgets.push_back(n);
        std::sort(budgets.begin(), budgets.end());
        budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());
        return budgets;
    };
    std::vector<std::size_t> unnamed, named;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    if (size > 256 * 1024) {
        for (std::size_t k = 1; k < 16; ++k) unnamed.push_back(size * k / 16);
        for (std::size_t end = kPiece; end < size; end += kPiece)
            for (std::size_t n : {end - 1, end, end + 1}) unnamed.push_back(n);
    } else {
        for (std::size_t n = 0; n < size; n += step) unnamed.push_back(n);
    }
    for (std::size_t k = 1; k < 4; ++k) named.push_back(size * k / 4);
    for (std::size_t k = 0; copied > 0 && k <= 16; ++k) unnamed.push_back(size + copied * k / 16);
    if (copied > 0)
        for (std::size_t n : {size + 1, size + copied - 1, size + copied, size + copied + 1})
            unnamed.push_back(n);
    unnamed = sweepOf(unnamed);
    named = sweepOf(named);
    const bool canStrace =
        Execute({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=none", "true"},
                fs::current_path(), {}, true)
            .status == 0;

    const fs::path report = sweep.Scratch() / "shim-report";
    int runs = 0;
    for (const bool namedTemporary : {false, true}) {
        if (namedTemporary && !canStrace) break;
        for (const std::size_t n : namedTemporary ? named : unnamed) {
            const fs::path dir = sweep.FreshFolder();
            fs::remove(report);
            std::vector<std::string> argv;
            if (namedTemporary)
                argv = {"strace",
                        "-f",
                        "-qq",
                        "-o",
                        "/dev/null",
                        "-P",
                        dir.string(),
                        "-e",
                        "trace=openat",
                        "-e",
                        "inject=openat:error=EOPNOTSUPP:when=1"};
            argv.insert(argv.end(), {sweep.Driver(), sweep.Kind(), "b"});
            const char* asan = std::getenv("ASAN_OPTIONS");
            const Run run = Execute(
                argv, dir,
                {"FAULT_DIR=" + dir.string(), "FAULT_WRITE_BUDGET=" + std::to_string(n),
                 "FAULT_REPORT=" + report.string(), "LD_PRELOAD=" + shim,
                 std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
            const std::string label = "budget " + std::to_string(n) + " of " +
                                      std::to_string(size) +
                                      (namedTemporary ? " (named temporary file)" : "");
            sweep.Judge(dir, run, true, label, n < size ? "old" : "new", {},
                        n < size            ? ""
                        : n < size + copied ? "told"
                                            : "kept");
            // A run the shim never cut proves nothing about the budget. Every process it was
            // loaded into (strace too) adds a line.
            long long refused = 0;
            for (const std::string& line : Lines(ReadFile(report))) {
                const std::size_t at = line.find("refused ");
                if (at != std::string::npos) refused += std::atoll(line.c_str() + at + 8);
            }
            if (n < size + copied && refused == 0)
                sweep.Problem(label + ": the shim refused no write");
            ++runs;
        }
    }
    return sweep.Report("disk full after N bytes (N = 0.." + std::to_string(size + copied) + ", " +
                        std::to_string(runs) + " values" +
                        (canStrace ? ", some with a named temporary file" : "") +
                        (copies ? ", backups copied" : "") + ")");
}

// ---- failing system calls: strace fault injection ----
int Syscalls(Sweep& sweep) {
    if (!Succeeds({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=none", "true"})) {
        std::printf("SKIP: strace is missing or cannot trace here\n");
        return kSkipped;
    }
    struct Fault {
        const char* calls;
        const char* error;
    };
    // linkat ENOSPC takes Qt's retry under another name; openat EOPNOTSUPP its fallback to a
    // named temporary file, as on file systems without O_TMPFILE. A failed linkat of the old
    // file makes its backup a copy; a failed mkdirat or openat of "backups" leaves it unkept.
    const Fault faults[] = {{"fdatasync", "EIO"},
                            {"fsync", "EIO"},
                            {"rename,renameat,renameat2", "EIO"},
                            {"linkat", "EIO"},
                            {"linkat", "ENOSPC"},
                            {"openat", "EACCES"},
                            {"openat", "EOPNOTSUPP"},
                            {"mkdir,mkdirat", "EACCES"},
                            {"mkdir,mkdirat", "ENOSPC"}};
    for (const bool withOld : {true, false}) {
        for (const Fault& fault : faults) {
            const std::string calls = fault.calls;
            auto strace = [&](const fs::path& dir, const std::string& traceFile,
                              const std::string& inject) {
                std::vector<std::string> argv = {"strace",        "-f", "-qq",
                                                 "--seccomp-bpf", "-o", traceFile};
                // openat is used everywhere; only opens of the save's folder and file fail.
                if (calls == "openat")
                    for (const fs::path& p : {dir, dir / sweep.File(), dir / "backups"})
                        argv.insert(argv.end(), {"-P", p.string()});
                argv.insert(argv.end(), {"-e", "trace=" + calls});
                if (!inject.empty()) argv.insert(argv.end(), {"-e", "inject=" + inject});
                argv.insert(argv.end(), {sweep.Driver(), sweep.Kind(), "b"});
                return argv;
            };
            // How many such calls one save makes; then each fails in turn, then all of them.
            const fs::path traceFile = sweep.Scratch() / "trace";
            fs::path dir = sweep.FreshFolder(withOld);
            Execute(strace(dir, traceFile, ""), dir, {}, true);
            const std::size_t count = Lines(ReadFile(traceFile)).size();
            for (std::size_t n = 1; n <= count + 1; ++n) {
                const bool every = n > count;
                const std::string inject =
                    calls + ":error=" + fault.error + (every ? "" : ":when=" + std::to_string(n));
                dir = sweep.FreshFolder(withOld);
                const Run run = Execute(strace(dir, "/dev/null", inject), dir);
                sweep.Judge(dir, run, withOld,
                            calls + " " + fault.error +
                                (every ? " every call" : " call " + std::to_string(n)) +
                                (withOld ? " over a file" : " with no file"));
            }
        }
    }
    return sweep.Report(
        "fdatasync, fsync, rename, linkat, openat, mkdirat fail (each call, then all)");
}

// ---- a really full file system: a small tmpfs in a user and mount namespace ----
// Where backups are copies, room for the new file but not for the copy of the old one saves the
// file and tells that no backup was kept; room for both keeps it.
int FullFileSystem(Sweep& sweep, bool copies) {
    const std::size_t page = 4096;
    const std::size_t pages = (sweep.NewSize() + page - 1) / page;
    const std::size_t both = pages + (sweep.OldSize() + page - 1) / page;
    const fs::path mnt = sweep.Scratch() / "mnt";
    fs::create_directories(mnt);
    const std::string options = "size=" + std::to_string((pages + both + 8) * page) + ",mode=755";
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        std::printf("SKIP: cannot mount a tmpfs here (%s)\n", std::strerror(errno));
        return kSkipped;
    }
    // Free room from none up to enough for the new file, a page at a time; for a file of many
    // pages, 16 steps and the pages around the file's own size.
    std::vector<std::size_t> free;
    if (pages <= 32) {
        for (std::size_t k = 0; k <= pages + 1; ++k) free.push_back(k);
    } else {
        for (std::size_t k = 0; k < 16; ++k) free.push_back(pages * k / 16);
        for (std::size_t k : {std::size_t{1}, pages - 1, pages, pages + 1}) free.push_back(k);
    }
    if (copies)
        for (std::size_t k : {pages + 1, (pages + both) / 2 + 1, both, both + 1, both + 2})
            free.push_back(k);
    std::sort(free.begin(), free.end());
    free.erase(std::unique(free.begin(), free.end()), free.end());
    for (const std::size_t k : free) {
        const fs::path dir = sweep.FreshFolder(true, mnt);
        std::error_code ec;
        fs::remove(mnt / "filler", ec);
        struct statvfs st {};
        statvfs(mnt.c_str(), &st);
        const long long avail = static_cast<long long>(st.f_bavail) * st.f_bsize;
        const long long fill = avail - static_cast<long long>(k * page);
        if (fill > 0) {
            const int fd = open((mnt / "filler").c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0 || posix_fallocate(fd, 0, fill) != 0) sweep.Problem("cannot fill the tmpfs");
            close(fd);
        }
        const Run run = Execute({sweep.Driver(), sweep.Kind(), "b"}, dir);
        sweep.Judge(dir, run, true, std::to_string(k) + " pages free",
                    k == 0      ? "old"
                    : k > pages ? "new"
                                : "",
                    {}, copies && k > both + 1 ? "kept" : "");
    }
    umount(mnt.c_str());
    return sweep.Report("file system full (tmpfs, " + std::to_string(free.size()) +
                        " sizes from 0 to " + std::to_string(free.back()) + " pages free" +
                        (copies ? ", backups copied" : "") + ")");
}

// ---- permission faults, as an unprivileged user ----
int Permissions(Sweep& sweep) {
    std::vector<std::string> as;
    std::string user = "this user";
    const bool root = geteuid() == 0;
    if (root) {
        if (!Succeeds({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"})) {
            std::printf("SKIP: setpriv cannot run as an unprivileged user here\n");
            return kSkipped;
        }
        as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        user = "nobody";
    }
    // The driver runs from a copy the unprivileged user can reach, wherever the build is.
    const fs::path bin = sweep.Scratch() / "bin";
    fs::create_directories(bin);
    fs::copy_file(sweep.Driver(), bin / "save_driver", fs::copy_options::overwrite_existing);
    fs::permissions(bin / "save_driver", fs::perms(0755));
    fs::permissions(bin, fs::perms(0755));
    auto giveAway = [&](const fs::path& p) {
        if (!root) return;
        if (lchown(p.c_str(), 65534, 65534) != 0) sweep.Problem("cannot chown " + p.string());
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(p)))
            for (const auto& e : fs::recursive_directory_iterator(p, ec))
                if (lchown(e.path().c_str(), 65534, 65534) != 0) sweep.Problem("cannot chown");
    };
    const std::string file = sweep.File();
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> setup;
        const char* expected;
        // Checks what only this case can break, and puts the folder back into the shape the
        // judge knows (the file in its place); returns a problem or nothing.
        std::function<std::string(const fs::path&)> restore;
        const char* backup = "";  // what becomes of the old version when the save is done
    };
    const auto mode = [](const fs::path& p, int bits) { fs::permissions(p, fs::perms(bits)); };
    const Case cases[] = {
        {"folder read-only", [&](const fs::path& d) { mode(d, 0555); }, "old", nullptr},
        {"folder not listable", [&](const fs::path& d) { mode(d, 0333); }, "new", nullptr},
        {"file read-only", [&](const fs::path& d) { mode(d / file, 0444); }, "old", nullptr},
        {"file without access", [&](const fs::path& d) { mode(d / file, 0); }, "old", nullptr},
        {"file of another user",
         [&](const fs::path& d) {
             if (root && lchown((d / file).c_str(), 0, 0) != 0) sweep.Problem("cannot chown");
         },
         "old", nullptr},
        {"a folder in the file's place",
         [&](const fs::path& d) {
             fs::remove(d / file);
             fs::create_directory(d / file);
             WriteFile(d / file / "keep", "x");
             giveAway(d / file);
         },
         "old",
         [&](const fs::path& d) -> std::string {
             if (!fs::exists(d / file / "keep")) return "the folder in the file's place is gone";
             fs::remove_all(d / file);
             fs::copy_file(sweep.Scratch() / "ref-a" / file, d / file);
             return {};
         }},
        {"the file is a link",
         [&](const fs::path& d) {
             fs::create_directory(d / "elsewhere");
             fs::rename(d / file, d / "elsewhere" / file);
             fs::create_symlink(fs::path("elsewhere") / file, d / file);
             giveAway(d / "elsewhere");
             giveAway(d / file);
         },
         "new",
         [&](const fs::path& d) -> std::string {
             // A file the program keeps for itself is never written through a link: the link
             // is moved aside, its target left as it was.
             if (sweep.Kind() == "schedule" || sweep.Kind() == "history") {
                 if (fs::is_symlink(d / file)) return "the link was followed";
                 std::size_t links = 0;
                 for (const auto& e : fs::directory_iterator(d))
                     if (e.path().filename().string().rfind(file + ".link-", 0) == 0 &&
                         fs::is_symlink(e.symlink_status()) &&
                         fs::read_symlink(e.path()) == fs::path("elsewhere") / file) {
                         fs::remove(e.path());
                         ++links;
                     }
                 if (links != 1) return "the link was not kept aside";
                 if (ReadFile(d / "elsewhere" / file) != ReadFile(sweep.Scratch() / "ref-a" / file))
                     return "the link's target was changed";
                 fs::remove_all(d / "elsewhere");
                 return {};
             }
             if (!fs::is_symlink(d / file)) return "the link was replaced by a file";
             std::size_t beside = 0;
             for (const auto& e : fs::directory_iterator(d / "elsewhere"))
                 beside += e.path().filename() != file && e.path().filename() != "backups";
             if (beside) return "a file was left beside the link's target";
             if (fs::exists(d / "backups")) return "the backup is not beside the link's target";
             fs::remove(d / file);
             fs::rename(d / "elsewhere" / file, d / file);
             // Judged where the versions of a file that is no link would be.
             if (fs::exists(d / "elsewhere" / "backups"))
                 fs::rename(d / "elsewhere" / "backups", d / "backups");
             fs::remove(d / "elsewhere");
             return {};
         },
         "kept"},
        // A "backups" the program cannot use: the save is done all the same, and the learner told.
        {"a file in the place of \"backups\"",
         [&](const fs::path& d) {
             WriteFile(d / "backups", "mine");
             giveAway(d / "backups");
         },
         "new",
         [&](const fs::path& d) -> std::string {
             if (ReadIfFile(d / "backups") != std::optional<std::string>("mine"))
                 return "the file \"backups\" changed";
             fs::remove(d / "backups");
             return {};
         },
         "told"},
        {"\"backups\" a link to another folder",
         [&](const fs::path& d) {
             fs::create_directory(d / "elsewhere");
             giveAway(d / "elsewhere");
             fs::create_symlink("elsewhere", d / "backups");
             giveAway(d / "backups");
         },
         "new",
         [&](const fs::path& d) -> std::string {
             if (!fs::is_empty(d / "elsewhere")) return "a backup was written through the link";
             fs::remove(d / "backups");
             fs::remove(d / "elsewhere");
             return {};
         },
         "told"},
        {"\"backups\" read-only",
         [&](const fs::path& d) {
             fs::create_directory(d / "backups");
             giveAway(d / "backups");
             mode(d / "backups", 0500);
         },
         "new",
         [&](const fs::path& d) -> std::string {
             if (!fs::is_empty(d / "backups")) return "a backup was written into it";
             fs::remove(d / "backups");
             return {};
         },
         "told"},
    };
    for (const Case& c : cases) {
        const fs::path dir = sweep.FreshFolder();
        giveAway(dir);
        c.setup(dir);
        std::vector<std::string> argv = as;
        argv.insert(argv.end(), {(bin / "save_driver").string(), sweep.Kind(), "b"});
        const Run run = Execute(argv, dir);
        Sweep::MakeRemovable(dir);
        const std::string problem = c.restore ? c.restore(dir) : std::string();
        sweep.Judge(dir, run, true, std::string(c.label) + " as " + user, c.expected, problem,
                    c.backup);
    }
    return sweep.Report("permission faults as " + user + " (" + std::to_string(std::size(cases)) +
                        " cases)");
}

// ---- SIGKILL at random moments during saves ----
int Crash(Sweep& sweep, int count) {
    std::mt19937 random(std::random_device{}());
    int leftovers = 0;
    // Kills land up to 30 ms into the saves, or up to three runs' time for a slow kind, so that
    // they find saves at every stage and both versions.
    const int longest = std::max<int>(
        30000, 3 * static_cast<int>(
                       std::chrono::duration_cast<std::chrono::microseconds>(sweep.ReferenceTime())
                           .count()));
    for (int i = 1; i <= count; ++i) {
        const fs::path dir = sweep.FreshFolder();
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) Sweep::Fail("pipe");
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            if (chdir(dir.c_str()) != 0) _exit(126);
            execl(sweep.Driver().c_str(), sweep.Driver().c_str(), sweep.Kind().c_str(), "loop",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The saves begin right after "looping".
        char line[16] = {};
        if (read(out[0], line, sizeof line - 1) <= 0) sweep.Problem("the driver did not start");
        const int delay = std::uniform_int_distribution<int>(0, longest)(random);
        usleep(delay);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(out[0]);
        sweep.JudgeFile(dir,
                        "kill " + std::to_string(i) + " after " + std::to_string(delay) + " us");
        // A temporary name can outlive a kill between its link and the rename; never the file.
        // (JudgeFile has checked every version in "backups".)
        for (const auto& e : fs::directory_iterator(dir))
            leftovers += e.path().filename() != sweep.File() && e.path().filename() != "backups";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "backups", ec))
            leftovers += e.path().filename().string().find(".tolvane-save-") != std::string::npos;
    }
    return sweep.Report("SIGKILL during saves, 0-" + std::to_string(longest / 1000) + " ms in (" +
                        std::to_string(leftovers) + " temporary names left)");
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: fault_runner budget|syscall|fullfs|perms|crash <driver> <kind> [shim|runs]\n"
        "       fault_runner budget-copy|fullfs-copy|crash-copy <driver> <kind> [runs] <shim>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string mode = argv[1];
    const std::string driver = fs::absolute(argv[2]).string();
    const std::string kind = argv[3];
    // On a file system that cannot link or clone, every backup is a copy: the shim plays one
    // for every process the runner starts.
    const bool copies = mode.size() > 5 && mode.compare(mode.size() - 5, 5, "-copy") == 0;
    std::string shim;
    if (copies) {
        shim = fs::absolute(argv[argc - 1]).string();
        setenv("FAULT_NO_HARDLINK", "1", 1);
        setenv("LD_PRELOAD", shim.c_str(), 1);
        // A sanitized driver would refuse a library loaded before its runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        mode.resize(mode.size() - 5);
        --argc;
    }
    if (mode == "fullfs" && !std::getenv("TOLVANE_IN_NAMESPACE")) {
        // Mounting needs a user and mount namespace of our own: run again inside one.
        if (!Succeeds({"unshare", "-rm", "true"})) {
            std::printf("SKIP: user namespaces are not available here (unshare -rm failed)\n");
            return kSkipped;
        }
        setenv("TOLVANE_IN_NAMESPACE", "1", 1);
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        execlp("unshare", "unshare", "-rm", self.c_str(), argv[1], driver.c_str(), argv[3],
               copies ? shim.c_str() : nullptr, static_cast<char*>(nullptr));
        return 2;
    }
    Sweep sweep(driver, kind);
    if (mode == "budget" && argc == 5) return Budget(sweep, fs::absolute(argv[4]).string(), copies);
    if (mode == "budget" && copies) return Budget(sweep, shim, copies);
    if (mode == "syscall") return Syscalls(sweep);
    if (mode == "fullfs") return FullFileSystem(sweep, copies);
    if (mode == "perms") return Permissions(sweep);
    if (mode == "crash") {
        // `make faults-long` asks for more kills than the test suite's.
        const char* more = std::getenv("TOLVANE_CRASH_RUNS");
        return Crash(sweep, more ? std::atoi(more) : argc > 4 ? std::atoi(argv[4]) : 200);
    }
    return Usage();
}
