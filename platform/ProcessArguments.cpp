#include "ProcessArguments.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Where each argument that main() received starts, and its length (the bytes
// before its NUL) as it was at Capture.
struct Argument
{
    char* start;
    size_t length;
};

std::vector<Argument>& captured()
{
    static std::vector<Argument> arguments;
    return arguments;
}

}  // namespace

void ProcessArguments::Capture(int argc, char** argv)
{
    Release();
    for (int i = 0; argv != nullptr && i < argc && argv[i] != nullptr; ++i)
        captured().push_back({argv[i], std::strlen(argv[i])});
}

bool ProcessArguments::Blank(const char* text)
{
    // Compared as addresses: text may point into memory that is no argument at all.
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    for (const Argument& argument : captured()) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(argument.start);
        // The end itself counts: "--pwd=" leaves an empty rest, still inside.
        if (at < start || at > start + argument.length)
            continue;
        const size_t offset = at - start;
        std::memset(argument.start + offset, 'x', argument.length - offset);
        return true;
    }
    return false;
}

void ProcessArguments::Release() { captured().clear(); }
