#pragma once
// The program's own pthread_mutex_destroy (MutexDestroy.cpp), which every
// library the program loads calls in place of the C library's: a mutex that
// another thread still holds is destroyed only once that thread has let go
// of it, or once this long has passed.
//
// Why: the software rasteriser signals a fence from one of its threads by
// locking the fence's mutex, counting the thread as done, waking the
// waiters and unlocking. The game thread reads the count without the lock;
// it can find the fence done between the count and the unlock, drop the
// fence and free it, and the rasteriser's unlock then writes into freed
// memory (another block of the heap, once that memory is handed out again):
// the heap is damaged, now and then, long before anything notices. The C
// library refuses to destroy a locked mutex, but the driver frees the memory
// all the same. Waiting for the holder closes the gap: once the holder has
// unlocked, it no longer touches the mutex.

// How long a destroy waits for another thread to let go of the mutex before
// it gives up and leaves the mutex to the C library (which refuses it, as
// it always did).
constexpr int MUTEX_DESTROY_WAIT_MILLISECONDS = 1000;
