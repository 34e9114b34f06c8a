// Replaces every form of the global operator new and delete for the whole test binary, forwarding
// to malloc/free (so AddressSanitizer still checks each block) and counting per thread.
#include "tests/support/alloc_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Plain thread-locals with constant initialisation: reading them never allocates, so they are safe
// to touch from inside operator new.
thread_local int t_active_counters = 0;
// Running totals of the thread, not set back when a counter starts or ends. Counters work with
// differences, which is what lets them nest.
thread_local long t_allocations = 0;
thread_local long t_deallocations = 0;

void note_allocation() noexcept {
    if (t_active_counters > 0) ++t_allocations;
}

// Deleting null is legal and frees nothing, so it is left out of the count.
void note_deallocation(void* block) noexcept {
    if (block != nullptr && t_active_counters > 0) ++t_deallocations;
}

// Returns null on failure and leaves counting and throwing to its callers. Both branches give
// blocks that free() accepts, so release() needs no alignment.
void* try_allocate(std::size_t size, std::size_t alignment) noexcept {
    if (size == 0) size = 1;  // every successful new returns a distinct block
    // malloc already aligns for max_align_t. Larger alignments are powers of two and multiples of
    // the pointer size, as posix_memalign demands.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* block = nullptr;
    return ::posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

// Follows the standard protocol for operator new: after a failure the installed handler may free
// memory and the request is tried again, until it succeeds, no handler is left or the handler
// throws.
void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* block = try_allocate(size, alignment)) {
            // Reached once per successful request, so failed tries do not raise the count.
            note_allocation();
            return block;
        }
        // Fetched again on each turn, because a handler may install another one or remove itself.
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// The nothrow forms share the retry loop, then turn bad_alloc, or whatever else a handler throws,
// into null.
void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate_or_throw(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void release(void* block) noexcept {
    note_deallocation(block);
    std::free(block);
}

constexpr std::size_t kDefault = alignof(std::max_align_t);

std::size_t as_size(std::align_val_t alignment) {
    return static_cast<std::size_t>(alignment);
}

}  // namespace

namespace td::test {

// The totals at this moment become the zero point that both getters subtract.
AllocationCounter::AllocationCounter() noexcept {
    ++t_active_counters;
    first_allocation_ = t_allocations;
    first_deallocation_ = t_deallocations;
}

// Lowers just the number of live counters. The totals stay, so an enclosing counter still includes
// what was counted in the inner scope.
AllocationCounter::~AllocationCounter() {
    --t_active_counters;
}

// Reads the total of the calling thread, so the difference has a meaning only on the thread that
// created the counter.
long AllocationCounter::allocations() const noexcept {
    return t_allocations - first_allocation_;
}

long AllocationCounter::deallocations() const noexcept {
    return t_deallocations - first_deallocation_;
}

}  // namespace td::test

void* operator new(std::size_t size) {
    return allocate_or_throw(size, kDefault);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size, kDefault);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_or_throw(size, as_size(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_or_throw(size, as_size(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, as_size(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, as_size(alignment));
}

void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
// The size is ignored, here and in the other sized forms, since free() needs just the pointer.
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
