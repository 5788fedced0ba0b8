// Local editing. (to be built)
#include "shell/PelorinApp.h"
void PelorinApp::kbins() {}
void PelorinApp::kbchar() {}
void PelorinApp::kbput(std::uint8_t) {}
void PelorinApp::kbenter() {}
void PelorinApp::kbleft() {}
void PelorinApp::kbright() {}
void PelorinApp::kbup() {}
void PelorinApp::kbdown() {}
void PelorinApp::kbpgup() {}
void PelorinApp::kbpgdn() {}
void PelorinApp::kbdel() {}
void PelorinApp::loadln(const std::uint8_t*) {}
void PelorinApp::sendtxt(const char*, int) {}
