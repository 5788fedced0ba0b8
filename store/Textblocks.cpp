// Textblocks and indexes. (to be built)
#include "shell/PelorinApp.h"
std::uint8_t* PelorinApp::blkaddr(int) { return nullptr; }
IndexEntry* PelorinApp::idxstart(int) { return nullptr; }
int PelorinApp::nextidx(IndexEntry*&) { return 0; }
int PelorinApp::previdx(IndexEntry*&) { return 0; }
int PelorinApp::findidx(const std::uint8_t*, int, IndexEntry*&) { return 0; }
int PelorinApp::freeblk(int, int&) { return 1; }
IndexEntry* PelorinApp::addblk(const std::uint8_t*, int) { return nullptr; }
void PelorinApp::delblk(int) {}
void PelorinApp::recountln() {}
void PelorinApp::initpool() {}
void PelorinApp::initidx() {}
