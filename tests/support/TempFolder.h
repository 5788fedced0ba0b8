// New, empty folders in the system's temporary folder, one for each test that needs a place of its own.
#pragma once

#include <string>

// A new folder named prefix and a random number, open to its user only; aborts when none can be made.
std::string MakeTemporaryFolder(const std::string& prefix);

// A new temporary folder made the current one, with the debug log's file (pelorin.log) opened in it at
// level 0; at the end the log is closed, the previous folder is current again and the folder removed.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::string dir;

private:
    std::string previous;
};
