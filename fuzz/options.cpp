// The whole handling of a command line: the arguments are logged (passwords left
// out), parsed, stored, decoded and checked, and the command runs, as main runs it.
// The input is the argument list, arguments separated by NUL bytes.
//
// Kept inside the sandbox: "/", "\" and '"' (which the folder options turn into a
// separator) become "_" in every argument, so no path leaves the working folder
// (and ".." reaches at most a folder of the sandbox). A lone "--" ends the process
// with exit code 2 by design, also as a value split off "--name=" (the split-off
// value is read as a token of its own): such inputs are passed over.
#include "BridgeBase.h"
#include "ExpEngine.h"
#include "FuzzSupport.h"

#include <string>
#include <vector>

namespace {

// Whether the tokenizer reads a lone "--" out of the argument.
bool EndsTheProcess(std::string argument) {
    while (argument.compare(0, 2, "--") == 0) {
        if (argument == "--")
            return true;
        const size_t equals = argument.find('=');
        if (equals == std::string::npos)
            return false;
        argument = argument.substr(equals + 1);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sandbox::Get();
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments{"korvath-bridge"};
    std::string current;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (EndsTheProcess(current))
                return 0;
            arguments.push_back(current);
            current.clear();
            continue;
        }
        const char c = static_cast<char>(data[i]);
        current += (c == '/' || c == '\\' || c == '"') ? '_' : c;
    }
    if (size == 0)
        arguments.pop_back();
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    fuzz::Sandbox::Get().Reset();
    ExpEngine* task = nullptr;
    {
        BridgeBase bridge;
        task = bridge.extractionTask();
        bridge.processCommandLine(static_cast<int>(arguments.size()), argv.data());
    }
    // The program keeps its task until it ends; one input after another here, so
    // each input's task goes with it.
    delete task;
    return 0;
}
