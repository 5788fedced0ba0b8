// A fresh application object for a test, on the heap.
#include "tests/support/FreshApp.h"

#include <memory>

#include "shell/PelorinApp.h"

namespace {

std::unique_ptr<PelorinApp> made;  // the last one made; it goes when the next is made, or at the end

}  // namespace

PelorinApp& MakeFreshApp() {
    made.reset();
    made = std::make_unique<PelorinApp>();
    return *made;
}
