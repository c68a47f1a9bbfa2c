// XVector<T>: a growable array of T pointers, the container of all code that
// is not written against Qt.
//
// Without a comparator the vector keeps insertion order. With one it keeps
// itself sorted by it, finds elements by bisection, and puts a new element
// behind every element that compares equal to it (equal elements keep the
// order in which they came). The array grows and shrinks by the fixed step
// growBy (0 counts as 1).
//
// The vector does not own its elements: destroying it, removing elements or
// clearing it frees only the array. DeleteAll is the one operation that
// destroys the elements (through their own, virtual, destructors).
//
// A growth that cannot get memory throws XException ("Failed to allocate
// memory." for the first array, "Failed to reallocate memory." for a larger
// one) and leaves the vector exactly as it was. One thread; no locks.
#pragma once

#include <cstddef>
#include <cstdint>

// Negative when a orders before b, 0 when equal, positive when after.
template <class T>
using XVectorCompare = int (*)(const T* a, const T* b);

// Keeps FindMatch from deducing the key type from the key argument.
template <class K>
struct XVectorKey {
    using Type = K;
};

// The untyped storage under every XVector<T>: the array, its growth and
// shrink by the step, and the moving of slots.
class XVectorStorage {
public:
    // The heap resize the array goes through; tests replace it to stand in
    // for exhausted memory. Same contract as realloc.
    static void* (*Reallocate)(void* block, size_t bytes);

protected:
    explicit XVectorStorage(uint32_t growBy) : growBy_(growBy == 0 ? 1 : growBy) {}
    ~XVectorStorage() { Clear(); }
    XVectorStorage(const XVectorStorage&) = delete;
    XVectorStorage& operator=(const XVectorStorage&) = delete;

    // Opens a slot at index (index <= count), growing first when full.
    void OpenSlot(uint32_t index);
    // Closes the slot at index and shrinks by the step when the count falls
    // to capacity - growBy.
    void CloseSlot(uint32_t index);
    void Clear();

    void** slots_ = nullptr;  // owned; null while the capacity is 0
    uint32_t growBy_;         // growth step in slots, at least 1
    uint32_t capacity_ = 0;   // slots in the array
    uint32_t count_ = 0;      // slots in use, from the front
};

template <class T>
class XVector : public XVectorStorage {
public:
    explicit XVector(uint32_t growBy = 1, XVectorCompare<T> compare = nullptr)
        : XVectorStorage(growBy), compare_(compare) {}
    virtual ~XVector() = default;

    uint32_t Count() const { return count_; }
    // The caller keeps index below the count.
    T* At(uint32_t index) const { return static_cast<T*>(slots_[index]); }
    // The element array (null when none was ever allocated); *count gets the count.
    T** GetData(uint32_t* count) const {
        *count = count_;
        return reinterpret_cast<T**>(slots_);
    }

    T* Append(T* item) { return InsertAt(count_, item); }
    // Unsorted: Append. Sorted: behind the last element not ordering after item.
    T* Insert(T* item);
    // An index at or past the count appends.
    T* InsertAt(uint32_t index, T* item) {
        if (index > count_) {
            index = count_;
        }
        OpenSlot(index);
        slots_[index] = item;
        return item;
    }
    void RemoveAt(uint32_t index) { CloseSlot(index); }
    // An absent item changes nothing.
    void Remove(T* item) {
        uint32_t index;
        if (Find(item, &index)) {
            RemoveAt(index);
        }
    }
    // Frees the array; count and capacity become 0.
    void RemoveAll() { Clear(); }

    // Sorted: BinarySearch for an equal element; unsorted: the first slot
    // holding the same pointer. True when found, with its position in *index.
    bool Find(const T* item, uint32_t* index) const;
    // Linear scan from the front: the first element e with match(e, key) == 0
    // that is not skip; null when none.
    // The key's type follows from match (any key pointer that converts).
    template <class K>
    T* FindMatch(const typename XVectorKey<K>::Type* key, int (*match)(const T* element, const K* key),
                 uint32_t* index = nullptr, const T* skip = nullptr) const;
    // Sorted vectors only: the element equal to item, or item after inserting it.
    T* FindOrInsert(T* item);
    // Sorted vectors only: the element e with compare(key, e) == 0, or null.
    // *index gets its position or, when absent, the last position probed (0
    // for an empty vector).
    T* BinarySearch(const T* key, uint32_t* index = nullptr) const;

    // Destroys the elements from the front, stopping at the first null one,
    // then frees the array.
    static void DeleteAll(XVector* vector);

private:
    XVectorCompare<T> compare_;  // null: insertion order
};

// A forward walk over a vector that must not change meanwhile.
template <class T>
class XVectorIterator {
public:
    explicit XVectorIterator(const XVector<T>& vector) : data_(vector.GetData(&count_)) {}
    // The next element; null after the last.
    T* Next() { return index_ < count_ ? data_[index_++] : nullptr; }

private:
    uint32_t count_ = 0;  // snapshot of the vector's count
    T** data_;            // snapshot of its array; null when it has none
    uint32_t index_ = 0;
};

template <class T>
template <class K>
T* XVector<T>::FindMatch(const typename XVectorKey<K>::Type* key, int (*match)(const T*, const K*),
                         uint32_t* index, const T* skip) const {
    for (uint32_t i = 0; i < count_; ++i) {
        T* element = At(i);
        if (element != skip && match(element, key) == 0) {
            if (index) {
                *index = i;
            }
            return element;
        }
    }
    return nullptr;
}

template <class T>
T* XVector<T>::BinarySearch(const T* key, uint32_t* index) const {
    uint32_t mid = 0;
    if (count_ > 0) {
        // Signed bounds: high falls to -1 when the key orders before everything.
        int64_t low = 0;
        int64_t high = int64_t(count_) - 1;
        while (low <= high) {
            mid = static_cast<uint32_t>((low + high) / 2);
            int r = compare_(key, At(mid));
            if (r == 0) {
                if (index) {
                    *index = mid;
                }
                return At(mid);
            }
            if (r < 0) {
                if (mid == 0) {
                    break;
                }
                high = int64_t(mid) - 1;
            } else {
                low = int64_t(mid) + 1;
            }
        }
    }
    if (index) {
        *index = mid;
    }
    return nullptr;
}

template <class T>
T* XVector<T>::Insert(T* item) {
    if (!compare_) {
        return Append(item);
    }
    uint32_t p = 0;
    if (BinarySearch(item, &p)) {
        while (p < count_ && compare_(item, At(p)) == 0) {
            ++p;
        }
    } else {
        while (p < count_ && compare_(item, At(p)) >= 0) {
            ++p;
        }
        if (p < count_) {
            while (p > 0 && compare_(item, At(p - 1)) < 0) {
                --p;
            }
        }
    }
    return InsertAt(p, item);
}

template <class T>
bool XVector<T>::Find(const T* item, uint32_t* index) const {
    if (compare_) {
        return BinarySearch(item, index) != nullptr;
    }
    for (uint32_t i = 0; i < count_; ++i) {
        if (slots_[i] == item) {
            *index = i;
            return true;
        }
    }
    return false;
}

template <class T>
T* XVector<T>::FindOrInsert(T* item) {
    if (T* found = BinarySearch(item)) {
        return found;
    }
    return Insert(item);
}

template <class T>
void XVector<T>::DeleteAll(XVector* vector) {
    for (uint32_t i = 0; i < vector->count_ && vector->slots_[i]; ++i) {
        delete vector->At(i);
    }
    vector->Clear();
}
