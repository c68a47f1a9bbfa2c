/*
 * Replaces the program's global operator new and delete with versions over malloc and free. Each
 * new first asks Allows, which reads a file-scope limit. An AllocationLimit sets that limit when
 * constructed and resets it to zero, meaning unlimited, when destroyed.
 */
#include "AllocationLimit.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t limit = 0;  // 0: no limit

void* Allocate(std::size_t size) {
    if (!AllocationLimit::Allows(size)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bytes) { limit = bytes; }

AllocationLimit::~AllocationLimit() { limit = 0; }

// The check is strict: with a limit of 100, a 99-byte request passes and a 100-byte one throws.
bool AllocationLimit::Allows(std::size_t size) { return limit == 0 || size < limit; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
