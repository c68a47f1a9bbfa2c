// For tests only: lets a test stop a run where it uses its attendance cache
// after the start (where attendance opens it, before the export), so that the
// cache can be changed at exactly that point, as another process could.
//
// Off until a test sets a handler: a normal run makes no other call here than
// the test of one flag, and nothing is read from the environment, logged or
// kept. The points are passed on the run's own thread; one thread, no locks.
#pragma once

#include <functional>

class CachePause {
public:
    enum Point { kAtOpen, kBeforeExport };

    // The handler called at each point from now on; an empty one turns the pauses off.
    static void Set(std::function<void(Point)> handler);
    // The point's name as a test gives it: "open", "export".
    static const char* Name(Point point);

    static void At(Point point) {
        if (armed_) Call(point);
    }

private:
    static void Call(Point point);
    static inline bool armed_ = false;
};
