/* Preloaded into a test that draws on the software rasteriser: widens the
   gap in which a rasteriser thread has counted a fence as done but still
   holds the fence's mutex, and counts the mutexes the C library refuses to
   destroy because they are locked (what the driver then frees all the same).

   The rasteriser's threads (named "llvmpipe-<n>") wake a fence's waiters
   with pthread_cond_broadcast while they hold its mutex: each such call
   first sleeps KORDAVAN_FENCE_STALL_US microseconds (200 unless set). The
   test reads the counts through FenceStallRefusedDestroys and
   FenceStallStalls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int refusedDestroys;
static int stalls;

int FenceStallRefusedDestroys(void) { return __atomic_load_n(&refusedDestroys, __ATOMIC_RELAXED); }
int FenceStallStalls(void) { return __atomic_load_n(&stalls, __ATOMIC_RELAXED); }

int pthread_mutex_destroy(pthread_mutex_t* mutex) {
  static int (*next)(pthread_mutex_t*);
  if (next == NULL) {
    *(void**)&next = dlsym(RTLD_NEXT, "pthread_mutex_destroy");
  }
  const int result = next(mutex);
  if (result == EBUSY) {
    __atomic_add_fetch(&refusedDestroys, 1, __ATOMIC_RELAXED);
  }
  return result;
}

static long StallMicroseconds(void) {
  static long microseconds = -1;
  if (microseconds < 0) {
    const char* text = getenv("KORDAVAN_FENCE_STALL_US");
    microseconds = text != NULL ? atol(text) : 200;
  }
  return microseconds;
}

int pthread_cond_broadcast(pthread_cond_t* condition) {
  static int (*next)(pthread_cond_t*);
  if (next == NULL) {
    *(void**)&next = dlsym(RTLD_NEXT, "pthread_cond_broadcast");
  }
  char name[16] = "";
  if (StallMicroseconds() > 0 && pthread_getname_np(pthread_self(), name, sizeof(name)) == 0 &&
      strncmp(name, "llvmpipe-", 9) == 0) {
    __atomic_add_fetch(&stalls, 1, __ATOMIC_RELAXED);
    usleep((useconds_t)StallMicroseconds());
  }
  return next(condition);
}
