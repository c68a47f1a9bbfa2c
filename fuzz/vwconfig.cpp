// The "defaults" command over a VwConfig.xml holding the input: the host's file is
// parsed with QtXml and its settings reported, as "defaults --path=FILE" does.
#include "BridgeBase.h"
#include "ExpEngine.h"
#include "FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sandbox::Get();
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
    sandbox.Reset();
    std::string path = "--path=" + sandbox.WriteFile("host/VwConfig.xml", data, size);
    char name[] = "korvath-bridge";
    char command[] = "defaults";
    char* argv[] = {name, command, &path[0], nullptr};
    ExpEngine* task = nullptr;
    {
        BridgeBase bridge;
        task = bridge.extractionTask();
        bridge.processCommandLine(3, argv);
    }
    delete task;
    return 0;
}
