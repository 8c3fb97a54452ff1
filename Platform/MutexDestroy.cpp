// The program's own pthread_mutex_destroy: see MutexDestroy.h for why. The
// program exports it (the link options of kordavan_platform), so that the
// libraries it loads, the graphics driver among them, call it; it calls the
// next definition in line, the C library's (or a sanitizer's in front of it).
#include "Platform/MutexDestroy.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

using DestroyFunction = int (*)(pthread_mutex_t*);

DestroyFunction NextDestroy() {
  static const DestroyFunction next = reinterpret_cast<DestroyFunction>(dlsym(RTLD_NEXT, "pthread_mutex_destroy"));
  return next;
}

// Returns once no other thread holds the mutex (or the wait has lasted its
// bound). The mutex is left as it was found: unlocked, or held by the
// caller, or in whatever state a mutex that cannot be locked is in.
void WaitForOtherHolder(pthread_mutex_t* mutex) {
  const int tried = pthread_mutex_trylock(mutex);
  if (tried == 0 || tried == EOWNERDEAD) {
    pthread_mutex_unlock(mutex);
    return;
  }
  if (tried != EBUSY) {
    return;  // not a mutex that can be locked: the C library answers for it
  }
  // The caller's own lock is not waited for (it would wait for itself).
  if (mutex->__data.__owner == gettid()) {
    return;
  }
  // The wall clock's deadline (pthread_mutex_timedlock), which the race
  // checker's build sees as a lock, as it does not a lock on another clock.
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += MUTEX_DESTROY_WAIT_MILLISECONDS / 1000;
  deadline.tv_nsec += static_cast<long>(MUTEX_DESTROY_WAIT_MILLISECONDS % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  const int locked = pthread_mutex_timedlock(mutex, &deadline);
  if (locked == 0 || locked == EOWNERDEAD) {
    pthread_mutex_unlock(mutex);
  }
}

}  // namespace

extern "C" int pthread_mutex_destroy(pthread_mutex_t* mutex) {
  const DestroyFunction next = NextDestroy();
  if (next == nullptr) {
    return 0;  // nothing to hand it to: a destroyed mutex is only never used again
  }
  WaitForOtherHolder(mutex);
  return next(mutex);
}
