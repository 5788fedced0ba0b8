// Line operations. (to be built)
#include "shell/PelorinApp.h"
int PelorinApp::findln(const std::uint8_t*, int, IndexEntry*&, std::uint8_t*&) { return 0; }
int PelorinApp::findln(const std::uint8_t*, IndexEntry*&, std::uint8_t*&) { return 0; }
void PelorinApp::addln(const std::uint8_t*, int) {}
int PelorinApp::delln(const std::uint8_t*, int) { return 0; }
void PelorinApp::splittr(int) {}
int PelorinApp::nextln(IndexEntry*&, std::uint8_t*&) { return 0; }
int PelorinApp::prevln(IndexEntry*&, std::uint8_t*&) { return 0; }
int PelorinApp::findge(const std::uint8_t*, int, IndexEntry*&, std::uint8_t*&) { return 0; }
void PelorinApp::findtsc(IndexEntry*&, std::uint8_t*&) {}
