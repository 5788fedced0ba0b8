// The settings file's own profile-string writer: replaces one key of one section, keeps every other byte.
#pragma once

#include <string>
#include <vector>

// Sets key=value in section [section] of the file at path. The section and the key are found the way
// ReadSettings finds them (case-insensitive; a line that begins with a bracket ends a section). The
// last such key line is replaced, keeping its line end; without one, the line is added after the last
// non-empty line of the first such section; without the section, the section is appended; without the
// file, it is created (with its folder). The file is replaced atomically through a temporary file in the
// same folder; on any failure the old file stays as it was and the temporary file is removed.
// Returns true when the new file is in place.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// Several keys of one section set at once, in one replace of the file: a key=value each, as
// WriteProfileString sets one. True when the new file is in place; false, the file as it was, with
// the reason in words ("read-only", or the file opener's) otherwise. The debug log says so too.
struct ProfileEntry {
    std::string key;
    std::string value;
};
bool WriteProfileStrings(const std::string& path, const std::string& section, const std::vector<ProfileEntry>& entries,
                         std::string& reason);
