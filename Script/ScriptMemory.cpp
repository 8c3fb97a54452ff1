/*
 * Keeps one process-wide count of script memory, split into Lua heaps and engine objects, against
 * a bound that an environment variable can lower. Take refuses any growth past the bound, Give
 * never goes below zero, and every successful take updates the peaks. CPHeapGrowth measures how
 * much the process heap grew after it was built.
 */
#include "Script/ScriptMemory.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/MemoryUsage.h"
#include "Script/LuaScript.h"

CPScriptMemory& CPScriptMemory::GetInstance() {
  // Lives until exit: scripts' states may still close during static destruction.
  static CPScriptMemory* memory = new CPScriptMemory();
  return *memory;
}

CPScriptMemory::CPScriptMemory() {
  if (const char* megabytes = std::getenv("KORDAVAN_SCRIPT_MEMORY")) {
    const int lowered = ParseInt(megabytes);
    // Only values from 1 to 511 apply, so "128" gives 134217728 bytes. Zero, larger numbers or
    // unparsable text leave the bound at 512 MB.
    if (lowered > 0 && static_cast<size_t>(lowered) < (DEFAULT_BOUND >> 20)) {
      bound = static_cast<size_t>(lowered) << 20;
    }
  }
}

void CPScriptMemory::NotePeak() {
  // Each peak is tracked on its own, so peakHeap and peakObjects may come from different moments
  // and need not add up to peak.
  peak = std::max(peak, GetUsed());
  peakHeap = std::max(peakHeap, heapBytes);
  peakObjects = std::max(peakObjects, objectBytes);
}

bool CPScriptMemory::Take(size_t& count, size_t bytes) {
  if (!HasRoomFor(bytes)) {
    return false;
  }
  count += bytes;
  NotePeak();
  return true;
}

// Giving back more than was counted leaves the count at zero.
void CPScriptMemory::Give(size_t& count, size_t bytes) { count -= std::min(bytes, count); }

void CPScriptMemory::LogPeak() const {
  constexpr double MEGABYTE = 1024.0 * 1024.0;
  LOG_PRINT(3, "Scripts held at most %.1f MB of their %.0f MB (Lua heaps at most %.1f MB, engine objects %.1f MB)\n",
            static_cast<double>(peak) / MEGABYTE, static_cast<double>(bound) / MEGABYTE,
            static_cast<double>(peakHeap) / MEGABYTE, static_cast<double>(peakObjects) / MEGABYTE);
}

CPHeapGrowth::CPHeapGrowth() : start(HeapBytesInUse()) {}

size_t CPHeapGrowth::Bytes() const {
  const size_t now = HeapBytesInUse();
  return now > start ? now - start : 0;
}

bool HasRoomForAnObject() {
  const CPScriptMemory& scripts = CPScriptMemory::GetInstance();
  // This only checks for room and takes nothing; the object is charged later, when a reference on
  // it is taken.
  if (scripts.HasRoomFor(CPScriptMemory::LEAST_OBJECT_BYTES)) {
    return true;
  }
  LOG_PRINT(0, "%s: no object made: all scripts hold %zu bytes of their %zu\n", RunningScriptName().c_str(),
            scripts.GetUsed(), scripts.GetBound());
  return false;
}
