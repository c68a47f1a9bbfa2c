#include "XVector.h"

#include <cstdlib>
#include <cstring>

#include "XException.h"

void* (*XVectorStorage::Reallocate)(void* block, size_t bytes) = realloc;

void XVectorStorage::OpenSlot(uint32_t index) {
    if (count_ == capacity_) {
        // Raise the capacity only once the larger array exists, so a failed
        // growth leaves a vector whose capacity still matches its array.
        const char* failure = slots_ ? "Failed to reallocate memory." : "Failed to allocate memory.";
        if (capacity_ > UINT32_MAX - growBy_) {
            throw XException(failure, 0);
        }
        uint32_t capacity = capacity_ + growBy_;
        void** grown = static_cast<void**>(Reallocate(slots_, size_t(capacity) * sizeof(void*)));
        if (!grown) {
            throw XException(failure, 0);
        }
        slots_ = grown;
        capacity_ = capacity;
    }
    memmove(slots_ + index + 1, slots_ + index, size_t(count_ - index) * sizeof(void*));
    ++count_;
}

void XVectorStorage::CloseSlot(uint32_t index) {
    memmove(slots_ + index, slots_ + index + 1, size_t(count_ - index - 1) * sizeof(void*));
    --count_;
    if (count_ == capacity_ - growBy_) {
        uint32_t capacity = capacity_ - growBy_;
        if (capacity == 0) {
            Clear();
            return;
        }
        // A smaller array that cannot be had is no failure: the larger one
        // stays, with its capacity.
        if (void** shrunk = static_cast<void**>(Reallocate(slots_, size_t(capacity) * sizeof(void*)))) {
            slots_ = shrunk;
            capacity_ = capacity;
        }
    }
}

void XVectorStorage::Clear() {
    free(slots_);
    slots_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}
