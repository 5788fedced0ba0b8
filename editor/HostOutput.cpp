// Host output handling. (to be built)
#include "shell/PelorinApp.h"
void PelorinApp::trrch() {}
void PelorinApp::trrcr() {}
void PelorinApp::trrlf() {}
void PelorinApp::trrbs() {}
void PelorinApp::trrtab() {}
void PelorinApp::addlbtm() {}
void PelorinApp::newbtm() {}
void PelorinApp::savbtm() {}
void PelorinApp::getbtm() {}
void PelorinApp::putbtm() {}
void PelorinApp::putch(std::uint8_t) {}
