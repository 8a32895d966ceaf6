#include "rental/shell/w_mother.h"

#include <utility>

#include "host/core/application.h"
#include "host/core/names.h"

using host::Value;

int32_t w_mother::create() {
    setWindowType(host::ui::WindowType::Child);
    setProperty("TitleBar", Value(false));
    setProperty("BackColor", Value(int32_t{79741120}));
    move(530, 20);
    resize(3049, 2080);
    return 0;
}

namespace rental {

void keep_one_window(std::string_view ownFlag) {
    static const std::pair<const char*, const char*> kWindows[] = {
        {"wbanka", "w_banka"}, {"winvestigate", "w_investigate"}, {"wproperties", "w_properties"},
        {"wrent", "w_rent"},   {"wreturn", "w_return"},           {"wstock", "w_stock"},
    };
    host::Application* app = host::Application::current();
    if (!app) return;
    for (const auto& [flag, window] : kWindows) {
        if (host::sameName(flag, ownFlag)) {
            app->setGlobal(flag, Value(int16_t{1}));
        } else if (app->global(flag).toInteger() == 1) {
            // Its close event clears the flag before the walk goes on.
            if (auto w = host::ui::openWindowNamed(window)) host::ui::Close(*w);
        }
    }
}

void clear_window_flag(std::string_view ownFlag) {
    if (host::Application* app = host::Application::current()) app->setGlobal(ownFlag, Value(int16_t{0}));
}

}  // namespace rental

HOST_REGISTER_CLASS(w_mother, "window", [](host::ClassBuilder<w_mother>& c) { c.event("create", &w_mother::create); });
