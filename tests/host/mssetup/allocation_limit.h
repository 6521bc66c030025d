// The test program's own operator new: it counts the bytes held, keeps their
// peak, and can refuse (std::bad_alloc, or null for the nothrow forms) every
// allocation, or one that would hold more than a limit, as an exhausted heap
// would.
#pragma once

#include <cstddef>

// Starts counting from what is held now; limit 0: no limit.
void StartAllocationWatch(size_t limit);
void StopAllocationWatch();
// The most bytes held at once since the watch started, above what was held
// when it started.
size_t PeakAllocatedBytes();

// While set, every allocation fails.
void FailAllAllocations(bool fail);
