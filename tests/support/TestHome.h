// A private temporary folder for one test: its current folder, its debug log and its settings folder.
#pragma once

#include <string>

#include "tests/support/TempFolder.h"

// The text with each line feed as the platform's own line end, as text-mode files and new settings
// files hold it: a carriage return and a line feed on Windows.
std::string WithPlatformLineEnds(const std::string& text);

class TestHome : public WorkFolder {
public:
    // Makes the folder, enters it, empties the log there, makes the settings folder in it and makes a
    // fresh application object (fake::FreshApp); at the end leaves the folder and removes it.
    TestHome();

    std::string SettingsPath() const;          // the settings file the program reads
    void WriteSettings(const std::string& text) const;
    std::string ReadFile(const std::string& path) const;
    std::string LogPath() const;
    std::string LogText() const;               // what pelorin.log holds, its line ends read as line feeds

    std::string config;
};
