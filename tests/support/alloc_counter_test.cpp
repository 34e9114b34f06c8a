// Checks the allocation counter itself, so a test that expects zero allocations cannot pass just
// because the counter misses a form of operator new.
#include "tests/support/alloc_counter.h"

#include "tests/support/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks pass through here so the optimiser cannot drop an allocation whose result is unused.
void* volatile g_sink = nullptr;

// An alignment of 64 is above what plain operator new promises on common platforms, so a new
// expression for this type picks the align_val_t forms by itself.
struct alignas(64) OverAligned {
    char bytes[64];
};

// The function must make exactly one allocation and one matching release, since the test expects 1
// and 1 for each case.
struct FormCase {
    const char* name;
    std::function<void()> allocate_and_free;
};

// Each case runs under its own fresh counter, and the trace names the form whose count is off.
TEST(AllocationCounter, CountsEveryFormOfNewAndDelete) {
    // Large enough to take the posix_memalign branch of the replaced operators instead of the
    // malloc one.
    constexpr auto kAlign = std::align_val_t{64};
    // Built before a counter exists, so the allocations of the vector and the std::function
    // objects stay out of the counts.
    const std::vector<FormCase> cases = {
        {"plain",
         [] {
             g_sink = ::operator new(24);
             ::operator delete(g_sink);
         }},
        {"sized delete",
         [] {
             g_sink = ::operator new(24);
             ::operator delete(g_sink, 24);
         }},
        {"array",
         [] {
             g_sink = ::operator new[](24);
             ::operator delete[](g_sink);
         }},
        {"sized array delete",
         [] {
             g_sink = ::operator new[](24);
             ::operator delete[](g_sink, 24);
         }},
        {"nothrow",
         [] {
             g_sink = ::operator new(24, std::nothrow);
             ::operator delete(g_sink, std::nothrow);
         }},
        {"nothrow array",
         [] {
             g_sink = ::operator new[](24, std::nothrow);
             ::operator delete[](g_sink, std::nothrow);
         }},
        {"aligned",
         [=] {
             g_sink = ::operator new(64, kAlign);
             ::operator delete(g_sink, kAlign);
         }},
        {"aligned sized delete",
         [=] {
             g_sink = ::operator new(64, kAlign);
             ::operator delete(g_sink, 64, kAlign);
         }},
        {"aligned array",
         [=] {
             g_sink = ::operator new[](64, kAlign);
             ::operator delete[](g_sink, kAlign);
         }},
        {"aligned sized array delete",
         [=] {
             g_sink = ::operator new[](64, kAlign);
             ::operator delete[](g_sink, 64, kAlign);
         }},
        {"aligned nothrow",
         [=] {
             g_sink = ::operator new(64, kAlign, std::nothrow);
             ::operator delete(g_sink, kAlign, std::nothrow);
         }},
        {"aligned nothrow array",
         [=] {
             g_sink = ::operator new[](64, kAlign, std::nothrow);
             ::operator delete[](g_sink, kAlign, std::nothrow);
         }},
        {"zero bytes",
         [] {
             // A request for no bytes must still return a real block. With null the delete would
             // go uncounted and the case would show 0 releases.
             g_sink = ::operator new(0);
             ::operator delete(g_sink);
         }},
        {"new expression of an over-aligned type",
         [] {
             // Deleted through the typed pointer, because deleting through the void pointer in
             // g_sink would be undefined and would lose the type's alignment.
             auto* object = new OverAligned;
             g_sink = object;
             delete object;
         }},
        {"std::string beyond the small buffer",
         [] {
             // 100 characters exceed the space a string keeps inside itself, so one heap block is
             // needed. It is released when the lambda returns, while the counter is still alive.
             std::string text(100, 'x');
             g_sink = text.data();
         }},
        {"std::make_shared",
         [] {
             // make_shared places the value and its reference counts in one block in the common
             // libraries, hence one allocation and not two.
             auto shared = std::make_shared<long>(7);
             g_sink = shared.get();
         }},
    };
    for (const FormCase& form : cases) {
        SCOPED_TRACE(form.name);
        // The totals are copied out so that the checks run after the counter is gone and nothing
        // they allocate can slip into the result.
        long allocations = 0;
        long deallocations = 0;
        {
            const td::test::AllocationCounter counter;
            form.allocate_and_free();
            allocations = counter.allocations();
            deallocations = counter.deallocations();
        }
        EXPECT_EQ(allocations, 1);
        EXPECT_EQ(deallocations, 1);
    }
}

// 200 is no multiple of 256, which posix_memalign allows, so size and alignment are shown to be
// independent.
TEST(AllocationCounter, AlignedBlocksAreAligned) {
    void* block = ::operator new (200, std::align_val_t{256});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 256, 0u);
    ::operator delete (block, std::align_val_t{256});
}

// The outer scope sees two allocations, the values 2 and 3, and two releases, the value 3 and the
// older value 1. The inner scope sees just the value 3 come and go.
TEST(AllocationCounter, CountsOnlyWhileAliveAndNests) {
    // Allocated with no counter alive but deleted inside the outer scope, where its release
    // counts: calls are counted, not matched pairs.
    int* made_before = new int(1);
    g_sink = made_before;
    int* made_in_outer = nullptr;
    long outer_allocations = 0;
    long outer_deallocations = 0;
    long inner_allocations = 0;
    long inner_deallocations = 0;
    {
        const td::test::AllocationCounter outer;
        made_in_outer = new int(2);
        g_sink = made_in_outer;
        {
            const td::test::AllocationCounter inner;
            int* made_in_inner = new int(3);
            g_sink = made_in_inner;
            delete made_in_inner;
            inner_allocations = inner.allocations();
            inner_deallocations = inner.deallocations();
        }
        delete made_before;
        outer_allocations = outer.allocations();
        outer_deallocations = outer.deallocations();
    }
    // Outside every counter: must not disturb the next counter's totals.
    delete made_in_outer;
    // Starts at -1 so that the expected 0 can come only from the counter.
    long later_allocations = -1;
    long later_deallocations = -1;
    {
        const td::test::AllocationCounter later;
        later_allocations = later.allocations();
        later_deallocations = later.deallocations();
    }
    EXPECT_EQ(inner_allocations, 1);
    EXPECT_EQ(inner_deallocations, 1);
    EXPECT_EQ(outer_allocations, 2);
    EXPECT_EQ(outer_deallocations, 2);
    EXPECT_EQ(later_allocations, 0);
    EXPECT_EQ(later_deallocations, 0);
}

TEST(AllocationCounter, IgnoresOtherThreads) {
    // Skips with the given reason where threads cannot be started.
    if (const char* why = td::test::cannot_start_threads()) GTEST_SKIP() << why;
    // Hands control back and forth: 0 while the worker waits, 1 once the counter is alive, 2 when
    // the worker has made its allocations.
    std::atomic<int> stage{0};
    // Started before the counter is created, because starting a std::thread may allocate on this
    // thread and would spoil the expected 0.
    std::thread worker([&stage] {
        while (stage.load() != 1) std::this_thread::yield();
        // The 100 integers and the growing vector are allocated while the other thread's counter
        // is alive, the very case that must not be counted.
        std::vector<std::unique_ptr<int>> blocks;
        for (int i = 0; i < 100; ++i) blocks.push_back(std::make_unique<int>(i));
        stage.store(2);
    });
    long allocations = -1;
    {
        const td::test::AllocationCounter counter;
        stage.store(1);
        while (stage.load() != 2) std::this_thread::yield();
        // Read after stage 2, when the worker's allocations have certainly happened, and before
        // the join, which stays outside the counted scope.
        allocations = counter.allocations();
    }
    worker.join();
    EXPECT_EQ(allocations, 0);
}

}  // namespace
