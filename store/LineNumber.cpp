// Packed-BCD line numbers. (to be built)
#include "store/LineNumber.h"
const LineNumber LN_INCREMENT = {0, 0, 0, 0, 0, 1};
int cmpln(const std::uint8_t*, const std::uint8_t*) { return 0; }
void cpyln(const std::uint8_t*, std::uint8_t*) {}
void sumln(const std::uint8_t*, const std::uint8_t*, std::uint8_t*) {}
int digitln(const std::uint8_t*, int) { return 0; }
void fmtln(const std::uint8_t*, char*) {}
