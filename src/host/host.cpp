// The POSIX side of asm48: files by built name, the console and the clock.
//
// A built name keeps the form the program gives it: upper case, an optional
// device prefix such as "B:" and backslash paths. On this host a backslash
// becomes '/', and a device prefix is simply part of the path text, so a
// listing named "B:PROG.LST" is created as a file of that very name in the
// current directory. An existing file is also found when the case of its
// name differs (component by component), since the command text is taken in
// upper case while the files on disk are usually lower case.
#include "host/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<sys/random.h>)
#include <sys/random.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

namespace {

bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `dir` whose name equals `component` when case is ignored, or
// an empty text when there is none.
std::string MatchInDirectory(const std::string& dir, const std::string& component) {
    DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
    if (handle == nullptr) return {};
    std::string found;
    while (dirent* entry = readdir(handle)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(handle);
    return found;
}

// The file that ProtectFromWriting names, by device and inode.
struct FileIdentity {
    bool set = false;
    dev_t device = 0;
    ino_t inode = 0;
};
FileIdentity protectedFile;

// True, with errno EEXIST, when `path` leads to the protected file.
bool IsProtected(const std::string& path) {
    struct stat info;
    if (!protectedFile.set || stat(path.c_str(), &info) != 0) return false;
    if (info.st_dev != protectedFile.device || info.st_ino != protectedFile.inode) return false;
    errno = EEXIST;
    return true;
}

int OpenChecked(const std::string& path, int flags, mode_t mode = 0666) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The signals after which no pending output may remain.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the cleanup signals off while it lives: the list of pending outputs
// changes, or a named file exists that the list does not hold yet. A signal
// that comes meanwhile is delivered when it ends.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kCleanupSignals) sigaddset(&set, signal);
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t saved_;
};

// Eight characters of a file name that no other process is likely to pick.
std::string RandomText() {
    static uint64_t state = 0;
    if (state == 0) {
        uint64_t seed = 0;
#if __has_include(<sys/random.h>)
        if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
            seed = 0;
#endif
        if (seed == 0) {
            seed = static_cast<uint64_t>(time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 32) ^
                   reinterpret_cast<uintptr_t>(&state);
        }
        state = seed;
    }
    // splitmix64
    state += 0x9E3779B97F4A7C15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text(8, ' ');
    for (char& c : text) {
        c = kAlphabet[z % 62];
        z /= 62;
    }
    return text;
}

// Creates a new file `prefix` + random text + `suffix` exclusively (never an
// existing file, never through a link); returns its descriptor and name.
int CreateUnique(const std::string& prefix, std::string_view suffix, int flags, mode_t mode,
                 std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = prefix + RandomText();
        path += suffix;
        int fd = OpenChecked(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

// One output of the run, by the host path of its final name.
struct PendingOutput {
    std::string finalPath;
    std::string builtName;    // for reports
    std::string pendingPath;  // beside the final name
    bool inPlace = false;     // a device or FIFO: written under its own name
    dev_t device = 0;         // the pending file's identity
    ino_t inode = 0;
};
// Changed only while the cleanup signals are held off, so that the handler
// always finds it whole.
std::vector<PendingOutput> outputs;

PendingOutput* FindOutput(const std::string& finalPath) {
    for (PendingOutput& output : outputs)
        if (output.finalPath == finalPath) return &output;
    return nullptr;
}

// True when the pending name still leads to the file this run created.
// Async-signal-safe.
bool IsOurs(const PendingOutput& output) {
    struct stat info;
    return lstat(output.pendingPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_dev == output.device && info.st_ino == output.inode;
}

// Creates the pending file of `output` in the directory of its final name.
// It takes the permissions of the file it will replace, if any.
int CreatePending(PendingOutput& output, const struct stat* replaced) {
    size_t slash = output.finalPath.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Room for the suffix within the longest file name.
    std::string prefix = output.finalPath.substr(0, start + 200) + ".asm48-";
    int fd = CreateUnique(prefix, "", O_WRONLY, 0666, output.pendingPath);
    struct stat info;
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0) {
        int reason = errno;
        ::close(fd);
        ::unlink(output.pendingPath.c_str());
        errno = reason;
        return -1;
    }
    output.device = info.st_dev;
    output.inode = info.st_ino;
    if (replaced != nullptr) (void)fchmod(fd, replaced->st_mode & 0777);
    return fd;
}

// Opens this run's pending file again, if it is still the one it created.
int OpenPending(const PendingOutput& output, int flags) {
    int fd = OpenChecked(output.pendingPath, flags | O_NOFOLLOW);
    struct stat info;
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || info.st_dev != output.device || info.st_ino != output.inode) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

// The handler of the cleanup signals: removes the pending outputs, then ends
// the process by the signal itself (its action is the default again).
void RemoveOutputsAndEnd(int signal) {
    for (const PendingOutput& output : outputs)
        if (!output.inPlace && IsOurs(output)) ::unlink(output.pendingPath.c_str());
    raise(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

std::string HostPath(std::string_view builtName) {
    std::string path(builtName);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string FindExisting(std::string_view builtName) {
    std::string exact = HostPath(builtName);
    if (exact.empty() || PathExists(exact)) return exact;
    std::string built;  // the path resolved so far
    size_t start = 0;
    if (exact[0] == '/') {
        built = "/";
        start = 1;
    }
    while (start <= exact.size()) {
        size_t end = exact.find('/', start);
        if (end == std::string::npos) end = exact.size();
        std::string component = exact.substr(start, end - start);
        std::string next = built + component;
        if (!component.empty() && component != "." && component != ".." && !PathExists(next)) {
            std::string match = MatchInDirectory(built, component);
            if (match.empty()) return exact;
            next = built + match;
        }
        built = next;
        if (end == exact.size()) break;
        built += '/';
        start = end + 1;
    }
    return built;
}

bool IsRegularFile(std::string_view builtName) {
    struct stat info;
    return stat(FindExisting(builtName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

PathKind KindOfPath(std::string_view builtName) {
    struct stat info;
    if (stat(FindExisting(builtName).c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISREG(info.st_mode)) return PathKind::Regular;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
}

bool FileIdentity(const File& file, uint64_t& device, uint64_t& inode) {
    struct stat info;
    if (file.fd < 0 || fstat(file.fd, &info) != 0) return false;
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

OpenResult OpenForReading(File& file, std::string_view builtName) {
    file.name = std::string(builtName);
    std::string path = FindExisting(builtName);
    // Non-blocking, so that a FIFO without a writer opens at once.
    int fd = OpenChecked(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat info;
    if (fd < 0) {
        // A socket does not open at all.
        int reason = errno;
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return OpenResult::NotRegular;
        errno = reason;
        return OpenResult::Failed;
    }
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return OpenResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int reason = errno;
        ::close(fd);
        errno = reason;
        return OpenResult::Failed;
    }
    file.fd = fd;
    return OpenResult::Opened;
}

bool CreateTemporaryStream(File& file, std::string_view description) {
    file.name = std::string(description);
#ifdef O_TMPFILE
    // O_EXCL: the file can never be given a name later.
    file.fd = OpenChecked(".", O_TMPFILE | O_RDWR | O_EXCL, 0600);
    if (file.fd >= 0) return true;
#endif
    return CreateTemporaryStreamByName(file, description);
}

bool CreateTemporaryStreamByName(File& file, std::string_view description) {
    file.name = std::string(description);
    HeldSignals held;
    std::string path;
    file.fd = CreateUnique("asm48-", ".tmp", O_RDWR, 0600, path);
    if (file.fd < 0) return false;
    if (::unlink(path.c_str()) != 0) {
        int reason = errno;
        ::close(file.fd);
        file.fd = -1;
        ::unlink(path.c_str());
        errno = reason;
        return false;
    }
    return true;
}

bool CreateForWriting(File& file, std::string_view builtName) {
    file.name = std::string(builtName);
    file.fd = -1;
    std::string path = HostPath(builtName);
    if (IsProtected(path)) return false;
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (PendingOutput* output = FindOutput(path)) {
        file.fd = output->inPlace ? OpenChecked(path, O_WRONLY | O_CREAT | O_TRUNC)
                                  : OpenPending(*output, O_WRONLY | O_TRUNC);
        return file.fd >= 0;
    }
    PendingOutput output{path, std::string(builtName), {}, exists && !S_ISREG(info.st_mode)};
    if (output.inPlace) {
        // Not while the signals are held: a FIFO may wait for its reader.
        file.fd = OpenChecked(path, O_WRONLY | O_CREAT | O_TRUNC);
        if (file.fd < 0) return false;
        HeldSignals held;
        outputs.push_back(std::move(output));
        return true;
    }
    if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    // The new file is in the list before any signal can come.
    HeldSignals held;
    file.fd = CreatePending(output, exists ? &info : nullptr);
    if (file.fd < 0) return false;
    outputs.push_back(std::move(output));
    return true;
}

bool OpenForAppending(File& file, std::string_view builtName) {
    file.name = std::string(builtName);
    file.fd = -1;
    std::string path = HostPath(builtName);
    if (IsProtected(path)) return false;
    PendingOutput* output = FindOutput(path);
    if (output == nullptr) {
        errno = ENOENT;
        return false;
    }
    file.fd = output->inPlace ? OpenChecked(path, O_WRONLY | O_CREAT | O_APPEND)
                              : OpenPending(*output, O_WRONLY | O_APPEND);
    return file.fd >= 0;
}

std::vector<std::string> OutputPaths() {
    std::vector<std::string> paths;
    for (const PendingOutput& output : outputs) paths.push_back(output.finalPath);
    return paths;
}

bool CommitOutputs(std::string& failedName) {
    HeldSignals held;
    size_t done = 0;
    bool committed = true;
    for (; done < outputs.size(); ++done) {
        PendingOutput& output = outputs[done];
        if (output.inPlace) continue;
        // The pending file must still be ours, and the final name must not
        // lead to the source.
        bool ours = IsOurs(output);
        if (!ours) errno = ESTALE;
        if (!ours || IsProtected(output.finalPath) ||
            ::rename(output.pendingPath.c_str(), output.finalPath.c_str()) != 0) {
            failedName = output.builtName;
            committed = false;
            break;
        }
    }
    outputs.erase(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(done));
    return committed;
}

void DiscardOutputs() {
    HeldSignals held;
    int reason = errno;  // a failure stop still reports the failure that led here
    for (const PendingOutput& output : outputs)
        if (!output.inPlace && IsOurs(output)) ::unlink(output.pendingPath.c_str());
    outputs.clear();
    errno = reason;
}

void DiscardOutputsOnSignals() {
    for (int signal : kCleanupSignals) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = RemoveOutputsAndEnd;
        sigemptyset(&action.sa_mask);
        for (int other : kCleanupSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

void ProtectFromWriting(const File& file) {
    struct stat info;
    protectedFile = {};
    if (file.IsOpen() && fstat(file.fd, &info) == 0)
        protectedFile = {true, info.st_dev, info.st_ino};
}

void Unprotect() { protectedFile = {}; }

bool Rewind(File& file) {
    if (!file.IsOpen()) {
        errno = EBADF;
        return false;
    }
    return lseek(file.fd, 0, SEEK_SET) == 0;
}

bool Close(File& file) {
    if (!file.IsOpen()) return true;
    int fd = file.fd;
    file.fd = -1;
    return ::close(fd) == 0 || errno == EINTR;
}

long ReadBlock(File& file, void* data, size_t size) {
    if (!file.IsOpen()) {
        errno = EBADF;
        return -1;
    }
    auto* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(file.fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

long WriteBlock(File& file, const void* data, size_t size) {
    if (!file.IsOpen()) {
        errno = EBADF;
        return -1;
    }
    auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(file.fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
        if (put < 0) return -1;
        if (put == 0) break;
        done += static_cast<size_t>(put);
    }
    return static_cast<long>(done);
}

bool LastWriteTime(const File& file, std::tm& out) {
    struct stat info;
    if (!file.IsOpen() || fstat(file.fd, &info) != 0) return false;
    time_t when = info.st_mtime;
    return localtime_r(&when, &out) != nullptr;
}

std::tm LocalNow() {
    std::tm out{};
    time_t now = time(nullptr);
    localtime_r(&now, &out);
    return out;
}

bool Flush(TextWriter& writer) {
    if (writer.used == 0) return !writer.failed;
    long put = WriteBlock(writer.file, writer.buffer, writer.used);
    if (put < 0 || static_cast<size_t>(put) != writer.used) writer.failed = true;
    writer.used = 0;
    return !writer.failed;
}

bool PutAcrossBlocks(TextWriter& writer, std::string_view text) {
    while (!text.empty()) {
        if (writer.used == sizeof writer.buffer) Flush(writer);  // always empties the block
        size_t piece = std::min(text.size(), sizeof writer.buffer - writer.used);
        std::memcpy(writer.buffer + writer.used, text.data(), piece);
        writer.used += piece;
        text.remove_prefix(piece);
    }
    return !writer.failed;
}

bool CloseWriter(TextWriter& writer) {
    bool flushed = Flush(writer);
    bool closed = Close(writer.file);
    return flushed && closed;
}

namespace {

// A console that cannot be written to ends the program: there is nowhere
// left to report anything but standard error.
[[noreturn]] void ConsoleFailed() {
    int reason = errno;
    DiscardOutputs();
    std::fprintf(stderr, "asm48: cannot write to the console: %s\n", std::strerror(reason));
    std::_Exit(1);
}

}  // namespace

void ConsoleWrite(std::string_view text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) ConsoleFailed();
}

void ConsoleLine(std::string_view text) {
    ConsoleWrite(text);
    ConsoleWrite("\n");
}

void ConsoleFlush() {
    if (std::fflush(stdout) != 0) ConsoleFailed();
}

void ErrorLine(std::string_view text) {
    ConsoleFlush();
    std::string line(text);
    line += '\n';
    // One write for the whole line, so that lines of parallel runs do not mix.
    static_cast<void>(std::fwrite(line.data(), 1, line.size(), stderr));
}

bool ConsoleReadLine(std::string& line, size_t maxLength) {
    ConsoleFlush();
    line.clear();
    bool any = false;
    int c;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < maxLength) line.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    // A line typed on a DOS-style terminal or fed from a CR LF file ends in CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string LastErrorText() { return std::strerror(errno); }

}  // namespace host
