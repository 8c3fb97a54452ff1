/* A library that destroys a mutex as a driver does: its call goes to
   pthread_mutex_destroy by name, and so reaches the program's own
   (Platform/MutexDestroy.h), which the program exports. */
#include <pthread.h>

int DestroyMutexAsALibraryDoes(pthread_mutex_t* mutex) { return pthread_mutex_destroy(mutex); }
