// The options that the toolkit's GUI application object took out of the arguments
// for itself, so that the program sees the same arguments without one.
#pragma once

// Removes from argv (after argv[0]) every whole argument "-style X", "-style=X",
// "-stylesheet X", "-stylesheet=X", "-session X", "-reverse", "-widgetcount",
// "-graphicssystem X", "-qdevel", "-qdebug" and "-testability" (the value X with
// its option), and updates argc.
void stripGuiOptions(int& argc, char** argv);
