// What the kits' handlers for the child of fork() use to start the child's
// state afresh. Until it calls exec, a child of a threaded process may do only
// what a signal handler may: a thread of the parent that did not come along
// may have held a lock of the allocator at the fork, and in the child nothing
// is left to let it go, so a handler that allocates or frees can wait for ever.
#ifndef PLATFORM_SUPPORT_FORK_CHILD_H
#define PLATFORM_SUPPORT_FORK_CHILD_H

#include <memory>
#include <new>
#include <type_traits>

namespace platform_detail {

// Makes `object` anew in place, as its default constructor makes it, without
// running its destructor: what it held (heap blocks, a lock another thread
// held) is left where it is. Only types whose default constructor cannot
// fail are taken, which for the standard library's containers, strings,
// locks and threads is a constructor that does not touch the heap.
template <typename T>
void RemakeInChild(T& object) noexcept {
  static_assert(std::is_nothrow_default_constructible<T>::value,
                "a child of fork() remakes only what is made without the heap");
  ::new (static_cast<void*>(std::addressof(object))) T();
}

}  // namespace platform_detail

#endif
