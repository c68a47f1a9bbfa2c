// Helpers shared by the fuzz targets: a private folder for whatever an input makes
// the program write, and a Qt application object for the targets that run the
// shell. Every target runs its input in one process, one input after another.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz {

// A fresh folder (below KORVATH_FUZZ_SANDBOX, else /dev/shm, else /tmp) that the process works in (its current folder, HOME
// and XDG_CONFIG_HOME), several levels deep, so that "..", which an argument may
// still name, stays inside it. Made once per process, emptied by Reset.
class Sandbox {
public:
    static Sandbox& Get() {
        static Sandbox sandbox;
        return sandbox;
    }

    // The working folder, ending with "/".
    const std::string& Work() const { return work_; }

    // Empties the working folder (the program may have written anything there)
    // and makes it the current folder again.
    void Reset() {
        QDir(QString::fromStdString(top_)).removeRecursively();
        QDir().mkpath(QString::fromStdString(work_ + "home/.config"));
        if (chdir(work_.c_str()) != 0)
            std::abort();
    }

    // Writes bytes into a file below the working folder; gives its full path.
    std::string WriteFile(const std::string& relative, const uint8_t* data, size_t size) const {
        const std::string path = work_ + relative;
        QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

private:
    Sandbox() {
        // scripts/fuzz.sh names a folder it removes afterwards (a crashed target
        // cannot clean up after itself).
        std::string base = "/dev/shm";
        if (const char* given = std::getenv("KORVATH_FUZZ_SANDBOX"))
            base = given;
        else if (access(base.c_str(), W_OK) != 0)
            base = "/tmp";
        std::string pattern = base + "/korvath-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            std::abort();
        root_ = pattern;
        top_ = root_ + "/a";
        work_ = top_ + "/b/c/d/";
        Reset();
        setenv("HOME", (work_ + "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (work_ + "home/.config").c_str(), 1);
        // No data source is known: a connection attempt fails at once.
        setenv("ODBCSYSINI", work_.c_str(), 1);
        setenv("ODBCINI", (work_ + "odbc.ini").c_str(), 1);
        unsetenv("KORVATH_PWD_ALPHABET");
        setenv("LC_ALL", "C", 1);
        setenv("TZ", "UTC", 1);
    }
    ~Sandbox() { QDir(QString::fromStdString(root_)).removeRecursively(); }

    std::string root_;
    std::string top_;
    std::string work_;
};

// The one application object of a target that runs the shell.
inline void StartApplication() {
    static int argc = 1;
    static char name[] = "korvath-bridge";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

}  // namespace fuzz
