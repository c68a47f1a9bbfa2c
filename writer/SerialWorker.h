// One thread that runs jobs in the order they are posted, with at most a fixed
// number of them waiting: the poster is held back while the queue is full, so
// memory stays bounded whatever the poster's pace.
//
// The first job that throws stops the worker: the jobs after it are dropped,
// Post refuses more, and Drain hands the exception (its own type and text) to
// the poster's thread. The destructor stops and joins the thread on every path
// and never throws.
//
// Post and Drain belong to one thread (the poster); the jobs run on the worker's.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class SerialWorker {
public:
    explicit SerialWorker(size_t maxWaiting);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues job, waiting while maxWaiting jobs wait already. False (job
    // dropped) once a job has failed, for good.
    bool Post(std::function<void()> job);
    // Waits until every posted job has run or was dropped; rethrows the
    // failed job's exception, once.
    void Drain();

private:
    void Run();

    const size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;  // a job was queued or finished, or the worker stops
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;        // the worker runs a job
    bool stopping_ = false;
    bool failed_ = false;      // a job threw; stays
    std::exception_ptr failure_;  // its exception, until Drain hands it over
    std::thread thread_;       // last: started once the rest is ready
};
