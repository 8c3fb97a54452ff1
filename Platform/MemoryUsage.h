#pragma once
// How much of the process's heap is in use, for measuring what one call
// made: the engine objects a script asks for (a model, a screen) are counted
// against the scripts' memory by what their making added to the heap.
#include <cstddef>

// Bytes the process's allocator has handed out and not had back, over every
// thread; 0 where the allocator does not say.
size_t HeapBytesInUse();
