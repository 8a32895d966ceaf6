#pragma once
// The global function of_additem: appends an entry to the icon menu of the
// open main window.
#include "host/core/object.h"

class of_additem : public host::PowerObject {
public:
    void of_additem_(int16_t l_iconid, const host::String& l_iconname, const host::String& l_pname, int16_t l_number);
};

namespace rental {
// Calls a global function of the application by name.
host::Value call_global(std::string_view name, host::Args& args);
}  // namespace rental
