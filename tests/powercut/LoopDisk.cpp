#include "LoopDisk.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace powercut {

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The writeback settings of the device's queue ("/sys/class/bdi/7:N/NAME").
std::string WritebackSetting(const std::string& device, const char* name) {
    struct stat info;
    if (::stat(device.c_str(), &info) != 0)
        return std::string();
    return "/sys/class/bdi/" + std::to_string(major(info.st_rdev)) + ":" +
           std::to_string(minor(info.st_rdev)) + "/" + name;
}

// The flusher writes a device's dirty data early once it holds more than the
// device's share of the background threshold, and a loop device that has hardly
// written yet has a share near nothing: every few seconds it would write what the
// test means to keep in memory. A minimum share keeps it below.
void SetMinimumShare(const std::string& device, int percent) {
    std::ofstream(WritebackSetting(device, "min_ratio")) << percent;
}

}  // namespace

int Shell(const std::string& command, std::string* output) {
    output->clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, got);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

LoopDisk::LoopDisk(const std::string& image, const std::string& mountPoint,
                   const std::string& options)
    : mountPoint_(mountPoint) {
    std::error_code ignored;
    fs::create_directories(mountPoint, ignored);
    std::string output;
    // Another process may take the device "losetup -f" found before it is
    // attached, or every device may be in use for a moment: try again a while.
    for (int attempt = 0; attempt < 50 && device_.empty(); ++attempt) {
        if (Shell("losetup -f --show " + Quoted(image), &output) == 0 &&
            output.rfind("/dev/", 0) == 0)
            device_ = Trimmed(output);
        else
            Pause(200);
    }
    if (device_.empty()) {
        failure_ = "no loop device could be attached: " + output;
        return;
    }
    SetMinimumShare(device_, 5);
    const std::string mount = "mount -t ext4" +
                              (options.empty() ? std::string() : " -o " + options) + " " + device_ +
                              " " + Quoted(mountPoint);
    if (Shell(mount, &output) != 0) {
        failure_ = mount + ": " + output;
        return;
    }
    mounted_ = true;
}

LoopDisk::~LoopDisk() {
    Release();
}

std::string LoopDisk::Release() {
    std::string problems;
    std::string output;
    if (mounted_) {
        bool done = false;
        for (int attempt = 0; attempt < 20 && !done; ++attempt) {
            done = Shell("umount " + Quoted(mountPoint_), &output) == 0;
            if (!done)
                Pause(100);
        }
        // Something still holds the mount: detach it from the tree at least, so
        // the loop device goes once it is let go.
        if (!done && Shell("umount -l " + Quoted(mountPoint_), &output) != 0)
            problems += "umount: " + output;
        mounted_ = false;
    }
    if (!device_.empty()) {
        SetMinimumShare(device_, 0);  // the device goes back to other users as it came
        bool done = false;
        for (int attempt = 0; attempt < 20 && !done; ++attempt) {
            done = Shell("losetup -d " + device_, &output) == 0;
            if (!done)
                Pause(100);
        }
        if (!done)
            problems += "losetup -d " + device_ + ": " + output;
        device_.clear();
    }
    return problems;
}

std::string LoopDisk::MakeImage(const std::string& path, int megabytes) {
    std::string output;
    const std::string make = "truncate -s " + std::to_string(megabytes) + "M " + Quoted(path) +
                             " && mkfs.ext4 -q -F " + Quoted(path);
    return Shell(make, &output) == 0 ? std::string() : make + ": " + output;
}

std::string LoopDisk::Unavailable(const std::string& scratch) {
    if (::geteuid() != 0)
        return "loop devices and mounts need root";
    std::string output;
    for (const char* tool : {"losetup", "mkfs.ext4", "mount", "umount"})
        if (Shell(std::string("command -v ") + tool, &output) != 0)
            return std::string(tool) + " is not installed";
    if (Shell("losetup -f", &output) != 0)
        return "no free loop device: " + Trimmed(output);
    const std::string image = scratch + "/probe.img";
    std::string failure = MakeImage(image, 8);
    if (!failure.empty())
        return failure;
    {
        LoopDisk probe(image, scratch + "/probe", "");
        failure = probe.Failure();
        if (failure.empty())
            failure = probe.Release();
    }
    std::error_code ignored;
    fs::remove(image, ignored);
    return failure.empty() ? std::string() : "a loop device cannot be mounted here: " + failure;
}

}  // namespace powercut
