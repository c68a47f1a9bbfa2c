// BridgeRunner: runs the built korvath-bridge as the host does (a child process) and
// captures its standard output, standard error and exit code, for black-box tests.
// Each runner owns a scratch folder (removed with it) that is also the child's HOME,
// so the documents-folder fallbacks stay inside it. fakeTime() freezes the child's
// clock with libfaketime, so times and dated file names are repeatable. A child that
// has not ended within the time limit (60 seconds unless set) is killed and reported
// as timed out, so no test waits for ever on a program that hangs. unprivileged()
// runs the child as "nobody" when the tests run as root, so that permissions (a
// read-only folder) bind it as they bind any user; that child runs a copy of the
// program kept in the scratch folder, wherever the clone lives.
//
//   BridgeRunner bridge;
//   BridgeResult r = bridge.run({"run", "--path=" + bridge.path("out")});
//   EXPECT_EQ(r.exitCode, 1);
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct BridgeResult
{
    int exitCode = -1;
    std::string out;   // standard output, bytes as written
    std::string err;   // standard error, bytes as written
    bool timedOut = false;   // killed at the time limit (exitCode is then -1)
};

inline std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

inline void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Replaces every occurrence of from by to.
inline std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class BridgeRunner
{
public:
    explicit BridgeRunner(const std::string& program = KORVATH_BRIDGE) : program_(program)
    {
        char pattern[] = "/tmp/korvath-bridge-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            throw std::runtime_error("cannot create a scratch folder");
        dir_ = made;
        env_["HOME"] = dir_;
        env_["XDG_CONFIG_HOME"] = dir_ + "/.config";
        env_["LC_ALL"] = "C";
        env_["TZ"] = "UTC";
    }
    ~BridgeRunner() { std::system(("chmod -R u+w '" + dir_ + "' 2>/dev/null; rm -rf '" + dir_ + "'").c_str()); }
    BridgeRunner(const BridgeRunner&) = delete;
    BridgeRunner& operator=(const BridgeRunner&) = delete;

    // The scratch folder, or a path inside it.
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& program() const { return program_; }

    // Sets (or, with unset, removes) a variable of the child's environment.
    BridgeRunner& env(const std::string& name, const std::string& value)
    {
        env_[name] = value;
        return *this;
    }
    BridgeRunner& unsetEnv(const std::string& name)
    {
        env_.erase(name);
        return *this;
    }
    // Freezes the child's clock at a local time "YYYY-MM-DD hh:mm:ss".
    BridgeRunner& fakeTime(const std::string& when)
    {
        env_["LD_PRELOAD"] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
        env_["FAKETIME"] = when;
        env_["FAKETIME_DONT_RESET"] = "1";
        return *this;
    }

    // The time limit of each run.
    BridgeRunner& timeLimit(int seconds)
    {
        timeLimit_ = seconds;
        return *this;
    }
    // Runs the child as "nobody" when the tests run as root (the scratch folder is
    // opened to it); otherwise as the tests' own user. Nobody may not reach the
    // built program where the clone lives (a home folder only its owner may enter,
    // a folder made by mktemp -d), so the child runs a copy inside the scratch folder.
    BridgeRunner& unprivileged()
    {
        if (::geteuid() == 0 && !dropToNobody_) {
            dropToNobody_ = true;
            ::chmod(dir_.c_str(), 0777);
            const std::string copy = dir_ + "/.program/" + program_.substr(program_.find_last_of('/') + 1);
            const std::string command = "mkdir -m 755 '" + dir_ + "/.program' && cp '" + program_ + "' '" + copy +
                                        "' && chmod 755 '" + copy + "'";
            if (std::system(command.c_str()) != 0)
                throw std::runtime_error("cannot copy the program for an unprivileged run: " + program_);
            program_ = copy;
        }
        return *this;
    }
    // Gives a path (made by the test, as root) to the user the child runs as.
    void handOver(const std::string& path) const
    {
        if (dropToNobody_)
            std::system(("chown -R 65534:65534 '" + path + "'").c_str());
    }

    // Runs the program with these arguments (after the program path) in the scratch folder.
    BridgeResult run(const std::vector<std::string>& args) const { return finish(start(args)); }

    // Starts the program as run does and returns the child's process id at once;
    // finish waits for it (within the time limit) and collects what it wrote.
    pid_t start(const std::vector<std::string>& args) const
    {
        const std::string outPath = dir_ + "/.stdout";
        const std::string errPath = dir_ + "/.stderr";
        std::vector<std::string> envStrings;
        for (const auto& entry : env_)
            envStrings.push_back(entry.first + "=" + entry.second);
        // Keep what a sanitizer build needs to run the child; a sanitized child
        // must also accept libfaketime ahead of its runtime.
        for (const char* keep : {"UBSAN_OPTIONS", "LSAN_OPTIONS", "PATH"}) {
            if (const char* value = std::getenv(keep))
                envStrings.push_back(std::string(keep) + "=" + value);
        }
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        if (env_.count("LD_PRELOAD"))
            asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
        if (!asan.empty())
            envStrings.push_back("ASAN_OPTIONS=" + asan);
        std::vector<char*> argv{const_cast<char*>(program_.c_str())};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : envStrings)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);

        const pid_t child = ::fork();
        if (child < 0)
            throw std::runtime_error("fork failed");
        if (child == 0) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::chdir(dir_.c_str()) != 0)
                ::_exit(127);
            if (dropToNobody_ && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(126);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execve(program_.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        return child;
    }
    BridgeResult finish(pid_t child) const
    {
        const std::string outPath = dir_ + "/.stdout";
        const std::string errPath = dir_ + "/.stderr";
        int status = 0;
        BridgeResult result;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimit_);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                result.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFileBytes(outPath);
        result.err = readFileBytes(errPath);
        ::unlink(outPath.c_str());
        ::unlink(errPath.c_str());
        return result;
    }

private:
    std::string program_;
    std::string dir_;
    std::map<std::string, std::string> env_;
    int timeLimit_ = 60;
    bool dropToNobody_ = false;
};
