#include "host/core/runtime.h"

namespace host {

EventQueue& EventQueue::instance() {
    static EventQueue q;
    return q;
}

void EventQueue::post(std::function<void()> work) { posted_.push_back(std::move(work)); }
void EventQueue::postInput(std::function<void()> input) { input_.push_back(std::move(input)); }

bool EventQueue::step() {
    std::function<void()> next;
    if (!posted_.empty()) {
        next = std::move(posted_.front());
        posted_.pop_front();
    } else if (!input_.empty()) {
        next = std::move(input_.front());
        input_.pop_front();
    } else {
        return false;
    }
    next();
    return true;
}

void EventQueue::runPosted() {
    while (!posted_.empty()) {
        auto next = std::move(posted_.front());
        posted_.pop_front();
        next();
    }
}

void EventQueue::runAll() {
    while (step()) {
    }
}

void EventQueue::clear() {
    posted_.clear();
    input_.clear();
}

}  // namespace host
