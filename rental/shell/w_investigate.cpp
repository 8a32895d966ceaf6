#include "rental/shell/w_investigate.h"

int32_t w_investigate::create() {
    resize(3058, 2092);
    return 0;
}

int32_t w_investigate::open() {
    rental::keep_one_window("winvestigate");
    return 0;
}

int32_t w_investigate::close() {
    rental::clear_window_flag("winvestigate");
    return 0;
}

HOST_REGISTER_CLASS(w_investigate, "w_mother", [](host::ClassBuilder<w_investigate>& c) {
    c.event("create", &w_investigate::create);
    c.event("open", &w_investigate::open);
    c.event("close", &w_investigate::close);
});
