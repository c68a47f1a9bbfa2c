/*
 * These tests cover XVector, a vector of element pointers that it does not delete on its own, and
 * XBuffer, a byte buffer whose capacity moves in whole blocks. XVector grows and shrinks its slot
 * array by its step, keeps comparator order on Insert, and searches by pointer, comparator or
 * match function. Item counts its destructions and carries a tag, so Tags can show the order of
 * equal values. The tests swap the global XVectorStorage::Reallocate hook for a failing or a
 * recording function and restore it, because later tests share it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "XBuffer.h"
#include "XException.h"
#include "XString.h"
#include "XVector.h"

namespace {

// The tag makes equal values distinguishable in Tags, and the virtual destructor bumps the shared
// destroyed counter that the DeleteAll test reads.
struct Item {
    Item(int v, int t = 0) : value(v), tag(t) {}
    virtual ~Item() { ++destroyed; }
    int value;
    int tag;  // tells equal values apart
    static int destroyed;
};
int Item::destroyed = 0;

// Orders by the sign of the difference of the values; the small test values keep the subtraction
// in range.
int ByValue(const Item* a, const Item* b) { return a->value - b->value; }
// Zero means the element's value equals the key, which is what FindMatch looks for.
int MatchValue(const Item* e, const int* key) { return e->value - *key; }

// Encodes each element as value*10 + tag in iterator order, so Item(2, 3) reads 23; this relies on
// tags staying below 10.
std::vector<int> Tags(const XVector<Item>& v) {
    std::vector<int> out;
    XVectorIterator<Item> it(v);
    while (Item* e = it.Next()) out.push_back(e->value * 10 + e->tag);
    return out;
}

// Stands in for exhausted memory: every array resize fails.
void* FailingReallocate(void*, size_t) { return nullptr; }

// Records each array resize as its size in slots, negative for a fresh array.
std::vector<int> resizes;
// Dividing by sizeof(void*) turns the byte count into slots, because the array holds element
// pointers; a null block means a first allocation, recorded as negative.
void* RecordingReallocate(void* block, size_t bytes) {
    int slots = static_cast<int>(bytes / sizeof(void*));
    resizes.push_back(block ? slots : -slots);
    return realloc(block, bytes);
}

}  // namespace

TEST(XVector, GrowsAndShrinksByItsStep) {
    Item a(1), b(2), c(3);
    XVector<Item> one(0);  // growBy 0 counts as 1
    uint32_t count = 99;
    // With no elements there is no array at all, so GetData returns null and overwrites the
    // sentinel 99 with 0.
    EXPECT_EQ(one.GetData(&count), nullptr);
    EXPECT_EQ(count, 0u);
    one.Append(&a);
    one.Append(&b);
    EXPECT_EQ(one.Count(), 2u);

    XVector<Item> v(2);
    v.Append(&a);
    v.InsertAt(0, &b);
    v.InsertAt(99, &c);  // past the end appends
    // Traced: a is 10, b inserted at 0 goes in front of it, and c at index 99 lands last, giving
    // 20, 10, 30.
    EXPECT_EQ(Tags(v), (std::vector<int>{20, 10, 30}));
    v.Remove(&b);
    v.Remove(&b);  // absent: nothing
    EXPECT_EQ(Tags(v), (std::vector<int>{10, 30}));
    v.RemoveAt(0);
    v.RemoveAt(0);
    EXPECT_EQ(v.GetData(&count), nullptr);  // empty again: the array is gone
    v.Append(&c);
    EXPECT_NE(v.GetData(&count), nullptr);
    EXPECT_EQ(count, 1u);
}

TEST(XVector, ResizesOnEveryStepAroundABoundary) {
    Item a(1), b(2), c(3);
    XVector<Item> v(2);
    // The hook is global, so it is saved here and put back before the checks, leaving later tests
    // with the real allocator.
    auto saved = XVectorStorage::Reallocate;
    XVectorStorage::Reallocate = RecordingReallocate;
    resizes.clear();
    for (Item* e : {&a, &b, &c}) v.Append(e);
    v.RemoveAt(2);  // the count falls to capacity - growBy: shrink
    v.Append(&c);
    v.RemoveAt(2);
    v.RemoveAt(0);
    v.RemoveAt(0);  // empty: the array is freed, not resized
    v.Append(&a);   // a fresh array of growBy slots
    XVectorStorage::Reallocate = saved;
    // With a step of 2: the first Append makes 2 slots (-2), the third needs 4, RemoveAt to 2
    // gives 2, Append gives 4 again, and RemoveAt gives 2. RemoveAt to 1 leaves capacity alone
    // because 1 is not 2 - 2, the free at 0 is not recorded, and the last Append starts a fresh
    // array (-2).
    EXPECT_EQ(resizes, (std::vector<int>{-2, 4, 2, 4, 2, -2}));
    EXPECT_EQ(Tags(v), (std::vector<int>{10}));
}

TEST(XVector, SortedInsertKeepsEqualElementsInArrivalOrder) {
    struct Case { std::vector<int> values; std::vector<int> expected; };  // value*10 + arrival
    const Case cases[] = {
        {{3, 1, 2, 2}, {11, 22, 23, 30}},
        {{2, 2, 2, 1, 3, 2}, {13, 20, 21, 22, 25, 34}},
        {{5, 4, 3, 2, 1}, {14, 23, 32, 41, 50}},
    };
    for (const Case& c : cases) {
        std::vector<Item> items;
        // Reserving up front stops emplace_back from reallocating, which would leave the pointers
        // already stored in v dangling.
        items.reserve(c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) items.emplace_back(c.values[i], static_cast<int>(i));
        XVector<Item> v(5, ByValue);
        for (Item& item : items) v.Insert(&item);
        EXPECT_EQ(Tags(v), c.expected);
    }
}

TEST(XVector, SearchesSortedAndUnsorted) {
    XVector<Item> empty(1, ByValue);
    uint32_t index = 99;
    Item key(4);
    // A search in an empty vector finds nothing and reports index 0.
    EXPECT_EQ(empty.BinarySearch(&key, &index), nullptr);
    EXPECT_EQ(index, 0u);

    Item a(1), b(3), c(5), d(7);
    XVector<Item> v(2, ByValue);
    for (Item* e : {&c, &a, &d, &b}) v.Insert(e);
    struct Case { int key; Item* found; uint32_t index; };
    // Sorted contents are 1, 3, 5, 7. An absent key reports where the search stopped: 0 for key 0,
    // 2 for key 4, and 3 for key 9, the last slot rather than one past it.
    for (const Case& t : {Case{5, &c, 2}, Case{1, &a, 0}, Case{7, &d, 3}, Case{0, nullptr, 0},
                          Case{4, nullptr, 2}, Case{9, nullptr, 3}}) {
        Item k(t.key);
        EXPECT_EQ(v.BinarySearch(&k, &index), t.found) << t.key;
        EXPECT_EQ(index, t.index) << t.key;
    }
    Item another5(5, 1);
    // another5 compares equal to c, so c is returned and nothing is inserted; the Tags check below
    // shows no 51.
    EXPECT_EQ(v.FindOrInsert(&another5), &c);
    Item six(6);
    // An absent element is inserted in order and returned itself, landing between 5 and 7.
    EXPECT_EQ(v.FindOrInsert(&six), &six);
    EXPECT_EQ(Tags(v), (std::vector<int>{10, 30, 50, 60, 70}));

    // Unsorted Find compares pointers; FindMatch compares by the match function.
    Item x(1), y(2), z(1);
    XVector<Item> u(1);
    for (Item* e : {&x, &y, &z}) u.Append(e);
    EXPECT_TRUE(u.Find(&z, &index));
    EXPECT_EQ(index, 2u);
    Item stranger(2);
    EXPECT_FALSE(u.Find(&stranger, &index));
    int one = 1;
    EXPECT_EQ(u.FindMatch(&one, MatchValue), &x);
    // Passing &x as the last argument makes the search continue past x, so it finds z, the next
    // element with value 1, at index 2.
    EXPECT_EQ(u.FindMatch(&one, MatchValue, &index, &x), &z);
    EXPECT_EQ(index, 2u);
    int three = 3;
    EXPECT_EQ(u.FindMatch(&three, MatchValue, &index), nullptr);
}

TEST(XVector, KeepsStringsInSignedByteOrder) {
    XString a("b"), b("a"), c("\xE9"), d("B");
    XVector<XString> v(20, XString::CompareStrings);
    for (XString* s : {&a, &b, &c, &d}) v.Insert(s);
    std::string order;
    XVectorIterator<XString> it(v);
    while (XString* s = it.Next()) order += s->CStr();
    // The byte 0xE9 is negative as a signed char, so it sorts before 'B' (66), and 'B' sorts
    // before the lowercase letters.
    EXPECT_EQ(order, "\xE9" "Bab");
}

TEST(XVector, DeleteAllStopsAtTheFirstNullElement) {
    XVector<Item> v(1);
    v.Append(new Item(1));
    v.Append(nullptr);
    Item kept(3);
    v.Append(&kept);
    // Earlier tests destroyed Items, so the counter is reset to count only what DeleteAll deletes.
    Item::destroyed = 0;
    XVector<Item>::DeleteAll(&v);
    // Only the heap Item before the null is deleted; kept is never reached, yet the vector is
    // still left empty.
    EXPECT_EQ(Item::destroyed, 1);
    EXPECT_EQ(v.Count(), 0u);
    XVectorIterator<Item> it(v);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(XVector, FailedGrowthLeavesTheVectorAsItWas) {
    Item a(1), b(2), c(3);
    XVector<Item> v(2);
    v.Append(&a);
    v.Append(&b);
    auto saved = XVectorStorage::Reallocate;
    XVectorStorage::Reallocate = FailingReallocate;
    try {
        v.Append(&c);
        ADD_FAILURE();
    } catch (XException& e) {
        EXPECT_STREQ(e.what(), "Failed to reallocate memory.");
        // Code() is 0 for this allocation failure; only the message identifies it.
        EXPECT_EQ(e.Code(), 0u);
    }
    XVector<Item> fresh(1);
    // A vector with no array fails too, because its first allocation also goes through the hook.
    EXPECT_THROW(fresh.Append(&c), XException);
    XVectorStorage::Reallocate = saved;
    EXPECT_EQ(Tags(v), (std::vector<int>{10, 20}));
    // The capacity was not raised: the next growth really makes room.
    for (int i = 0; i < 100; ++i) v.Append(&c);
    EXPECT_EQ(v.Count(), 102u);
    EXPECT_EQ(v.At(101), &c);
}

TEST(XBuffer, CapacityFollowsTheBlockSize) {
    XBuffer buffer(50);
    struct Step { uint32_t size; uint32_t capacity; };
    // Capacity is the size rounded up to whole 50-byte blocks: 10 and 45 take 50, 51 takes 100,
    // shrinking to 40 drops back to 50, and 0 frees everything.
    for (const Step& s : {Step{10, 50}, Step{45, 50}, Step{51, 100}, Step{40, 50}, Step{0, 0}}) {
        buffer.Resize(s.size);
        EXPECT_EQ(buffer.Size(), s.size);
        EXPECT_EQ(buffer.Capacity(), s.capacity) << s.size;
    }
    buffer.Resize(3);
    memcpy(buffer.Data(), "abc", 3);
    buffer.Resize(120);
    // Growing from 3 to 120 bytes keeps the bytes already written.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), 3), "abc");
    buffer.Alloc(0);
    EXPECT_EQ(buffer.Data(), nullptr);
    buffer.Alloc(101);
    // Alloc also rounds up to the block size: 101 bytes take three blocks, 150.
    EXPECT_EQ(buffer.Capacity(), 150u);
}

TEST(XBuffer, CopiesOwnTheirBytes) {
    XBuffer source("photo", 5, 50);
    XBuffer copy(source);
    // A copy keeps the source's block size but gets its own storage, as the differing Data
    // pointers show.
    EXPECT_EQ(copy.BlockSize(), 50u);
    EXPECT_NE(copy.Data(), source.Data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Data()), copy.Size()), "photo");
    XBuffer target(10);
    target.Assign(source);
    EXPECT_EQ(target.Size(), 5u);
    // Assign keeps the target's block size, so 5 bytes sit in a 10-byte capacity.
    EXPECT_EQ(target.Capacity(), 10u);
    target.Assign(target);
    EXPECT_EQ(target.Size(), 5u);
    target.Assign(XBuffer(10));
    EXPECT_EQ(target.Data(), nullptr);
    EXPECT_EQ(target.Size(), 0u);
    // Copying an empty buffer allocates nothing.
    EXPECT_EQ(XBuffer(XBuffer(7)).Data(), nullptr);
}
