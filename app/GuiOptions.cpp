/*
 * Compacts argv in place, keeping argv[0] and the order of the arguments it keeps.
 */
#include "GuiOptions.h"

#include <cstring>

namespace {

bool isOneOf(const char* arg, const char* const* names)
{
    for (; *names; ++names) {
        if (std::strcmp(arg, *names) == 0)
            return true;
    }
    return false;
}

}  // namespace

void stripGuiOptions(int& argc, char** argv)
{
    static const char* const kAlone[] = {"-reverse", "-widgetcount", "-qdevel", "-qdebug", "-testability", nullptr};
    static const char* const kWithValue[] = {"-style", "-stylesheet", "-session", "-graphicssystem", nullptr};
    // With argc 0 nothing is kept and argv is left alone.
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (isOneOf(arg, kAlone))
            continue;
        if (std::strncmp(arg, "-style=", 7) == 0 || std::strncmp(arg, "-stylesheet=", 12) == 0)
            continue;
        if (isOneOf(arg, kWithValue)) {
            // A value option as the last argument is dropped on its own, with no value taken.
            if (i + 1 < argc)
                ++i;
            continue;
        }
        argv[kept++] = argv[i];
    }
    // Keeps argv NULL-terminated at its new end, as argv[argc] is at program start.
    if (kept < argc)
        argv[kept] = nullptr;
    argc = kept;
}
