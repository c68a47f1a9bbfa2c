// For the data-access tests: makes memory run out on request. While an
// AllocationLimit lives, every operator new of at least `bytes` throws
// std::bad_alloc, as a read of a long value does when the machine has no room
// for it. The program's own operator new and delete are replaced for this test
// program only (both over malloc and free). One thread.
#pragma once

#include <cstddef>

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    // Whether an allocation of size may be made now.
    static bool Allows(std::size_t size);
};
