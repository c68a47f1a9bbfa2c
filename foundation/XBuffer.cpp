/*
 * Holds bytes in one malloc'd block whose capacity is the size rounded up to a multiple of the
 * block size. Copies replace the block, while Resize keeps it whenever the new size lies within
 * one block below the current capacity.
 */
#include "XBuffer.h"

#include <cstdlib>
#include <cstring>

#include "XException.h"

// A block size of 0 becomes 1, so RoundUp never divides by zero.
XBuffer::XBuffer(uint32_t blockSize) : blockSize_(blockSize == 0 ? 1 : blockSize) {}

XBuffer::XBuffer(const void* data, uint32_t size, uint32_t blockSize) : XBuffer(blockSize) {
    CopyFrom(data, size);
}

XBuffer::XBuffer(const XBuffer& other) : XBuffer(other.blockSize_) { CopyFrom(other.data_, other.size_); }

XBuffer::~XBuffer() {
    free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

// Size 10 with block 8 gives (10+7)/8*8 = 16; 64-bit arithmetic turns overflow into a throw.
uint32_t XBuffer::RoundUp(uint32_t size, const char* failure) const {
    uint64_t rounded = (uint64_t(size) + blockSize_ - 1) / blockSize_ * blockSize_;
    if (rounded > UINT32_MAX) {
        throw XException(failure, 0);
    }
    return static_cast<uint32_t>(rounded);
}

void XBuffer::CopyFrom(const void* data, uint32_t size) {
    if (size == 0 || !data) {
        free(data_);
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
        return;
    }
    Alloc(size);
    memcpy(data_, data, size);
}

void XBuffer::Assign(const XBuffer& other) {
    // Alloc frees data_ before memcpy reads the source, so shared data must return here.
    if (&other == this || (other.data_ && other.data_ == data_)) {
        return;
    }
    CopyFrom(other.data_, other.size_);
}

// The old block is freed only after malloc succeeds, so a failed allocation leaves the buffer
// intact.
void XBuffer::Alloc(uint32_t size) {
    uint32_t capacity = RoundUp(size, "Failed to allocate memory.");
    uint8_t* fresh = nullptr;
    if (capacity > 0) {
        fresh = static_cast<uint8_t*>(malloc(capacity));
        if (!fresh) {
            throw XException("Failed to allocate memory.", 0);
        }
    }
    free(data_);
    data_ = fresh;
    capacity_ = capacity;
    size_ = size;
}

void XBuffer::Resize(uint32_t size) {
    uint32_t capacity = capacity_;
    // Signed: for an empty buffer capacity - blockSize lies below 0.
    if (!(int64_t(capacity_) - blockSize_ < size && size <= capacity_)) {
        capacity = RoundUp(size, "Failed to reallocate memory.");
    }
    if (capacity != capacity_) {
        if (capacity == 0) {
            free(data_);
            data_ = nullptr;
        } else {
            uint8_t* resized = static_cast<uint8_t*>(realloc(data_, capacity));
            if (!resized) {
                throw XException("Failed to reallocate memory.", 0);
            }
            data_ = resized;
        }
        capacity_ = capacity;
    }
    size_ = size;
}
