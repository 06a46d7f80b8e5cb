// Memory a thread keeps from one attribute call to the next (buffers, texts
// of the change being made), so that a call takes nothing from the heap.
// Not for programs.
//
// A thread's own objects are destroyed at its end before the process's
// static objects, whose destructors may still read and write attributes
// (a tree writing its books' flags as the program quits): such a late call
// is given an object made for it, which lives as long as the process.
#ifndef PLATFORM_STORAGE_THREAD_KEPT_H
#define PLATFORM_STORAGE_THREAD_KEPT_H

namespace storage_detail {

// The calling thread's object of type T for the use `Use` (a tag type, one
// per use), made on the thread's first call.
template <typename T, typename Use>
T& ThreadKept() {
  thread_local bool gone = false;
  thread_local T* late = nullptr;
  if (gone) {
    if (late == nullptr) late = new T();
    return *late;
  }
  struct Holder {
    T object;
    ~Holder() { gone = true; }
  };
  thread_local Holder holder;
  return holder.object;
}

}  // namespace storage_detail

#endif
