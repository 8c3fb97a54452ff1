// The platform's own pthread_mutex_destroy, reached as a library reaches it
// (tests/support/mutex_destroyer.c): a mutex that another thread holds is
// destroyed only once that thread has let go, so that the memory it lies in
// can be freed the moment the destroy returns; any other mutex is destroyed
// as the C library destroys it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "Platform/MutexDestroy.h"

extern "C" int DestroyMutexAsALibraryDoes(pthread_mutex_t* mutex);

namespace {

std::unique_ptr<pthread_mutex_t> MakeMutex(int type) {
  auto mutex = std::make_unique<pthread_mutex_t>();
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, type);
  pthread_mutex_init(mutex.get(), &attributes);
  pthread_mutexattr_destroy(&attributes);
  return mutex;
}

}  // namespace

// The rasteriser's fence: its thread still holds the mutex (it has counted
// the fence done and is about to let go) when the game thread destroys it.
TEST(MutexDestroy, AMutexAnotherThreadHoldsIsDestroyedOnceThatThreadHasLetGo) {
  for (const int type : {PTHREAD_MUTEX_NORMAL, PTHREAD_MUTEX_DEFAULT, PTHREAD_MUTEX_RECURSIVE,
                         PTHREAD_MUTEX_ERRORCHECK}) {
    std::unique_ptr<pthread_mutex_t> mutex = MakeMutex(type);
    std::atomic<bool> held{false};
    std::atomic<bool> lettingGo{false};
    std::thread holder([&] {
      pthread_mutex_lock(mutex.get());
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      lettingGo = true;
      pthread_mutex_unlock(mutex.get());
    });
    while (!held) {
      std::this_thread::yield();
    }
    const int result = DestroyMutexAsALibraryDoes(mutex.get());
    const bool holderHadLetGo = lettingGo;
    holder.join();
    EXPECT_EQ(result, 0) << "type " << type;
    EXPECT_TRUE(holderHadLetGo) << "type " << type << ": destroyed while the other thread still held it";
  }
}

TEST(MutexDestroy, OtherMutexesAreDestroyedAsTheCLibraryDestroysThem) {
  // Free: destroyed.
  for (const int type : {PTHREAD_MUTEX_NORMAL, PTHREAD_MUTEX_RECURSIVE, PTHREAD_MUTEX_ERRORCHECK}) {
    std::unique_ptr<pthread_mutex_t> mutex = MakeMutex(type);
    EXPECT_EQ(DestroyMutexAsALibraryDoes(mutex.get()), 0) << "type " << type;
  }
  // Held by the thread that destroys it: refused at once, as the C library
  // refuses it (nothing to wait for), and still held.
  for (const int type : {PTHREAD_MUTEX_NORMAL, PTHREAD_MUTEX_RECURSIVE, PTHREAD_MUTEX_ERRORCHECK}) {
    std::unique_ptr<pthread_mutex_t> mutex = MakeMutex(type);
    pthread_mutex_lock(mutex.get());
    EXPECT_EQ(DestroyMutexAsALibraryDoes(mutex.get()), EBUSY) << "type " << type;
    EXPECT_EQ(pthread_mutex_unlock(mutex.get()), 0) << "type " << type;
    EXPECT_EQ(DestroyMutexAsALibraryDoes(mutex.get()), 0) << "type " << type;
  }
}

// A holder that does not let go within the bound: the destroy gives up and
// leaves the mutex to the C library, which refuses it.
TEST(MutexDestroy, AHolderThatNeverLetsGoIsWaitedForOnlySoLong) {
  std::unique_ptr<pthread_mutex_t> mutex = MakeMutex(PTHREAD_MUTEX_NORMAL);
  std::atomic<bool> held{false};
  std::atomic<bool> destroyReturned{false};
  std::thread holder([&] {
    pthread_mutex_lock(mutex.get());
    held = true;
    while (!destroyReturned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pthread_mutex_unlock(mutex.get());
  });
  while (!held) {
    std::this_thread::yield();
  }
  EXPECT_EQ(DestroyMutexAsALibraryDoes(mutex.get()), EBUSY);
  destroyReturned = true;
  holder.join();
  EXPECT_EQ(DestroyMutexAsALibraryDoes(mutex.get()), 0);
}
