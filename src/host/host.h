// The thin layer over the operating system: files, console and clock.
//
// Names reach this layer exactly as the program builds them (upper case,
// device prefix, backslash paths). When a file is opened, each backslash
// becomes '/', and an existing file is found case-insensitively when the
// exact name does not exist. Files that the program creates keep their built
// names (with '/' for '\').
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// An open file: a raw descriptor plus the built name, for reports.
struct File {
    int fd = -1;
    std::string name;  // the name as the program built it
    bool IsOpen() const { return fd >= 0; }
};

// The path used on this host for a built name (backslashes become '/').
std::string HostPath(std::string_view builtName);
// The path of an existing file: the exact host path if it exists, otherwise
// the first directory entry that matches it case-insensitively, component by
// component; the exact host path when nothing matches.
std::string FindExisting(std::string_view builtName);
// True when FindExisting's path is a regular file (or a link to one).
bool IsRegularFile(std::string_view builtName);
// What FindExisting's path leads to (links followed).
enum class PathKind { Missing, Regular, Directory, Other };
PathKind KindOfPath(std::string_view builtName);
// The device and inode of an open file, which tell two names of one file
// apart from two files; false when the system cannot tell.
bool FileIdentity(const File& file, uint64_t& device, uint64_t& inode);

// Opens a source for reading. Only a regular file is a source: a name that
// leads to anything else is refused without blocking and without reading from
// it (a FIFO is opened non-blocking, examined and closed). A directory fails
// with errno EISDIR like a file that does not open; any other kind (a FIFO, a
// pipe, a device, a socket) is NotRegular.
enum class OpenResult { Opened, Failed, NotRegular };
OpenResult OpenForReading(File& file, std::string_view builtName);

// Temporary streams: an anonymous file in the current directory, open for
// reading and writing, that no name leads to, so that nothing else can open,
// follow or remove it; it vanishes when it is closed or the process ends,
// however the process ends. `description` stands for the name in reports.
// Where the file system has no anonymous files, a file of a fresh random name
// is created exclusively and unlinked at once, with SIGINT, SIGTERM and
// SIGHUP held off in between. Returns false and leaves errno set on failure.
bool CreateTemporaryStream(File& file, std::string_view description);
// That second way alone (the tests take it to cover hosts without anonymous
// files).
bool CreateTemporaryStreamByName(File& file, std::string_view description);

// Outputs replace the files of their names only when the run has finished.
// CreateForWriting makes a pending file beside the final name (same
// directory, a unique name "NAME.asm48-XXXXXXXX", exclusive create) and opens
// it; the file of the final name is not touched. Creating the same name again
// empties its pending file. OpenForAppending reopens this run's pending file
// of a name. CommitOutputs renames each pending file onto its final name;
// DiscardOutputs removes them all, as a failure stop does. A final name that
// leads to an existing file that is not a regular file (a device such as
// /dev/null, a FIFO) is written in place, as there is nothing to replace.
// CreateForWriting fails with EISDIR when the final name is a directory, and
// fails like an open for writing when an existing file of that name may not
// be written. Each returns false and leaves errno set on failure.
bool CreateForWriting(File& file, std::string_view builtName);
bool OpenForAppending(File& file, std::string_view builtName);  // ENOENT: none pending
// Returns false, with errno set and `failedName` the built name of the output
// that could not be put in place; the outputs before it are in place, it and
// those after it are still pending.
bool CommitOutputs(std::string& failedName);
// The host paths of the outputs made so far (pending or written in place),
// in the order they were made.
std::vector<std::string> OutputPaths();
void DiscardOutputs();
// From now on SIGINT, SIGTERM and SIGHUP remove every pending output and then
// end the process by the signal's default action. A signal that was ignored
// when the program started stays ignored.
void DiscardOutputsOnSignals();

// The source of a run must never be overwritten, whatever name leads to it
// (an output named like the source, a link, a case variant): while it is
// protected, CreateForWriting and OpenForAppending fail with EEXIST for the
// same file, and CommitOutputs never renames a pending file onto it. One file
// at a time; Unprotect ends the protection.
void ProtectFromWriting(const File& file);
void Unprotect();
bool Rewind(File& file);
bool Close(File& file);  // closing a file that is not open succeeds

// Reads up to `size` bytes with as many system reads as needed to fill the
// block or reach the end; returns the count, or -1 on a read error.
long ReadBlock(File& file, void* data, size_t size);
// Writes `size` bytes; returns the count written, which is short when the
// disk (or the file size limit) is full, or -1 on another error.
long WriteBlock(File& file, const void* data, size_t size);

// Last-write time of an open file, in local time.
bool LastWriteTime(const File& file, std::tm& out);
// The present moment in local time.
std::tm LocalNow();

// Buffered writer for the text outputs (object and symbol files). Bytes are
// collected in an 8 KiB block and written in whole blocks; a failed or short
// write leaves `failed` set for the caller to report.
struct TextWriter {
    File file;
    char buffer[8192];
    size_t used = 0;
    bool failed = false;
};
bool Flush(TextWriter& writer);
// Appends the text; a full block is written out when the next byte comes.
// Returns false once a write has failed.
bool Put(TextWriter& writer, std::string_view text);
// Put's path for a text that does not fit into the rest of the block.
bool PutAcrossBlocks(TextWriter& writer, std::string_view text);

inline bool Put(TextWriter& writer, std::string_view text) {
    // An empty text (whose data may be null) wraps around to the long path.
    if (text.size() - 1 >= sizeof writer.buffer - writer.used) return PutAcrossBlocks(writer, text);
    std::memcpy(writer.buffer + writer.used, text.data(), text.size());
    writer.used += text.size();
    return !writer.failed;
}
bool CloseWriter(TextWriter& writer);  // flushes, then closes

// Console: all program text goes to standard output, but for ErrorLine.
void ConsoleWrite(std::string_view text);
void ConsoleLine(std::string_view text);  // text and "\n"
void ConsoleFlush();
// A line and "\n" on standard error, for the reports of the long options
// and the diagnostics in the editors' form. Standard output is flushed
// first, so that the two keep their order when they go to one file. A failed
// write is not reported: there is nowhere left to report it.
void ErrorLine(std::string_view text);
// Reads one line from standard input without its line end, keeping at most
// `maxLength` characters. Returns false at the end of the input.
bool ConsoleReadLine(std::string& line, size_t maxLength);

// The reason for the last failure (errno) in words.
std::string LastErrorText();

}  // namespace host
