// Whole files as byte strings, for tests, the scenario driver, benchmarks and fuzz targets.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes in text; false (text untouched) when it cannot be opened.
inline bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The file's bytes; empty when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

// Creates or replaces the file with exactly these bytes; false when that failed.
inline bool WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}
