// Shared pieces of the writer tests: a scratch folder, a fixed clock and byte
// comparisons with the golden files.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "XClock.h"
#include "XFileSpec.h"

namespace writertest {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Golden(const std::string& name) {
    return ReadBytes(std::string(KORVATH_SOURCE_DIR) + "/tests/writer/golden/" + name);
}

// 2013-10-01 13:46:07.000, the "now" of every writer test that fixes the clock.
inline XClock::Reading FixedNow() { return {2013, 10, 1, 13, 46, 7, 0}; }

// A scratch folder, and "now" fixed for the length of the test.
class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        XClock::Now = FixedNow;
    }
    void TearDown() override { XClock::Now = XClock::SystemNow; }

    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    std::string PathOf(const std::string& name) const { return Folder() + name; }
    XFileSpec FolderSpec() const { return XFileSpec(Folder().c_str()); }

    QTemporaryDir dir_;
};

}  // namespace writertest
