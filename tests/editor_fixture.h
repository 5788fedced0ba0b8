// Helpers for the editor's tests: an editor over a store of its own, with a recording of what it tells.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "settings/Version.h"
#include "tests/store_fixture.h"

namespace editortest {

// What the editor told: the bytes it sent (each send taken, unless refusing), the repaints and the
// selection ends it asked for, its log lines while logging is on, and its internal errors.
class RecordingEditorEvents : public EditorEvents {
public:
    RecordingEditorEvents() : EditorEvents(level) {}
    void Log(const char* format, std::va_list args) override { storetest::AppendLine(log, format, args); }
    void InternalError(const char* message, const char* sourceFile, int line) override {
        errors.push_back(storetest::ErrorOf(message, sourceFile, line));
    }
    bool SendToHost(const char* text, int n) override {
        if (refusing) return false;
        sent.append(text, static_cast<std::size_t>(n));
        return true;
    }
    void RepaintRequested() override { ++repaints; }
    void SelectionEnded() override { ++selectionEnds; }

    int level = 0;          // the debug level: above 0, lines are logged
    bool refusing = false;  // every send is refused
    std::string log;
    std::vector<std::string> errors;
    std::string sent;
    int repaints = 0;
    int selectionEnds = 0;
};

// An editor over its own store, started as the program starts it: the map, then the store of the
// given size with the banner line and an empty bottom line.
struct LoneEditor {
    explicit LoneEditor(int blocks = TB_MAXBLOCKS) {
        GetVersionString(versionString);
        editor.ResetEditorFlags();
        editor.BuildKeyMap();
        editor.InitEditor(blocks);
    }
    // Host output as one read.
    void Host(const std::string& bytes) {
        editor.OnHostData(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    std::string Row(int r) const { return std::string(editor.screen + r * SCR_COLS, SCR_COLS); }

    RecordingEditorEvents events;
    TextStore store{events};
    Editor editor{store, events};
};

}  // namespace editortest
