// New, empty folders in the system's temporary folder, one for each test that needs a place of its own.
#pragma once

#include <string>

// A new folder named prefix and a random number; aborts when none can be made.
std::string MakeTemporaryFolder(const std::string& prefix);
