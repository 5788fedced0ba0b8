// The file opener and the safe replace, on POSIX and on Windows: the one place that names either
// system's ways of opening a file.
#include "base/Files.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "base/ErrorWords.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "base/Timers.h"
#include "base/WideText.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;

const char* const NOT_PLAIN = "not a plain file";
const char* const A_LINK = "a symbolic link";
const char* const HELD = "in use by another program";
constexpr int NAME_ATTEMPTS = 100;

// A refusal: its cause in errno, its words in reason.
// The system's words for a failure's code, or that it gave none.
std::string Words(int code, ErrorCodes codes = ErrorCodes::Library) {
    const std::string words = ErrorWords(code, codes);
    return words.empty() ? "the system gave no reason" : words;
}

bool Failed(int error, const std::string& words, std::string& reason) {
    reason = words;
    errno = error;
    return false;
}

std::nullptr_t Refused(int error, const std::string& words, std::string& reason) {
    Failed(error, words, reason);
    return nullptr;
}

// "<path>.<six letters or digits>.tmp": a name no other file has, to be created exclusively.
std::string TemporaryName(const std::string& path) {
    static std::mt19937 random{std::random_device{}()};
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + ".";
    for (int i = 0; i < 6; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
    return name + ".tmp";
}

}  // namespace

#ifdef _WIN32

namespace {


// Names are UTF-8 in the program and UTF-16 to the system (ToUtf16, ToUtf8), so that any name the
// system can hold works, whatever the ANSI code page.
fs::path NativePath(const std::string& name) { return fs::path(ToUtf16(name)); }

// The system's errors in the words and numbers of the C library, so that both programs say the same.
struct SystemError {
    DWORD code;
    int error;
};
constexpr SystemError ERRORS[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT}, {ERROR_INVALID_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},  {ERROR_FILE_EXISTS, EEXIST},    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},      {ERROR_HANDLE_DISK_FULL, ENOSPC},
};

bool FailedBySystem(DWORD code, std::string& reason) {
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return Failed(EWOULDBLOCK, HELD, reason);
    for (const SystemError& e : ERRORS)
        if (e.code == code) return Failed(e.error, Words(e.error), reason);
    return Failed(EIO, Words(static_cast<int>(code), ErrorCodes::System), reason);
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(ToUtf16(path).c_str()); }

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

struct Access {
    DWORD access;
    DWORD share;  // a log is shared for reading only: no second program writes it
    DWORD disposition;
    int crtFlags;
    const char* stdioMode;
};

Access AccessOf(FileMode mode) {
    switch (mode) {
    case FileMode::Read:
        return {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                _O_RDONLY | _O_BINARY, "rb"};
    case FileMode::Append:
        return {FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, _O_WRONLY | _O_APPEND | _O_BINARY, "ab"};
    case FileMode::Fresh: return {GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, _O_WRONLY | _O_TEXT, "w"};
    case FileMode::CreateNew: return {GENERIC_WRITE, 0, CREATE_NEW, _O_WRONLY | _O_BINARY, "wb"};
    }
    return {};
}

std::FILE* Stream(HANDLE h, const Access& a, std::string& reason) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), a.crtFlags);
    if (fd < 0) {
        CloseHandle(h);
        return Refused(EIO, "cannot be opened", reason);
    }
    std::FILE* f = _fdopen(fd, a.stdioMode);
    if (!f) {
        _close(fd);
        return Refused(EIO, "cannot be opened", reason);
    }
    return f;
}

// A link's target, by the final name of what it opens. The target must exist.
bool FileBehind(const std::string& path, FileLinks links, std::string& target, std::string& reason) {
    target = path;
    if (!IsLink(path)) return true;
    if (links == FileLinks::Refuse) return Failed(ELOOP, A_LINK, reason);
    HANDLE h = CreateFileW(ToUtf16(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FailedBySystem(GetLastError(), reason);
    wchar_t name[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleW(h, name, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= MAX_PATH * 4) return FailedBySystem(GetLastError(), reason);
    target = ToUtf8(name);
    return true;
}

// What stands at target, if anything, is a file on a disk: not a folder, a device (NUL, COM1) or a pipe.
bool PlainOrMissing(const std::string& target, std::string& reason) {
    HANDLE h = CreateFileW(ToUtf16(target).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return !IsFolder(target) || Failed(EINVAL, NOT_PLAIN, reason);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                       !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return plain || Failed(EINVAL, NOT_PLAIN, reason);
}

void KeepPermissions(std::FILE*, const std::string&) {}  // beyond the read-only attribute, none to keep

bool SyncToDisk(std::FILE* f) { return _commit(_fileno(f)) == 0; }

// Windows replaces no file that another program has open, however it shares it: a second pelorin that
// reads the settings file as it starts holds it for a moment, and the rename is tried again meanwhile.
bool PutInPlace(const std::string& tmp, const std::string& target, std::string& reason) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const std::wstring from = ToUtf16(tmp), to = ToUtf16(target);
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < REPLACE_ATTEMPTS; ++attempt) {
        if (attempt > 0) Sleep(static_cast<DWORD>(REPLACE_PAUSE_MS));
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
        code = GetLastError();
        if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) break;
    }
    return FailedBySystem(code, reason);
}

void RemoveName(const std::string& path) { DeleteFileW(ToUtf16(path).c_str()); }

}  // namespace

// A link is refused by its name's attributes first, where a system opens the link's target even when
// asked for the link itself, and by the opened handle's.
std::FILE* OpenFileAs(const std::string& path, FileMode mode, FileLinks links, std::string& reason) {
    if (links == FileLinks::Refuse && IsLink(path)) return Refused(ELOOP, A_LINK, reason);
    const Access a = AccessOf(mode);
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (links == FileLinks::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(ToUtf16(path).c_str(), a.access, a.share, nullptr, a.disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (mode == FileMode::CreateNew && Exists(path)) return Refused(EEXIST, Words(EEXIST), reason);
        if (IsFolder(path)) return Refused(EINVAL, NOT_PLAIN, reason);
        FailedBySystem(code, reason);
        return nullptr;
    }
    // Devices (CON, NUL, COM1) and pipes open like files.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
    const char* refusal = !disk || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? NOT_PLAIN
                          : (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)  ? A_LINK
                                                                                    : nullptr;
    if (!refusal && mode == FileMode::Fresh && !SetEndOfFile(h)) refusal = "cannot be emptied";
    if (refusal) {
        CloseHandle(h);
        return Refused(refusal == A_LINK ? ELOOP : EINVAL, refusal, reason);
    }
    return Stream(h, a, reason);
}

bool IsReadOnly(std::FILE* file) {
    BY_HANDLE_FILE_INFORMATION info{};
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

bool StampOf(std::FILE* file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info{};
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (!GetFileInformationByHandle(h, &info)) return false;
    stamp.size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    stamp.written = static_cast<long long>((static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                           info.ftLastWriteTime.dwLowDateTime);
    return true;
}

#else

namespace {

constexpr int MAX_LINKS = 40;  // a longer chain is taken for a loop

fs::path NativePath(const std::string& name) { return fs::path(name); }

int FlagsOf(FileMode mode) {
    switch (mode) {
    case FileMode::Read: return O_RDONLY;
    case FileMode::Append: return O_WRONLY | O_APPEND | O_CREAT;
    case FileMode::Fresh: return O_WRONLY | O_CREAT;
    case FileMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

const char* StdioModeOf(FileMode mode) {
    switch (mode) {
    case FileMode::Read: return "rb";
    case FileMode::Append: return "ab";
    case FileMode::Fresh: return "w";
    case FileMode::CreateNew: return "wb";
    }
    return "rb";
}

bool FailedByErrno(std::string& reason) {
    const int error = errno;
    return Failed(error, Words(error), reason);
}

// Follows the chain of links one by one, so that a link whose target does not exist yet still names
// the file to make; that file's folder must exist.
bool FileBehind(const std::string& path, FileLinks links, std::string& target, std::string& reason) {
    target = path;
    bool followed = false;
    for (int i = 0; i < MAX_LINKS; ++i) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (links == FileLinks::Refuse) return Failed(ELOOP, A_LINK, reason);
        char buf[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0) return FailedByErrno(reason);
        const fs::path next(std::string(buf, static_cast<std::size_t>(n)));
        target = (next.is_absolute() ? next : fs::path(target).parent_path() / next).string();
        followed = true;
    }
    struct stat folder {};
    const std::string parent = fs::path(target).parent_path().string();
    if (followed && stat(parent.empty() ? "." : parent.c_str(), &folder) != 0) return FailedByErrno(reason);
    return true;
}

// What stands at target, if anything, is a plain file: not a folder, a device, a pipe or a socket.
bool PlainOrMissing(const std::string& target, std::string& reason) {
    struct stat st {};
    return stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode) || Failed(EINVAL, NOT_PLAIN, reason);
}

void KeepPermissions(std::FILE* f, const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) fchmod(fileno(f), st.st_mode & 07777);
}

bool SyncToDisk(std::FILE* f) { return fsync(fileno(f)) == 0; }

void SyncFolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool PutInPlace(const std::string& tmp, const std::string& target, std::string& reason) {
    if (std::rename(tmp.c_str(), target.c_str()) != 0) return FailedByErrno(reason);
    SyncFolderOf(target);
    return true;
}

void RemoveName(const std::string& path) { unlink(path.c_str()); }

}  // namespace

// Opened without waiting, so that a pipe nobody reads cannot hold the program; emptied and made
// blocking only once it is known to be a plain file that no other program holds. A file written past
// the size limit gives a write error, not the end of the program.
std::FILE* OpenFileAs(const std::string& path, FileMode mode, FileLinks links, std::string& reason) {
    if (mode != FileMode::Read) std::signal(SIGXFSZ, SIG_IGN);
    const int nofollow = links == FileLinks::Refuse ? O_NOFOLLOW : 0;
    const int fd = open(path.c_str(), FlagsOf(mode) | nofollow | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ELOOP && nofollow) return Refused(ELOOP, A_LINK, reason);
        if (errno == ENXIO || errno == EISDIR) return Refused(EINVAL, NOT_PLAIN, reason);  // a pipe, a device, a folder
        FailedByErrno(reason);
        return nullptr;
    }
    struct stat st {};
    const char* refusal = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refusal = NOT_PLAIN;
    else if ((mode == FileMode::Append || mode == FileMode::Fresh) && flock(fd, LOCK_EX | LOCK_NB) != 0) refusal = HELD;
    else if (mode == FileMode::Fresh && ftruncate(fd, 0) != 0) refusal = "cannot be emptied";
    if (refusal) {
        close(fd);
        return Refused(refusal == HELD ? EWOULDBLOCK : EINVAL, refusal, reason);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, StdioModeOf(mode));
    if (!f) {
        FailedByErrno(reason);
        close(fd);
    }
    return f;
}

bool IsReadOnly(std::FILE* file) {
    struct stat st {};
    return fstat(fileno(file), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool StampOf(std::FILE* file, FileStamp& stamp) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) return false;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.written = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

#endif

namespace {

// Creates the file's folder and any missing parents, each private to the user where modes exist.
void MakeFolderOf(const std::string& path) {
    fs::path partial;
    for (const fs::path& part : NativePath(path).parent_path()) {
        partial /= part;
        std::error_code ec;
        if (fs::create_directory(partial, ec)) fs::permissions(partial, fs::perms::owner_all, ec);
    }
}

// A new temporary file beside target, of a name of its own, created exclusively: whatever stands
// under another name is never followed or reused. Missing folders are made first.
std::FILE* CreateTemporary(const std::string& target, std::string& tmp, std::string& reason) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        tmp = TemporaryName(target);
        std::FILE* f = OpenFileAs(tmp, FileMode::CreateNew, FileLinks::Refuse, reason);
        if (!f && errno == ENOENT) {
            MakeFolderOf(target);
            f = OpenFileAs(tmp, FileMode::CreateNew, FileLinks::Refuse, reason);
        }
        if (f || errno != EEXIST) return f;
    }
    return nullptr;
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, const std::string& text, FileLinks links, std::string& reason) {
    std::string target, tmp;
    if (!FileBehind(path, links, target, reason) || !PlainOrMissing(target, reason)) return false;
    std::FILE* f = CreateTemporary(target, tmp, reason);
    if (!f) return false;
    KeepPermissions(f, target);
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 && SyncToDisk(f);
    if (!ok) reason = errno != 0 ? Words(errno) : "cannot be written";
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        reason = errno != 0 ? Words(errno) : "cannot be written";
    }
    if (ok) ok = PutInPlace(tmp, target, reason);
    if (!ok) RemoveName(tmp);
    return ok;
}

bool ReadFileWithin(const std::string& path, long long limit, std::string& text, long long& size,
                    std::string& reason) {
    text.clear();
    reason.clear();
    size = -1;
    std::FILE* f = OpenFileAs(path, FileMode::Read, FileLinks::Follow, reason);
    if (!f) return false;
    FileStamp stamp;
    if (!StampOf(f, stamp)) {
        std::fclose(f);
        reason = "its size is not known";
        return false;
    }
    size = stamp.size;
    if (size > limit) {
        std::fclose(f);
        return false;
    }
    text.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    std::size_t n = 0;
    errno = 0;
    while (static_cast<long long>(text.size()) <= limit && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        reason = errno != 0 ? Words(errno) : "cannot be read";
        text.clear();
        return false;
    }
    if (static_cast<long long>(text.size()) > limit) {
        size = static_cast<long long>(text.size());
        text.clear();
        return false;
    }
    size = static_cast<long long>(text.size());
    return true;
}
