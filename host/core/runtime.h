#pragma once
// The one user-interface thread's event queue. Posted events run in order
// after the current event chain has returned and before the next input.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace host {

class EventQueue {
public:
    static EventQueue& instance();

    // Queues work to run after the current chain (PostEvent, Post).
    void post(std::function<void()> work);
    // Queues a person's input; it waits behind every posted event.
    void postInput(std::function<void()> input);
    // Runs one posted event, or else one input; false when both are empty.
    bool step();
    // Runs posted events only, until none is left.
    void runPosted();
    // Runs until both queues are empty.
    void runAll();
    std::size_t pendingPosted() const { return posted_.size(); }
    std::size_t pendingInput() const { return input_.size(); }
    void clear();
    // Depth of running event chains (0 when the queue is idle).
    int depth() const { return depth_; }
    struct ChainGuard {
        ChainGuard() { ++EventQueue::instance().depth_; }
        ~ChainGuard() { --EventQueue::instance().depth_; }
    };

private:
    std::deque<std::function<void()>> posted_;
    std::deque<std::function<void()>> input_;
    int depth_ = 0;
};

}  // namespace host
