// The editor: the screen's 24 rows, the host's bottom line and the line under the cursor, the cursor and
// the editing flags, the key and host-character map and its dispatch, the composition of the rows from
// the store, the host's output and the local editing. It sends through EditorEvents.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "editor/EditorEvents.h"
#include "store/TextStore.h"

constexpr int HOST_MODES = MODE_EDIT + 1;  // modes 0 to 2: the rows of the table of host actions

// What a composed row was expanded from: a record in the pool and the margin.
struct RowSource {
    const std::uint8_t* rec;
    std::int32_t margin;
};

// What the last composition showed when it put the bottom line, as the edit line, on the bottom row
// under 23 rows of stored lines: the top line, the bottom line's number and the count of lines
// added to or taken from the store by then.
struct BottomShown {
    bool valid;
    LineNumber top;
    LineNumber bottom;
    std::uint32_t lineEdits;
};

// A line as Enter sends it: from its input column (column 0 when it has none) to its last non-blank;
// the carriage return goes after it.
std::string_view LineAsSent(const LineBuffer& line);

class Editor {
public:
    Editor(TextStore& store, EditorEvents& events);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Key and host-character map
    void BuildKeyMap();
    void MapKey(int mode, int shift, int ctrl, int alt, int keyDown, std::uint8_t code, int action);
    void mapcode(std::uint32_t code, std::int32_t action);
    int LookupKey(int shift, int ctrl, int alt, int keyDown, int code);
    void OnHostChar(int ch);
    void OnHostData(const std::uint8_t* data, int count);  // one read's data bytes
    int DispatchCode(std::uint32_t code);
    void RunAction(int action);

    // The store's lines in the editing mode
    int findln(const std::uint8_t* number, IndexEntry*& cursor, std::uint8_t*& record);
    void findtsc(IndexEntry*& cursor, std::uint8_t*& record);  // the line 23 before the bottom line, or the oldest
    // The lines the screen shows
    int FirstLineRow() const;  // rows above it are blank while few lines are stored
    int RowLines(LineNumber lines[SCR_ROWS]);  // the line each row shows; returns the rows past the last
    // The line as the screen shows it, in the buffer given unless it is one of the line buffers; null
    // when the store does not hold it.
    const char* TextOfLine(const LineNumber number, char* buffer);

    // Screen composition
    void ResetEditorFlags();
    void InitEditor(int blocks);  // the store of that many blocks, the banner and the bottom line
    void RefreshScreen();
    bool showsbtm() const;  // the screen as bottomShown says
    void showbtm();
    void bldscr();
    void bldrow(char* row, RowSource& source, int& hint);
    void shwedt();
    void shwbtm();
    int modlm(std::int32_t* pLeftMargin, std::uint8_t cursorPos);
    void chklm();
    void gobtm();
    // A repaint is asked for, unless a read's bytes are being applied: its repaint comes at its end.
    void Repaint();
    bool RepaintsHeld() const { return repaintHeld; }

    // Host output
    void trrch();
    void trrstr(const std::uint8_t* run, int n);  // printable characters on the bottom line
    void trrcr();
    void trrlf();
    bool stepshown(const BottomShown& before);  // bottomShown one line on, after a line feed that scrolled by one
    void trrbs();
    void trrtab();
    void addlbtm();
    void newbtm();
    void savbtm();
    void getbtm();
    void putbtm();
    void putch(std::uint8_t c);

    // Local editing
    void kbins();
    void kbchar();
    void kbput(std::uint8_t c);
    void kbenter();
    void kbleft();
    void kbright();
    void kbup();
    void kbdown();
    void kbpgup();
    void kbpgdn();
    void kbdel();
    void LineHome();  // on an earlier line: its first column
    void LineEnd();   // on an earlier line: after its last non-blank
    void loadln(const std::uint8_t* record);
    void loadln(const std::uint8_t* record, LineBuffer& line);  // the record expanded into the line

    // Moves in one step, each as the presses of Up or Down it stands for; true when the cursor or the
    // view moved (one repaint asked for), false when the presses would have left all as it was.
    bool goln(const std::uint8_t* target);  // onto a stored line other than the bottom line
    bool gofirst();                          // onto the oldest line (Up until it stops)
    bool golast();                           // onto the bottom line (Down until it gets there)
    bool goview(int place);                  // the view's top onto the line at place, the cursor's row kept
    int topplace();                          // the top line's place among the stored lines
    void lineat(int place, LinePos& pos);    // the stored line at place (the last for a place past it)

    // Sending: each byte taken for the host but a carriage return comes back as an echo, which the
    // bottom line waits for before it shows the host's other output where the cursor is.
    void CountEchoes(const char* text, int n);
    bool sendtxt(const char* text, int n);  // sent whole and its echoes counted, or refused whole
    int SendChar(int ch);                   // 1 when the byte was taken, 0 when it was refused
    // The stored lines from one number to another, oldest first, each as Enter sends it with its
    // carriage return; the line under the cursor as it stands in editLine, edits included.
    std::vector<std::string> LinesToSend(const LineNumber from, const LineNumber to);

    TextStore& store;
    std::map<std::uint32_t, std::int32_t> keyMap;
    std::int32_t hostActions[HOST_MODES][256] = {};  // keyMap's actions of the host characters, by mode and byte
    char screen[SCR_ROWS * SCR_COLS] = {};
    char* bottomRow = nullptr;
    std::int32_t cursorCol = 0;
    std::int32_t cursorRow = 0;
    std::uint8_t inputChar = 0;
    LineBuffer hostLine = {};
    std::uint8_t hostCol = 0;
    LinePos scrPos = {};
    LineNumber topLine = {};
    char* editRowPtr = nullptr;
    LineBuffer editLine = {};
    std::int32_t editRow = 0;
    std::uint8_t editCol = 0;
    LineNumber pgLimit = {};
    std::uint8_t fg_insert = 0;
    std::int32_t programMode = 0;
    std::uint8_t fg_cobl = 0;
    std::uint8_t fg_blos = 0;
    std::uint8_t fg_dnds = 0;
    LinePos pgEditPos = {};
    LinePos pgTopPos = {};
    std::int32_t pgCount = 0;
    std::int32_t echoPending = 0;
    std::int32_t leftMargin = 0;
    bool repaintHeld = false;  // a read's bytes are being applied: its repaint is asked for once, at its end
    BottomShown bottomShown = {};
    std::uint8_t fg_lazy = 0;  // a read's bytes are being applied with logging off: only its last composition writes rows of stored lines
    char composed[SCR_ROWS * SCR_COLS] = {};  // the rows of stored lines as the last composition expanded them
    RowSource composedFrom[SCR_ROWS] = {};    // what each of those rows was expanded from; no record for others

private:
    template <typename Move>
    bool inonestep(Move move);
    bool onstored(LinePos& pos, bool older);
    bool stepln(const std::uint8_t* target);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    EditorEvents& events;
};
