// Settings file. (to be built)
#include "settings/AppSettings.h"
AppSettings::AppSettings() : fontFace("Lucida Console"), fontSize(12), nTextblocks(250) {}
AppSettings::~AppSettings() = default;
void AppSettings::ReadSettings() {}
ConnectionInfo AppSettings::GetDefaultConnection() const { return defaultConnection; }
void AppSettings::SetDefaultConnection(ConnectionInfo c) { defaultConnection = c; }
std::string AppSettings::GetSettingsPath() const { return {}; }
bool AppSettings::ParseConnection(const std::string&, ConnectionInfo&) const { return false; }
std::string AppSettings::FormatConnection(const ConnectionInfo&) const { return {}; }
bool SplitAt(const std::string&, char, std::string&, std::string&) { return false; }
bool MatchSection(const std::string&, const std::string&) { return false; }
std::string LowerCase(const std::string& t) { return t; }
int atoiText(const char*) { return 0; }
