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
    static constexpr int kMaxBusy = 10000;

    // Runs `line`; `termType` is what the terminal reported. Returns false when the session is to end.
    bool Run(std::string_view line, const std::string& termType, std::string& out);
    // The ms the session works after each line, throwing away what arrives meanwhile (BUSY n).
    int BusyMs() const { return busyMs; }
    void SetBusy(int ms) { busyMs = ms; }

private:
    void Store(std::string_view line, std::string& out);
    void List(std::string& out) const;
    void Delete(std::string_view arg, std::string& out);

    void Busy(std::string_view arg, std::string& out);

    std::map<int, std::string> workFile;
    int busyMs = 0;
};

// A ruler of `width` columns: a digit every ten columns, '+' at the fives, `fill` elsewhere.
std::string Ruler(int width, char fill);

}  // namespace demohost
