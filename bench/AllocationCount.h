// The allocations a benchmark's timed loop makes: operator new counts them while counting is on.
#pragma once

namespace bench {

void StartCountingAllocations();  // from zero
long StopCountingAllocations();   // how many were made since the start

}  // namespace bench
