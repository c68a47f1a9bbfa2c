// For tests only: makes the n-th hand-over of a batch of attendance rows to
// the cache writer's thread (GRXWriter::PostAttendanceRows) throw, as a failed
// allocation would there, so that the paths that must drain the writer before
// its state is touched can be walked through with a healthy cache.
//
// Off until a test arms it: a normal run makes no other call here than the
// test of one flag per batch, and nothing is read from the environment,
// logged or kept. Armed, it counts the hand-overs; the one chosen throws an
// XException whose text says it was injected, and its batch is lost as a
// refused hand-over loses it. The hand-overs are made on the reading thread
// alone: one thread; no locks.
#pragma once

#include <cstdint>

class RowPostFault {
public:
    // Counts from 0 again and arms: the n-th hand-over (from 1) throws; n 0 only counts.
    static void Arm(int64_t n);
    // Off: nothing is counted or thrown any more.
    static void Disarm();

    // The hand-overs made since Arm.
    static int64_t Calls();
    // Whether the chosen hand-over has thrown since Arm.
    static bool Fired();

    // At the hand-over, before the batch is queued: throws when this one is
    // the one to fail.
    static void Check() {
        if (armed_) Next();
    }

private:
    static void Next();
    static inline bool armed_ = false;
};
