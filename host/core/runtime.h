#pragma once
// The one user-interface thread's event queue. Posted events run in order
// after the current event chain has returned and before the next input.
// A message box or a response window runs a nested loop (runNested) that
// runs posted events, and input, until it is done. Tests drive the queue
// step by step; the front end calls step() whenever it is idle.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace host {

// Thrown by Halt to unwind the running scripts to the outermost event.
struct HaltUnwind {};

class EventQueue {
public:
    static EventQueue& instance();

    // Queues work to run after the current chain (PostEvent, Post).
    void post(std::function<void()> work);
    // Queues a person's input; it waits behind every posted event.
    void postInput(std::function<void()> input);
    // Runs one posted event, or else one input; false when both are empty.
    bool step();
    // Runs one posted event only; false when none is waiting.
    bool stepPosted();
    // Runs posted events only, until none is left.
    void runPosted();
    // Runs until both queues are empty.
    void runAll();
    std::size_t pendingPosted() const { return posted_.size(); }
    std::size_t pendingInput() const { return input_.size(); }
    void clear();

    // A nested loop: runs posted events and input until `done` answers true
    // or nothing is left to run. Returns done()'s last answer (true without
    // `done`).
    bool runNested(const std::function<bool()>& done = {});
    int nestedDepth() const { return nested_; }

    // Work that waits until the outermost event chain has returned (a
    // window that closed itself is destroyed then). Runs at once when no
    // chain is running.
    void afterChain(std::function<void()> work);

    // Depth of running event chains (0 when the queue is idle).
    int depth() const { return depth_; }
    struct ChainGuard {
        ChainGuard();
        ~ChainGuard();
        ChainGuard(const ChainGuard&) = delete;
        ChainGuard& operator=(const ChainGuard&) = delete;
        bool outermost() const { return EventQueue::instance().depth_ == 1; }
    };

private:
    void chainEnded();
    void run(std::function<void()>& work);
    std::deque<std::function<void()>> posted_;
    std::deque<std::function<void()>> input_;
    std::vector<std::function<void()>> afterChain_;
    int depth_ = 0;
    int nested_ = 0;
};

}  // namespace host
