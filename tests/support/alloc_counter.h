// Counts heap allocations made by the current thread while a scope is alive, so a test can prove a
// code path allocates nothing. The counting global operator new/delete live in alloc_counter.cpp.
#pragma once

namespace td::test {

// Counts every global operator new (all forms) and operator delete called on this thread while at
// least one counter is alive. Other threads are never counted. Counters may nest.
class AllocationCounter {
  public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations and deallocations on this thread since this counter was created.
    long allocations() const noexcept;
    long deallocations() const noexcept;

  private:
    long first_allocation_;
    long first_deallocation_;
};

}  // namespace td::test
