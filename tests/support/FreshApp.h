// A fresh application object for a test: made on the heap, it becomes pApp, and the one made before it
// is gone. Nothing is rebuilt in place.
#pragma once

class PelorinApp;

PelorinApp& MakeFreshApp();
