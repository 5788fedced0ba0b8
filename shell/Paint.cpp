// Painting and cursor blink. (to be built)
#include "shell/PelorinApp.h"
int PelorinApp::OnPaint(plat::WindowHandle) { return 0; }
void PelorinApp::BlinkStep(plat::WindowHandle) {}
