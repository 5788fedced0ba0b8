// Reading the settings file whole.
#include "settings/SettingsFile.h"

#include <cerrno>

#include "base/Files.h"

// Reads the file in blocks into one string and lets a missing file pass as an empty one, so that a
// first write can create it.
bool ReadFileContents(const std::string& path, FileContents& contents, std::string& reason) {
    contents = FileContents{};
    std::FILE* f = OpenFileAs(path, FileMode::Read, FileLinks::Follow, reason);
    // errno is read straight after the opener, before another call can change it.
    if (!f) return errno == ENOENT;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) contents.text.append(buf, n);
    const bool ok = !std::ferror(f);
    if (!ok) reason = "cannot be read";
    contents.exists = ok;
    contents.readOnly = IsReadOnly(f);
    std::fclose(f);
    return ok;
}
