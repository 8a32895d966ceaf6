#include "rental/counter/counter_util.h"

#include "host/core/builtins_date.h"
#include "host/core/builtins_string.h"

using host::String;
using host::Value;

namespace rental {

String todayText() {
    return host::StringOf(Value(host::Today()), "yyyy/mm/dd");
}

String expressionLiteral(const String& text) {
    std::string out = "'";
    for (char ch : text.bytes()) {
        if (ch == '~' || ch == '\'' || ch == '"') out += '~';
        out += ch;
    }
    out += '\'';
    return String::fromBytes(out);
}

bool isNumberText(const String& text) {
    return host::IsNumber(text);
}

}  // namespace rental
