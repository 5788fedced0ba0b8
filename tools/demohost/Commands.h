// The command language of the demo host: a numbered work file and a few output generators.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace demohost {

// Runs one input line of a session and writes its answer, each line ended by CR LF.
class Commands {
public:
    static constexpr int kMaxLineNumber = 99999;
    static constexpr std::size_t kMaxWorkLines = 1000;
    static constexpr int kMaxMany = 10000;

    // Runs `line`; `termType` is what the terminal reported. Returns false when the session is to end.
    bool Run(std::string_view line, const std::string& termType, std::string& out);

private:
    void Store(std::string_view line, std::string& out);
    void List(std::string& out) const;
    void Delete(std::string_view arg, std::string& out);

    std::map<int, std::string> workFile;
};

// A ruler of `width` columns: a digit every ten columns, '+' at the fives, `fill` elsewhere.
std::string Ruler(int width, char fill);

}  // namespace demohost
