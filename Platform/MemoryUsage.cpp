#include "Platform/MemoryUsage.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORDAVAN_ASAN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORDAVAN_ASAN_ALLOCATOR 1
#endif

#ifdef KORDAVAN_ASAN_ALLOCATOR
// The sanitizer's runtime answers this; not every compiler ships its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t HeapBytesInUse() {
#ifdef KORDAVAN_ASAN_ALLOCATOR
  // Under AddressSanitizer its own allocator serves every block.
  return __sanitizer_get_current_allocated_bytes();
#else
  // The small blocks of the arenas and the large ones mapped on their own.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}
