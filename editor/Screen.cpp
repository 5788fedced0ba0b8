// Screen composition. (to be built)
#include "shell/PelorinApp.h"
void PelorinApp::ResetEditorFlags() {}
void PelorinApp::InitEditor() {}
void PelorinApp::RefreshScreen() {}
void PelorinApp::bldscr() {}
void PelorinApp::shwedt() {}
void PelorinApp::shwbtm() {}
int PelorinApp::modlm(std::int32_t*, std::uint8_t) { return 0; }
void PelorinApp::chklm() {}
void PelorinApp::gobtm() {}
