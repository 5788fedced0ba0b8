// Reading the settings file whole and replacing it atomically, on POSIX and on Windows.
#include "settings/SettingsFile.h"

#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace {

std::string TemporaryFor(const std::string& path) { return path + ".tmp"; }

// Creates the file's folder and any missing parents, each private to the user where modes exist.
void MakeFolderOf(const std::string& path) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : std::filesystem::path(path).parent_path()) {
        partial /= part;
        std::error_code ec;
        if (std::filesystem::create_directory(partial, ec))
            std::filesystem::permissions(partial, std::filesystem::perms::owner_all, ec);
    }
}

}  // namespace

#ifdef _WIN32

std::string FileBehindLinks(const std::string& path) { return path; }

bool ReadFileContents(const std::string& path, FileContents& contents) {
    contents = FileContents{};
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (st.type() == std::filesystem::file_type::not_found) return true;
    if (st.type() != std::filesystem::file_type::regular) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) contents.text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    contents.exists = ok;
    return ok;
}

// The replace step is MoveFileEx: a plain rename does not replace an existing file on Windows.
bool ReplaceFileContents(const std::string& path, const std::string& text, const FileContents&) {
    const std::string tmp = TemporaryFor(path);
    MakeFolderOf(path);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = _commit(_fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) std::remove(tmp.c_str());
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

// The temporary file, created afresh; never a link or anything but a plain file.
int OpenTemporary(const std::string& tmp, const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(tmp.c_str(), flags, 0666);
    if (fd < 0 && errno == ENOENT) {
        MakeFolderOf(path);
        fd = open(tmp.c_str(), flags, 0666);
    }
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

void SyncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    fsync(dirFd);
    close(dirFd);
}

}  // namespace

std::string FileBehindLinks(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool ReadFileContents(const std::string& path, FileContents& contents) {
    contents = FileContents{};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[8192];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        else contents.text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    contents.exists = ok;
    contents.mode = st.st_mode & 07777;
    return ok;
}

bool ReplaceFileContents(const std::string& path, const std::string& text, const FileContents& old) {
    const std::string tmp = TemporaryFor(path);
    int fd = OpenTemporary(tmp, path);
    if (fd < 0) return false;
    if (old.exists) fchmod(fd, static_cast<mode_t>(old.mode));
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

#endif
