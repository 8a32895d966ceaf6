#pragma once
// The application object: the root of a running application. It owns the
// application's globals (declared by the descendant with
// ClassBuilder::variable, reachable by name through property()) and runs
// the life cycle's core side:
// - start(): creates the application by class name, makes it current, runs its create event and
//   then its open event with the command line; when the open event ends
//   with no window open, the application ends;
// - lastWindowClosed(): host/ui calls it when the last window closes; the
//   close event runs and the application ends;
// - Halt() ends at once, HaltClose() runs the close event and closes every
//   window first. Both stop the running scripts: the event chain unwinds to
//   the outermost event, and no posted event runs any more.
// What only host/ui knows (how many windows are open, closing them) comes
// in through the hooks it installs.
#include <functional>
#include <memory>
#include <string_view>

#include "host/core/object.h"

namespace host {

class Application : public PowerObject {
public:
    enum class State { NotStarted, Running, Ended };

    String AppName;
    String DisplayName;

    // The running application (nullptr when none has started).
    static Application* current();
    static std::shared_ptr<Application> currentShared();
    static void setCurrent(std::shared_ptr<Application> app);

    // Creates the class by name and starts it; nullptr when the class is
    // unknown or not an application.
    static std::shared_ptr<Application> start(std::string_view className, const String& commandLine = {});
    // Starts this object: it becomes current, its open event runs.
    void run(const String& commandLine = {});

    State state() const { return state_; }
    bool running() const { return state_ == State::Running; }
    bool ended() const { return state_ == State::Ended; }

    // HALT and HALT CLOSE.
    void Halt();
    void HaltClose();
    // host/ui: the last open window has closed.
    void lastWindowClosed();
    // Idle(n): the idle event fires after n seconds without input (0 stops
    // it). The front end asks idleSeconds() and calls fireIdle().
    int Idle(int seconds);
    int idleSeconds() const { return idleSeconds_; }
    void fireIdle();

    // Globals by name.
    Value global(std::string_view name) const { return property(name); }
    void setGlobal(std::string_view name, const Value& v) { setProperty(name, v); }

    // What host/ui tells the core.
    struct Hooks {
        std::function<int()> openWindowCount;     // windows open now
        std::function<void()> closeAllWindows;    // HALT CLOSE: closequery/close of every window
        std::function<void()> destroyAllWindows;  // HALT: windows go without their events
        std::function<void()> ended;              // the application has ended (the front end quits)
    };
    static void setHooks(Hooks hooks);
    static Hooks& hooks();

private:
    void end();
    State state_ = State::NotStarted;
    int idleSeconds_ = 0;
};

}  // namespace host
