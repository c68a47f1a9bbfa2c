// Entry point of korvath-bridge: one configuration object, one pass over the command
// line, its result as the exit code. No event loop is ever entered.
#include "BridgeBase.h"
#include "GuiOptions.h"
#include "ProcessArguments.h"

#include <QCoreApplication>

#include <clocale>

int main(int argc, char** argv)
{
    // Where the arguments lie as the system shows them, before the array is
    // reordered or copied: a password among them is blanked there once read.
    ProcessArguments::Capture(argc, argv);
    // The application object, seeing the arguments without the GUI options.
    stripGuiOptions(argc, argv);
    QCoreApplication application(argc, argv);
    // Qt set the C library locale from the environment; numbers keep the C form.
    std::setlocale(LC_NUMERIC, "C");
    int result = 0;
    {
        // The bridge is destroyed while the application object still exists.
        BridgeBase bridge;
        result = bridge.processCommandLine(argc, argv);
    }
    return result;
}
