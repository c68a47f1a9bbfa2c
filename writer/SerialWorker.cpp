/*
 * Runs posted jobs one at a time on its own thread, from a queue bounded by maxWaiting_. All the
 * state is guarded by mutex_, and one condition variable wakes Post, Drain and Run whenever the
 * queue, busy_ or the stop flag changes. A failure stored by Run turns Post away for good, and
 * Drain rethrows it once.
 */
#include "SerialWorker.h"

#include <utility>

// A limit of 0 becomes 1; otherwise the Post wait could never be satisfied.
SerialWorker::SerialWorker(size_t maxWaiting) : maxWaiting_(maxWaiting > 0 ? maxWaiting : 1) {
    // The thread starts in the body, after every member above is initialised.
    thread_ = std::thread([this] { Run(); });
}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Waiting jobs are dropped. A job that is running finishes before join returns.
        jobs_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool SerialWorker::Post(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits for room or for a failure, so a full queue behind a failed job does not block forever.
    changed_.wait(lock, [this] { return failed_ || jobs_.size() < maxWaiting_; });
    if (failed_) return false;
    jobs_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
    return true;
}

void SerialWorker::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both conditions are needed, because the queue is already empty while the last job still
    // runs.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    if (!failure_) return;
    // failure_ is cleared, so a second Drain returns normally; failed_ stays, so Post keeps
    // refusing.
    std::exception_ptr failure = std::move(failure_);
    failure_ = nullptr;
    lock.unlock();
    std::rethrow_exception(failure);
}

void SerialWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Stopping wins over queued jobs; the destructor has cleared them anyway.
        if (stopping_) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // busy_ is set before the lock is released, so Drain never sees an empty, idle worker
        // while a job runs.
        busy_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // The job's captures go on this thread, outside the lock.
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (failure) {
            failed_ = true;
            failure_ = failure;
            // What waits behind a failed job is never run.
            jobs_.clear();
        }
        // One notify wakes a Post waiting for room and a Drain waiting for idleness.
        changed_.notify_all();
    }
}
