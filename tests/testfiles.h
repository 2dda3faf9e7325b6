// Helpers for the tests: scratch folders, whole-file reads and writes, UTF-16 paths,
// open descriptors and a temporary locale.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <climits>
#include <csignal>

#include <sys/resource.h>

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

inline std::string makescratchdir()
{
    char tmpl[] = "/tmp/mmdtest.XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    return tmpl;
}

inline void removescratchdir(const std::string& dir)
{
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

inline std::string readfile(const std::string& path)
{
    std::string data;
    if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(fp)) != EOF;) data += static_cast<char>(c);
        std::fclose(fp);
    }
    return data;
}

inline void writefile(const std::string& path, const std::string& data)
{
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fwrite(data.data(), 1, data.size(), fp);
    std::fclose(fp);
}

// Number of entries in a folder, hidden ones included.
inline int countentries(const std::string& dir)
{
    std::string cmd = "ls -A '" + dir + "' | wc -l";
    std::FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (p != nullptr) {
        if (std::fscanf(p, "%d", &n) != 1) n = -1;
        pclose(p);
    }
    return n;
}

// The UTF-16 form of a UTF-8 path.
inline std::u16string wide(const std::string& path)
{
    char16_t buf[8192];
    EXPECT_GE(plat_utf8toutf16(path.c_str(), buf, 8192), 0);
    return buf;
}

// Descriptors the process holds: a file left open shows here.
inline int openfds()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) n++;
        closedir(d);
    }
    return n;
}

// Sets LC_ALL for the lifetime of the object (the platform reads it on every call).
class LocaleOverride {
public:
    explicit LocaleOverride(const char* value)
    {
        if (const char* old = std::getenv("LC_ALL")) {
            had = true;
            saved = old;
        }
        setenv("LC_ALL", value, 1);
    }
    ~LocaleOverride()
    {
        if (had)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    LocaleOverride(const LocaleOverride&) = delete;
    LocaleOverride& operator=(const LocaleOverride&) = delete;

private:
    bool had = false;
    std::string saved;
};

// The folder of the running test program, where the test tools are built too.
inline std::string testbinfolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    std::string s = path;
    return s.substr(0, s.rfind('/') + 1);
}

// In a child about to run a program: the signals that end a run (SIGINT, SIGTERM,
// SIGHUP) act as by default, whatever the test was started with (a background job of
// a script ignores SIGINT, and that survives exec) and unblocked. Async-signal-safe
// calls only, for use between fork and exec.
inline void defaultendsignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        signal(sig, SIG_DFL);
        sigaddset(&held, sig);
    }
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

// Runs a shell command and returns what it wrote on standard output.
inline std::string runcapture(const std::string& cmd)
{
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;) out += static_cast<char>(c);
        pclose(p);
    }
    return out;
}

// Lets writes fail past a file size, as on a full disk, for the lifetime of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldhandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved {};
    void (*oldhandler)(int) = nullptr;
};
