// Opening, reading and writing files, and the output files that replace their
// target only after everything was written.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t pathcap = 4096;

long writecalls = 0;

// True when the folder part of path names an existing directory.
bool folderexists(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return true;  // the current directory
    if (slash == path) return true;     // the root
    char dir[pathcap];
    std::size_t len = static_cast<std::size_t>(slash - path);
    if (len >= sizeof dir) return false;
    std::memcpy(dir, path, len);
    dir[len] = '\0';
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// The system error code the messages show for errno err on path.
int errcode(int err, const char* path)
{
    switch (err) {
    case ENOENT: return folderexists(path) ? plat_errfilenotfound : plat_errpathnotfound;
    case ENOTDIR: return plat_errpathnotfound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return plat_erraccessdenied;
    case EMFILE:
    case ENFILE: return plat_errtoomanyopen;
    case ENAMETOOLONG: return plat_errpathtoolong;
    case ENOSPC: return plat_errdiskfull;
    default: return plat_errgeneral;
    }
}

// UTF-16 path to the UTF-8 bytes the system takes; 0 or a system error code.
int narrowpath(const char16_t* path, char* out)
{
    int n = plat_utf16toutf8(path, out, pathcap);
    if (n >= 0) return 0;
    // Either a lone surrogate or a path too long for the buffer.
    for (std::size_t i = 0; path[i] != 0; i++) {
        char16_t u = path[i];
        if (u >= 0xD800 && u <= 0xDBFF && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            i++;
        } else if (u >= 0xD800 && u <= 0xDFFF && (u < 0xDC80 || u > 0xDCFF)) {
            return plat_errinvalidname;
        }
    }
    return plat_errpathtoolong;
}

// Temporary files to remove when the program exits with them still open.
constexpr int pendingslots = 8;
plat_output* pending[pendingslots];
bool exithandlerset = false;

// The same files for the handler of the signals that end the program (Ctrl-C, SIGTERM,
// SIGHUP). Each slot keeps a copy of its temporary path, so that the handler reads
// nothing the program may be rewriting; live is set, with those signals blocked, only
// once the file exists and the path is complete.
struct signaltemp {
    char path[pathcap];
    volatile std::sig_atomic_t live;
};
signaltemp signaltemps[pendingslots];
constexpr int endsignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes every temporary file being written, then ends the process by the signal as
// its default action would (a shell shows 128 + its number). Only async-signal-safe
// calls here.
void removeonsignal(int sig)
{
    const int saved = errno;
    for (signaltemp& t : signaltemps)
        if (t.live != 0) unlink(t.path);
    signal(sig, SIG_DFL);
    raise(sig);  // held until the handler returns, as the signal is blocked in it
    errno = saved;
}

// The handler for each of the signals whose action is the default one: an ignored
// signal stays ignored (SIGHUP under nohup, SIGINT in a background job of a script).
// Called with the signals blocked, at each registration, so that a signal set back to
// its default meanwhile gets the handler again.
void setsignalhandler()
{
    struct sigaction act {};
    act.sa_handler = removeonsignal;
    sigemptyset(&act.sa_mask);
    for (int sig : endsignals) sigaddset(&act.sa_mask, sig);
    act.sa_flags = SA_RESTART;
    for (int sig : endsignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_DFL)
            sigaction(sig, &act, nullptr);
    }
}

// Blocks the signals that end the program around the creation of a temporary file and
// its registration, so that the handler sees either no file or a registered one.
class endsignalsheld {
public:
    endsignalsheld()
    {
        sigset_t hold;
        sigemptyset(&hold);
        for (int sig : endsignals) sigaddset(&hold, sig);
        sigprocmask(SIG_BLOCK, &hold, &old);
    }
    ~endsignalsheld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    endsignalsheld(const endsignalsheld&) = delete;
    endsignalsheld& operator=(const endsignalsheld&) = delete;

private:
    sigset_t old;
};

void removepending()
{
    for (int i = 0; i < pendingslots; i++) {
        plat_output*& out = pending[i];
        if (out != nullptr && out->temp[0] != '\0') unlink(out->temp);
        signaltemps[i].live = 0;
        out = nullptr;
    }
}

// A slot free for the temporary file about to be created, or -1 when all are taken
// (the file is then removed only by its commit or abandon).
int freeslot()
{
    for (int i = 0; i < pendingslots; i++)
        if (pending[i] == nullptr) return i;
    return -1;
}

// Called with the end signals held, right after the temporary file was created.
void registeroutput(plat_output* out, int slot)
{
    if (!exithandlerset) {
        std::atexit(removepending);
        exithandlerset = true;
    }
    if (slot < 0) return;
    setsignalhandler();
    pending[slot] = out;
    std::memcpy(signaltemps[slot].path, out->temp, std::strlen(out->temp) + 1);
    signaltemps[slot].live = 1;
    out->registered = 1;
}

void unregisteroutput(plat_output* out)
{
    if (out->registered == 0) return;
    for (int i = 0; i < pendingslots; i++) {
        if (pending[i] != out) continue;
        signaltemps[i].live = 0;
        pending[i] = nullptr;
    }
    out->registered = 0;
}

// The inputs of the run, by device and inode.
struct fileid {
    dev_t dev;
    ino_t ino;
};
std::vector<fileid> inputs;

bool isinputfile(const struct stat& st)
{
    for (const fileid& f : inputs)
        if (f.dev == st.st_dev && f.ino == st.st_ino) return true;
    return false;
}

int copypath(char* dst, const char* src)
{
    std::size_t len = std::strlen(src);
    if (len >= pathcap) return plat_errpathtoolong;
    std::memcpy(dst, src, len + 1);
    return 0;
}

}  // namespace

std::FILE* plat_fopenread(const char* path)
{
    std::FILE* fp = std::fopen(path, "rbe");
    if (fp == nullptr) return nullptr;
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(fp);
        errno = EISDIR;
        return nullptr;
    }
    return fp;
}

int plat_openread16(const char16_t* path, int* fd)
{
    char narrow[pathcap];
    if (int rc = narrowpath(path, narrow); rc != 0) return rc;
    int h;
    do {
        h = open(narrow, O_RDONLY | O_CLOEXEC);
    } while (h < 0 && errno == EINTR);
    if (h < 0) return errcode(errno, narrow);
    struct stat st;
    if (fstat(h, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(h);
        return plat_erraccessdenied;
    }
    *fd = h;
    return 0;
}

int plat_samefile(const char* a, const char* b)
{
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int plat_samefile16(const char16_t* a, const char16_t* b)
{
    char na[pathcap], nb[pathcap];
    if (narrowpath(a, na) != 0 || narrowpath(b, nb) != 0) return 0;
    return plat_samefile(na, nb);
}

int plat_pathtaken(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0 ? 1 : 0;
}

int plat_pathtaken16(const char16_t* path)
{
    char n[pathcap];
    if (narrowpath(path, n) != 0) return 0;
    return plat_pathtaken(n);
}

int plat_removefile(const char* path)
{
    return unlink(path) == 0 ? 0 : errcode(errno, path);
}

int plat_removefile16(const char16_t* path)
{
    char n[pathcap];
    if (int rc = narrowpath(path, n); rc != 0) return rc;
    return plat_removefile(n);
}

int plat_read(int fd, void* buf, int n)
{
    ssize_t got;
    do {
        got = read(fd, buf, static_cast<std::size_t>(n));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

int plat_write(int fd, const void* buf, int n)
{
    const char* p = static_cast<const char*>(buf);
    int done = 0;
    while (done < n) {
        writecalls++;
        ssize_t put = write(fd, p + done, static_cast<std::size_t>(n - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return -1;
        if (put == 0) {  // no progress: treat as a full device
            errno = ENOSPC;
            return -1;
        }
        done += static_cast<int>(put);
    }
    return n;
}

int plat_close(int fd)
{
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return close(fd) == 0 || errno == EINTR ? 0 : -1;
}

long plat_writecalls()
{
    return writecalls;
}

int plat_outputopen(const char* path, plat_output* out)
{
    out->fd = -1;
    out->registered = 0;
    out->noreplace = 0;
    out->temp[0] = '\0';
    if (path[0] == '\0') return plat_errpathnotfound;
    if (int rc = copypath(out->target, path); rc != 0) return rc;

    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT) return errcode(errno, path);
    if (exists) {
        // Replace the file a symbolic link points to, not the link itself.
        char resolved[PATH_MAX];
        if (realpath(path, resolved) == nullptr) return errcode(errno, path);
        if (int rc = copypath(out->target, resolved); rc != 0) return rc;
    }
    struct stat lst;
    bool dangling = !exists && lstat(path, &lst) == 0;  // a link to nothing: write through it

    if (dangling || (exists && !S_ISREG(st.st_mode))) {
        // A device, a FIFO or a dangling link: written in place.
        int h;
        do {
            h = open(out->target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } while (h < 0 && errno == EINTR);
        if (h < 0) return errcode(errno, path);
        out->fd = h;
        return 0;
    }

    // A new file in the same folder, renamed over the target when complete.
    const char* slash = std::strrchr(out->target, '/');
    std::size_t dirlen = slash == nullptr ? 0 : static_cast<std::size_t>(slash - out->target) + 1;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        int len = std::snprintf(out->temp, pathcap, "%.*s.~wr%ld-%u.tmp", static_cast<int>(dirlen),
                                out->target, static_cast<long>(getpid()), serial++);
        if (len < 0 || static_cast<std::size_t>(len) >= pathcap) {
            out->temp[0] = '\0';
            return plat_errpathtoolong;
        }
        int h;
        int err = 0;
        {
            endsignalsheld held;
            do {
                h = open(out->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            } while (h < 0 && errno == EINTR);
            if (h < 0)
                err = errno;
            else
                registeroutput(out, freeslot());
        }
        if (h < 0 && err == EEXIST) continue;
        if (h < 0) {
            out->temp[0] = '\0';
            return errcode(err, path);
        }
        if (exists) fchmod(h, st.st_mode & 07777);  // the replacement keeps the old permissions
        out->fd = h;
        return 0;
    }
    out->temp[0] = '\0';
    return plat_errgeneral;
}

int plat_outputopen16(const char16_t* path, plat_output* out)
{
    char narrow[pathcap];
    out->fd = -1;
    out->registered = 0;
    out->noreplace = 0;
    out->temp[0] = '\0';
    if (int rc = narrowpath(path, narrow); rc != 0) return rc;
    return plat_outputopen(narrow, out);
}

namespace {

// Moves the temporary file to a target name that must be new: 0, 1 when the name is
// taken, -1 on failure. Where the file system cannot rename without replacing, a hard
// link claims the name; where it has no hard links either, the name is looked at last.
int claimname(const char* temp, const char* target)
{
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return 1;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    if (link(temp, target) == 0) {
        unlink(temp);
        return 0;
    }
    if (errno == EEXIST) return 1;
    if (plat_pathtaken(target) != 0) return 1;
    return rename(temp, target) == 0 ? 0 : -1;
}

}  // namespace

int plat_outputcommit(plat_output* out)
{
    out->fd = -1;
    if (out->temp[0] == '\0') return 0;
    int rc = 0;
    if (out->noreplace != 0) {
        int claimed = claimname(out->temp, out->target);
        if (claimed == 1) return plat_committaken;  // the temporary file waits for another name
        if (claimed != 0) {
            unlink(out->temp);
            rc = -1;
        }
    } else {
        // The input check right before the rename: a link to an input may have
        // appeared at the target while the output was written.
        struct stat st;
        if (!inputs.empty() && stat(out->target, &st) == 0 && isinputfile(st)) {
            unlink(out->temp);
            rc = plat_commitinput;
        } else if (rename(out->temp, out->target) != 0) {
            unlink(out->temp);
            rc = -1;
        }
    }
    unregisteroutput(out);
    out->temp[0] = '\0';
    return rc;
}

int plat_outputretarget(plat_output* out, const char* path, int noreplace)
{
    if (path[0] == '\0') return plat_errpathnotfound;
    if (int rc = copypath(out->target, path); rc != 0) return rc;
    out->noreplace = noreplace != 0 ? 1 : 0;
    return 0;
}

int plat_guardinput(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return 0;  // a device or a folder is no file a motion replaces
    if (!isinputfile(st)) inputs.push_back(fileid{st.st_dev, st.st_ino});
    return 0;
}

int plat_isinput(const char* path)
{
    struct stat st;
    if (inputs.empty() || stat(path, &st) != 0) return 0;
    return isinputfile(st) ? 1 : 0;
}

int plat_isinput16(const char16_t* path)
{
    char n[pathcap];
    if (narrowpath(path, n) != 0) return 0;
    return plat_isinput(n);
}

void plat_clearinputs()
{
    inputs.clear();
}

void plat_outputabandon(plat_output* out)
{
    out->fd = -1;
    if (out->temp[0] != '\0') unlink(out->temp);
    unregisteroutput(out);
    out->temp[0] = '\0';
}

int plat_fclosediscard(std::FILE* fp)
{
    __fpurge(fp);
    return std::fclose(fp);
}

int plat_openkeep(const char* path, int* fd)
{
    if (path[0] == '\0') return plat_errpathnotfound;
    int h;
    do {
        h = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    } while (h < 0 && errno == EINTR);
    if (h < 0) return errcode(errno, path);
    *fd = h;
    return 0;
}

int plat_openkeep16(const char16_t* path, int* fd)
{
    char narrow[pathcap];
    if (int rc = narrowpath(path, narrow); rc != 0) return rc;
    return plat_openkeep(narrow, fd);
}
