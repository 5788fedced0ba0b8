// Settings of the program: defaults, the settings file reader, the default-connection writer and the recent connections.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Pacer.h"  // PasteMode
#include "settings/ConnectionInfo.h"
#include "settings/RecentConnections.h"

// The bounds of NTextblocks=, the store's size in textblocks.
constexpr int NTEXTBLOCKS_MIN = 5;
constexpr int NTEXTBLOCKS_MAX = 250;

class AppSettings {
public:
    AppSettings();
    virtual ~AppSettings();

    void ReadSettings();
    ConnectionInfo GetDefaultConnection() const;
    void SetDefaultConnection(ConnectionInfo connection);
    void SetFontSize(int points);  // stores it and writes it to the settings file
    std::string FindMacro(const std::string& name) const;
    std::string GetSettingsPath() const;
    // Where the usage text says the settings are read from: the file's full path, or on Windows the
    // folder's name as users know it.
    std::string SettingsLocationText() const;
    bool ParseConnection(const std::string& value, ConnectionInfo& connection) const;
    std::string FormatConnection(const ConnectionInfo& connection) const;

    std::string fontFace;
    int fontSize;
    int nTextblocks;
    ConnectionInfo defaultConnection;
    bool confirmPaste;  // a paste with a line end asks first; [Options] ConfirmPaste=0 turns it off
    // A screen reader is told of the host's new output; [Options] ReadNewLines=0 leaves it to read the
    // screen when asked.
    bool readNewLines;
    // A scroll bar beside the screen shows where the view stands among the stored lines; [Options]
    // ScrollBar=0 hides it.
    bool scrollBar;
    int connectTimeout;  // seconds each connect attempt may take: [Options] ConnectTimeout=, 10
    int keepAlive;       // seconds without sending before a keepalive: [Options] KeepAlive=, 0 is off
    bool autoReconnect;  // [Options] AutoReconnect=1: a host that ends a session is connected again
    PasteMode pasteMode;  // [Options] PasteMode=prompt|delay|none, prompt
    int pasteQuiet;       // ms without a byte after the host's answer: [Options] PasteQuiet=, 50
    int pasteWait;        // ms of silence after a line that mean no echo: [Options] PasteWait=, 1500
    int pasteDelay;       // ms between lines in the delay mode: [Options] PasteDelay=, 500
    bool logTimestamps;   // [Options] LogTimestamps=1: each line of the session log after its time
    bool logText;         // [Options] LogMode=text: the session log's lines as printed; raw the bytes
    std::map<std::string, std::string> macros;
    std::string caFile;  // [Options] CAFile=: a PEM file of extra trusted authorities
    // [Certificates] host:port=SHA256:hex, the certificates the user chose to trust, by PinKey.
    std::map<std::string, std::string> certificates;
    std::string PinnedCertificate(const std::string& key) const;  // empty when none is stored
    void PinCertificate(const std::string& key, const std::string& fingerprint);  // stores and writes it
    bool defaultTlsKey = false;  // the file holds DefaultTLS: it is kept up to date
    // The connections made most recently, [Connections] Recent1= to Recent10=, the latest first. A
    // connection made is remembered, and the lines it changes are written to the file.
    RecentConnections recent;
    void RememberConnection(const ConnectionInfo& connection);
    // What the last reading of the file has to say, such as a line skipped for its length: the file is
    // read before the command line turns the debug log on, which then writes these.
    std::vector<std::string> notes;
};

bool SplitAt(const std::string& text, char separator, std::string& key, std::string& value);
bool MatchSection(const std::string& line, const std::string& header);
std::string LowerCase(const std::string& text);
// A number read the way atoi reads it: leading blanks, an optional sign, the digits that follow;
// 0 without digits. Values beyond the int range are held at its ends.
int atoiText(const char* text);
