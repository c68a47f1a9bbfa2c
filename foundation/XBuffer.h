// XBuffer: a growable byte buffer whose capacity is its size rounded up to a
// whole number of blocks (the data-access layer returns binary column values,
// photos, in one with blocks of 50 bytes).
//
// Owns its bytes. A failed allocation throws XException ("Failed to allocate
// memory." from the constructors and Alloc, "Failed to reallocate memory."
// from Resize) and leaves the buffer as it was. One thread; no locks.
#pragma once

#include <cstdint>

class XBuffer {
public:
    explicit XBuffer(uint32_t blockSize);
    // A copy of size bytes of data.
    XBuffer(const void* data, uint32_t size, uint32_t blockSize);
    // Same block size, a copy of the other's bytes.
    XBuffer(const XBuffer& other);
    XBuffer& operator=(const XBuffer& other) {
        Assign(other);
        return *this;
    }
    ~XBuffer();

    // Replaces the bytes by a copy of the other's; an empty source frees them.
    void Assign(const XBuffer& other);
    // Drops the bytes and allocates room for size undefined bytes.
    void Alloc(uint32_t size);
    // Changes the size, keeping the bytes that remain. The capacity stays
    // while size lies within its last block; otherwise it becomes size
    // rounded up to the block size.
    void Resize(uint32_t size);

    uint8_t* Data() { return data_; }  // null when empty
    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t BlockSize() const { return blockSize_; }

private:
    // Throws failure when the rounded size does not fit 32 bits.
    uint32_t RoundUp(uint32_t size, const char* failure) const;
    void CopyFrom(const void* data, uint32_t size);

    uint8_t* data_ = nullptr;  // owned; null while the capacity is 0
    uint32_t size_ = 0;        // bytes in use
    uint32_t blockSize_;       // allocation granule, at least 1
    uint32_t capacity_ = 0;    // allocated bytes: size_ rounded up to blockSize_
};
