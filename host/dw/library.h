#pragma once
// The DataWindow objects of the libraries, by name. Each `d_` object is a
// source file of its library's folder, compiled into the library; the
// generated registration code calls add() when the library is loaded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/string.h"
#include "host/dw/definition.h"

namespace host::dw {

class Library {
public:
    // Registers the source of object `name` (UTF-8 text, as the files are
    // written). A later add of the same name replaces the earlier one.
    static void add(std::string_view name, std::string_view utf8Source);
    // The parsed definition (parsed on first use, then shared); nullptr when
    // there is no object of that name or its source does not parse (see error()).
    static std::shared_ptr<const Definition> find(std::string_view name);
    // The source text of a registered object, code page 936; empty when unknown.
    static host::String source(std::string_view name);
    static bool contains(std::string_view name);
    // Why find() gave nullptr for `name`; empty when it did not.
    static std::string error(std::string_view name);
    static std::vector<std::string> names();
};

}  // namespace host::dw
