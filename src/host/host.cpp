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
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

int OpenChecked(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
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

bool OpenForReading(File& file, std::string_view builtName) {
    file.name = std::string(builtName);
    int fd = OpenChecked(FindExisting(builtName), O_RDONLY);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    file.fd = fd;
    return true;
}

bool CreateForWriting(File& file, std::string_view builtName) {
    file.name = std::string(builtName);
    std::string path = HostPath(builtName);
    file.fd = IsProtected(path) ? -1 : OpenChecked(path, O_WRONLY | O_CREAT | O_TRUNC);
    return file.fd >= 0;
}

bool OpenForAppending(File& file, std::string_view builtName) {
    file.name = std::string(builtName);
    std::string path = FindExisting(builtName);
    file.fd = IsProtected(path) ? -1 : OpenChecked(path, O_WRONLY | O_CREAT | O_APPEND);
    return file.fd >= 0;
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

bool Erase(std::string_view builtName) { return ::unlink(HostPath(builtName).c_str()) == 0; }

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
