#include "host/core/runtime.h"

#include <cstdio>
#include <exception>

#include "host/core/error.h"
#include "host/core/pointer.h"

namespace host {

EventQueue& EventQueue::instance() {
    static EventQueue q;
    return q;
}

EventQueue::ChainGuard::ChainGuard() {
    ++EventQueue::instance().depth_;
}
EventQueue::ChainGuard::~ChainGuard() {
    auto& q = EventQueue::instance();
    if (--q.depth_ == 0) q.chainEnded();
}

void EventQueue::chainEnded() {
    resetPointerAfterChain();
    // Deferred work may itself run events; take the list first.
    while (!afterChain_.empty()) {
        auto work = std::move(afterChain_);
        afterChain_.clear();
        for (auto& w : work) {
            // Runs from a destructor: nothing may leave it.
            try {
                run(w);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "work after the event chain failed: %s\n", e.what());
            } catch (const HaltUnwind&) {
            }
        }
    }
}

void EventQueue::afterChain(std::function<void()> work) {
    if (depth_ == 0)
        run(work);
    else
        afterChain_.push_back(std::move(work));
}

void EventQueue::post(std::function<void()> work) {
    posted_.push_back(std::move(work));
}
void EventQueue::postInput(std::function<void()> input) {
    input_.push_back(std::move(input));
}

// Queued work runs outside any event; a Halt inside it has already ended
// the application when it arrives here. A run-time error of host code that
// runs no event (an input handler's own call) is reported like one inside
// an event, never let out of the loop.
void EventQueue::run(std::function<void()>& work) {
    try {
        work();
    } catch (const HaltUnwind&) {
        if (depth_ > 0) throw;
    } catch (const RuntimeError& e) {
        if (depth_ > 0) throw;
        reportRuntimeError(e, nullptr, "");
    }
}

bool EventQueue::stepPosted() {
    if (posted_.empty()) return false;
    auto next = std::move(posted_.front());
    posted_.pop_front();
    run(next);
    return true;
}

bool EventQueue::step() {
    if (stepPosted()) return true;
    if (input_.empty()) return false;
    auto next = std::move(input_.front());
    input_.pop_front();
    run(next);
    return true;
}

void EventQueue::runPosted() {
    while (stepPosted()) {
    }
}

void EventQueue::runAll() {
    while (step()) {
    }
}

bool EventQueue::runNested(const std::function<bool()>& done) {
    ++nested_;
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{nested_};
    while (!(done && done())) {
        if (!step()) break;
    }
    return done ? done() : true;
}

void EventQueue::clear() {
    posted_.clear();
    input_.clear();
}

}  // namespace host
