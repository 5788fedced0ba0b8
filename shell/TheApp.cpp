// The program's one application object, which the platform reaches through pApp. Linked into the two
// programs (and the layers' own tests, which start the layer as the program does), not into the logic.
#include "shell/PelorinApp.h"

PelorinApp theApp;
