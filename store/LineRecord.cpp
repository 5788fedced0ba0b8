// Line records. (to be built)
#include "store/LineRecord.h"
#include "shell/PelorinApp.h"
void PelorinApp::clb2int(const LineBuffer&) {}
void int2clb(const std::uint8_t*, char*, unsigned, int) {}
int trimlen(const char*, const char*) { return 1; }
void fillmem(void*, std::size_t, std::uint8_t) {}
void copymem(const void*, void*, std::size_t) {}
void shiftmem(std::uint8_t*, std::uint8_t*, std::ptrdiff_t) {}
void copytext(const char*, char*) {}
void cpytxt(const LineBuffer&, LineBuffer&) {}
void decbyte(std::uint8_t&) {}
