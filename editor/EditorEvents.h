// What the editor tells the program around it: the bytes it sends to the host, that the screen wants a
// repaint, and that an action ends the selection; beside what its store tells (debug-log lines and
// internal errors).
#pragma once

#include "store/StoreEvents.h"

class EditorEvents : public StoreEvents {
public:
    explicit EditorEvents(const int& debugLevel) : StoreEvents(debugLevel) {}

    // Bytes for the host, taken whole (true) or refused whole (false, and nothing went).
    virtual bool SendToHost(const char* text, int n) = 0;
    virtual void RepaintRequested() = 0;  // the screen changed
    virtual void SelectionEnded() = 0;    // an action typed or edited: the selection ends
};
