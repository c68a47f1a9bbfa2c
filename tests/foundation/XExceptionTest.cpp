/*
 * Checks XException and XThrow. The exception holds its own copy of the message, with a numeric
 * code and an optional detail. XThrow formats its arguments printf-style and keeps at most 1024
 * bytes. A copy made from a base reference keeps the code and the detail, and two threads throwing
 * at once each get their own text back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "XException.h"

TEST(XException, KeepsItsOwnCopyOfTheMessage) {
    char local[32];
    strcpy(local, "disk full");
    XException e(local, 28);
    // Changing the buffer after construction shows that what() reads the exception's own copy and
    // not the caller's array.
    strcpy(local, "overwritten");
    EXPECT_STREQ(e.what(), "disk full");
    EXPECT_EQ(e.Code(), 28u);
    EXPECT_EQ(e.Detail(), nullptr);
}

TEST(XException, XThrowFormatsAndCutsAt1024Bytes) {
    try {
        XThrow(5, "Unable to open %s (%d).", "a.txt", 7);
        FAIL();
    } catch (XException& e) {
        EXPECT_STREQ(e.what(), "Unable to open a.txt (7).");
        EXPECT_EQ(e.Code(), 5u);
    }
    // 1500 characters pass the limit, so only the first 1024 survive.
    std::string longText(1500, 'x');
    try {
        XThrow(0, "%s", longText.c_str());
        FAIL();
    } catch (XException& e) {
        EXPECT_EQ(std::string(e.what()), longText.substr(0, 1024));
    }
}

namespace {
class DetailedError : public XException {
public:
    DetailedError() : XException("failed", 1) { SetDetail(kDetail); }
    static constexpr const char* kDetail = "engine says no";
};
}  // namespace

TEST(XException, CopyCaughtByReferenceKeepsCodeAndDetail) {
    try {
        try {
            throw DetailedError();
        } catch (XException& e) {
            // The copy is built from a base reference, so the code and the detail it keeps must be
            // held by XException itself.
            throw XException(e);
        }
    } catch (XException& e) {
        EXPECT_STREQ(e.what(), "failed");
        EXPECT_EQ(e.Code(), 1u);
        EXPECT_STREQ(e.Detail(), DetailedError::kDetail);
    }
}

// The cache writer's thread and the reading thread may throw at the same
// moment: each text comes out whole, never mixed with the other thread's.
TEST(XException, XThrowOnTwoThreadsAtOnceKeepsEachText) {
    const int kThrows = 20000;
    auto throwing = [](char fill, int* garbled) {
        const std::string text(600, fill);
        for (int i = 0; i < kThrows; ++i) {
            try {
                XThrow(0, "%s %d", text.c_str(), i);
            } catch (const XException& e) {
                // The index makes every expected text differ, so a text left over from an earlier
                // throw also counts as garbled.
                if (e.what() != text + " " + std::to_string(i)) ++*garbled;
            }
        }
    };
    int garbledWriter = 0, garbledReader = 0;
    std::thread writer(throwing, 'w', &garbledWriter);
    throwing('r', &garbledReader);
    writer.join();
    EXPECT_EQ(0, garbledWriter);
    EXPECT_EQ(0, garbledReader);
}
