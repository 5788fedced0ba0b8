// pelorin-script: runs scenario files against the program's logic on the recording platform.
//
// Usage: pelorin-script FILE...
// Each file runs in a private folder of its own; every failed expectation is reported as
// FILE:LINE: expected ..., actual ...; the last line counts the expectations. Exit code 0 when all held.
#include <filesystem>
#include <iostream>

#include "tests/script/ScriptRun.h"
#include "tests/support/WholeFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: pelorin-script FILE...\n";
        return 1;
    }
    int passed = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        std::string name = std::filesystem::path(argv[i]).filename().string();
        std::string text;
        if (!ReadWholeFile(argv[i], text)) {
            std::cout << name << ": cannot be read\n";
            ++failed;
            continue;
        }
        ScriptRun run(name, text);
        run.Run();
        passed += run.passed;
        failed += run.failed;
    }
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}
