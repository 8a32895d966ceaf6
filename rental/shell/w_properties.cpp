#include "rental/shell/w_properties.h"

int32_t w_properties::create() {
    setProperty("BackColor", host::Value(int32_t{15793151}));
    return 0;
}

int32_t w_properties::open() {
    rental::keep_one_window("wproperties");
    return 0;
}

int32_t w_properties::close() {
    rental::clear_window_flag("wproperties");
    return 0;
}

HOST_REGISTER_CLASS(w_properties, "w_mother", [](host::ClassBuilder<w_properties>& c) {
    c.event("create", &w_properties::create);
    c.event("open", &w_properties::open);
    c.event("close", &w_properties::close);
});
