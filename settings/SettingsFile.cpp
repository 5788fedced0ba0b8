// Reading the settings file whole and replacing it atomically, on POSIX and on Windows.
#include "settings/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int NAME_ATTEMPTS = 100;
constexpr int MAX_LINKS = 40;  // a longer chain is taken for a loop

// "<path>.<six letters or digits>.tmp": a name no other file has, to be created exclusively.
std::string TemporaryName(const std::string& path) {
    static std::mt19937 random{std::random_device{}()};
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + ".";
    for (int i = 0; i < 6; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
    return name + ".tmp";
}

std::string ErrnoText() { return std::strerror(errno); }

// Creates the file's folder and any missing parents, each private to the user where modes exist.
void MakeFolderOf(const std::string& path) {
    fs::path partial;
    for (const fs::path& part : fs::path(path).parent_path()) {
        partial /= part;
        std::error_code ec;
        if (fs::create_directory(partial, ec)) fs::permissions(partial, fs::perms::owner_all, ec);
    }
}

}  // namespace

#ifdef _WIN32

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const int n = _write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Flush(int fd) { return _commit(fd) == 0; }

bool CloseFile(int fd) { return _close(fd) == 0; }

// Windows keeps no permission bits beyond the read-only attribute, which a replaced file never has.
void KeepMode(int, const FileContents&) {}

int CreateExclusive(const std::string& name) {
    return _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// MoveFileEx: a plain rename does not replace an existing file on Windows.
bool PutInPlace(const std::string& tmp, const std::string& path, std::string& reason) {
    if (MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    reason = std::system_category().message(static_cast<int>(GetLastError()));
    return false;
}

}  // namespace

std::FILE* OpenPlainFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    return std::fopen(path.c_str(), "rb");
}

bool FileBehindLinks(const std::string& path, std::string& target, std::string&) {
    target = path;
    return true;
}

bool ReadFileContents(const std::string& path, FileContents& contents, std::string& reason) {
    contents = FileContents{};
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return true;
    std::FILE* f = OpenPlainFile(path);
    if (!f) {
        reason = "not a plain file";
        return false;
    }
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) contents.text.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) reason = "cannot be read";
    struct _stat info {};
    contents.exists = ok;
    contents.readOnly = _stat(path.c_str(), &info) == 0 && !(info.st_mode & _S_IWRITE);
    return ok;
}

#else

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Flush(int fd) { return fsync(fd) == 0; }

bool CloseFile(int fd) { return close(fd) == 0; }

void KeepMode(int fd, const FileContents& old) {
    if (old.exists) fchmod(fd, static_cast<mode_t>(old.mode));
}

int CreateExclusive(const std::string& name) {
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

void SyncFolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    fsync(dirFd);
    close(dirFd);
}

bool PutInPlace(const std::string& tmp, const std::string& path, std::string& reason) {
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        reason = ErrnoText();
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// The descriptor of a plain file opened for reading, without waiting on a pipe or a device; -1 else.
int OpenPlain(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::FILE* OpenPlainFile(const std::string& path) {
    const int fd = OpenPlain(path);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

// Follows the chain of links one by one, so that a link whose target does not exist yet still names
// the file to create; that file's folder must exist.
bool FileBehindLinks(const std::string& path, std::string& target, std::string& reason) {
    target = path;
    bool followed = false;
    for (int i = 0; i < MAX_LINKS; ++i) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buf[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0) {
            reason = ErrnoText();
            return false;
        }
        const fs::path next(std::string(buf, static_cast<std::size_t>(n)));
        target = (next.is_absolute() ? next : fs::path(target).parent_path() / next).string();
        followed = true;
    }
    if (!followed) return true;
    struct stat folder {};
    const std::string parent = fs::path(target).parent_path().string();
    if (stat(parent.empty() ? "." : parent.c_str(), &folder) != 0) {
        reason = ErrnoText();
        return false;
    }
    return true;
}

bool ReadFileContents(const std::string& path, FileContents& contents, std::string& reason) {
    contents = FileContents{};
    const int fd = OpenPlain(path);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        reason = errno == EINVAL ? "not a plain file" : ErrnoText();
        return false;
    }
    struct stat st {};
    fstat(fd, &st);
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = ErrnoText();
            ok = false;
            break;
        }
        contents.text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    contents.exists = ok;
    contents.mode = st.st_mode & 07777;
    contents.readOnly = !(st.st_mode & S_IWUSR);
    return ok;
}

#endif

namespace {

// A new temporary file in path's folder, created exclusively: a link or file already under the name
// is never followed or reused. Missing folders are made first.
int CreateTemporary(const std::string& path, std::string& tmp) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        tmp = TemporaryName(path);
        int fd = CreateExclusive(tmp);
        if (fd < 0 && errno == ENOENT) {
            MakeFolderOf(path);
            fd = CreateExclusive(tmp);
        }
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& text, const FileContents& old,
                         std::string& reason) {
    std::string tmp;
    const int fd = CreateTemporary(path, tmp);
    if (fd < 0) {
        reason = ErrnoText();
        return false;
    }
    KeepMode(fd, old);
    bool ok = WriteAll(fd, text) && Flush(fd);
    if (!ok) reason = ErrnoText();
    ok = CloseFile(fd) && ok;
    if (ok && !PutInPlace(tmp, path, reason)) ok = false;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}
