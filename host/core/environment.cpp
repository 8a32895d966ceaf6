#include "host/core/environment.h"

#include <atomic>

namespace host {
namespace {
std::atomic<long> screenWidth{1024}, screenHeight{768};
}  // namespace

int GetEnvironment(Environment& env) {
    env = Environment{};
    env.ScreenWidth = screenWidth.load();
    env.ScreenHeight = screenHeight.load();
    return 1;
}

void setScreenSize(long widthPixels, long heightPixels) {
    screenWidth = widthPixels;
    screenHeight = heightPixels;
}

}  // namespace host
