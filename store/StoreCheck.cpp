// Store invariant checker. (to be built)
#include "store/StoreCheck.h"
#include "shell/PelorinApp.h"
std::string CheckStore(const PelorinApp&) { return {}; }
