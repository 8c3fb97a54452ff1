#pragma once
// What all the scripts together hold: their Lua heaps, and the engine
// objects they made and keep (a model loaded, a screen made, a part found
// and held). Scripts are content that levels and mods bring, and the list
// may name many: whatever they do, what they hold stays inside one bound,
// far above what the game's own scripts need. Past it, the Lua allocation
// that would cross it fails ("not enough memory"), and so does the script
// function that would make or keep an object, the way it fails for a
// missing file; the game runs on.
#include <cstddef>

class CPScriptMemory {
 public:
  // The game's own scripts hold 29 MB at the most (measured over the whole
  // campaign): their Lua heaps 1.6 MB, the models and screens they keep the
  // rest.
  static constexpr size_t DEFAULT_BOUND = size_t{512} << 20;
  // An engine object that scripts keep counts at least this much, also one
  // they did not make (a part of a level, say), which they keep alive.
  static constexpr size_t LEAST_OBJECT_BYTES = 4096;

  static CPScriptMemory& GetInstance();

  size_t GetBound() const { return bound; }
  // Tests lower the bound to meet it quickly; so does the switch
  // KORDAVAN_SCRIPT_MEMORY (megabytes), which can only lower it.
  void SetBound(size_t bytes) { bound = bytes; }

  size_t GetUsed() const { return heapBytes + objectBytes; }
  size_t GetHeapBytes() const { return heapBytes; }
  size_t GetObjectBytes() const { return objectBytes; }
  // The most the scripts have held at once.
  size_t GetPeak() const { return peak; }
  bool HasRoomFor(size_t bytes) const { return GetUsed() <= bound && bytes <= bound - GetUsed(); }

  // A Lua heap grows (false, and nothing counted, when there is no room) or
  // gives memory back.
  bool GrowHeap(size_t bytes) { return Take(heapBytes, bytes); }
  void ShrinkHeap(size_t bytes) { Give(heapBytes, bytes); }
  // An engine object that scripts keep, counted until they let it go.
  bool TakeObject(size_t bytes) { return Take(objectBytes, bytes); }
  void ReturnObject(size_t bytes) { Give(objectBytes, bytes); }

  // Logs the most the scripts held, against the bound.
  void LogPeak() const;

 private:
  CPScriptMemory();
  void NotePeak();
  // Adds to one of the counts when the bound has room; takes from one.
  bool Take(size_t& count, size_t bytes);
  static void Give(size_t& count, size_t bytes);

  size_t bound = DEFAULT_BOUND;
  size_t heapBytes = 0;
  size_t objectBytes = 0;
  size_t peak = 0;
  size_t peakHeap = 0;
  size_t peakObjects = 0;
};

// What making something added to the process's heap, from the moment this
// is built: the cost of an object a script asks for. Never below zero (other
// threads may give memory back meanwhile).
class CPHeapGrowth {
 public:
  CPHeapGrowth();
  size_t Bytes() const;

 private:
  size_t start = 0;
};

// Whether the scripts may keep one more object at all; when they may not,
// logs that the running script's request is refused. Functions that make an
// object for a script ask this before they make it.
bool HasRoomForAnObject();
