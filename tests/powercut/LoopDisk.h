// An ext4 file system in an image file, attached to a free loop device and
// mounted, for as long as the object lives: the destructor unmounts and detaches
// it, also when a test fails on the way, so no mount or loop device outlives the
// test. Loop devices are shared by every process of the machine (ctest runs tests
// in parallel): attaching takes whichever is free and tries again when another
// process took it first. One thread; no locks.
#pragma once

#include <string>

namespace powercut {

class LoopDisk {
public:
    // Attaches image and mounts it at mountPoint (made when missing) with options.
    LoopDisk(const std::string& image, const std::string& mountPoint, const std::string& options);
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    // Empty when mounted; otherwise what failed.
    const std::string& Failure() const { return failure_; }
    const std::string& MountPoint() const { return mountPoint_; }
    // Unmounts and detaches now; empty when both went well.
    std::string Release();

    // Makes an empty ext4 image of megabytes at path; empty when it went well.
    static std::string MakeImage(const std::string& path, int megabytes);
    // Why no loop disk can be mounted here (not root, no free loop device, mount
    // refused); empty when one can. Tries it once in scratch.
    static std::string Unavailable(const std::string& scratch);

private:
    std::string mountPoint_;
    std::string device_;
    bool mounted_ = false;
    std::string failure_;
};

// Runs a shell command; its exit status, with standard output and error in output.
int Shell(const std::string& command, std::string* output);

}  // namespace powercut
