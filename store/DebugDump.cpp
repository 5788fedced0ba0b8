// Debug dump of the store. (to be built)
#include "shell/PelorinApp.h"
void PelorinApp::DebugDump(const char*) {}
