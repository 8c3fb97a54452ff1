#pragma once
// Reference-counted engine objects and the smart pointer that holds them.
//
// An object whose count drops to zero is not deleted at once: it waits on the
// released list until CollectGarbage runs at the end of the main-loop pass, so
// an object may drop the last reference to itself (or to something it still
// uses) in the middle of a frame. Taking a released object again revives it.
#include <cstddef>
#include <list>
#include <string>

class IPMMObject {
 public:
  virtual ~IPMMObject();

  virtual void AddRef();
  virtual void Release();
  virtual int GetSize() const = 0;
  virtual std::string GetClassName() const = 0;

  int GetRefCount() const { return refCount; }
  bool IsReleased() const { return released; }

  // Deletes every object on the released list, including those that the
  // destructors release on the way.
  static void CollectGarbage();
  // Writes the report of live and released objects to the log.
  static void DumpObjects();

  // Registry sizes, for diagnostics and tests.
  static size_t GetLiveCount();
  static size_t GetReleasedCount();
  // The classes whose counts the last dump keeps for the next one.
  static size_t GetDumpedClassCount();

 protected:
  IPMMObject();
  IPMMObject(const IPMMObject&) = delete;
  IPMMObject& operator=(const IPMMObject&) = delete;

 private:
  std::list<IPMMObject*>::iterator registryNode;
  std::list<IPMMObject*>::iterator releasedNode;
  bool released = false;
  int refCount = 0;
};

// Owning reference to a memory-managed object.
template <class T>
class CPRef {
 public:
  CPRef() = default;
  CPRef(T* object) : pointer(object) {  // NOLINT: implicit on purpose, as raw pointers are handed around
    if (pointer != nullptr) {
      pointer->AddRef();
    }
  }
  CPRef(const CPRef& other) : CPRef(other.pointer) {}
  template <class U>
  CPRef(const CPRef<U>& other) : CPRef(static_cast<T*>(other.Get())) {}
  ~CPRef() {
    if (pointer != nullptr) {
      pointer->Release();
    }
  }

  // Release comes before AddRef: assigning the object a reference already
  // holds only queues it for a moment and the AddRef revives it.
  CPRef& operator=(T* object) {
    if (pointer != nullptr) {
      pointer->Release();
    }
    pointer = object;
    if (pointer != nullptr) {
      pointer->AddRef();
    }
    return *this;
  }
  CPRef& operator=(const CPRef& other) { return *this = other.pointer; }

  T* Get() const { return pointer; }
  T* operator->() const { return pointer; }
  T& operator*() const { return *pointer; }
  explicit operator bool() const { return pointer != nullptr; }
  bool operator==(const CPRef& other) const { return pointer == other.pointer; }
  bool operator==(const T* other) const { return pointer == other; }

 private:
  T* pointer = nullptr;
};
