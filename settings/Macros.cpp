// Macros. (to be built)
#include "shell/PelorinApp.h"
std::string AppSettings::FindMacro(const std::string&) const { return {}; }
void PelorinApp::PlayMacroStep(plat::WindowHandle) {}
