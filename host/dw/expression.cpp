#include "host/dw/expression.h"

namespace host::dw {

std::optional<host::Value> RowContext::computeValue(std::string_view, long) const {
    return std::nullopt;
}
host::String RowContext::describe(std::string_view) const {
    return "!";
}
host::String RowContext::lookupDisplay(int column, long row) const {
    return columnValue(column, row).toString();
}

struct Expression::Node {};

Expression::Expression(host::String text, std::shared_ptr<const Node> root, bool hasAggregate,
                       std::vector<std::string> names)
    : text_(std::move(text)), root_(std::move(root)), hasAggregate_(hasAggregate), names_(std::move(names)) {}

ParseResult Expression::parse(const host::String&) {
    ParseResult r;
    r.error = "expressions are not evaluated yet";
    return r;
}

ParseResult Expression::cached(const host::String& text) {
    return parse(text);
}

EvalResult Expression::evaluate(const RowContext&, long) const {
    EvalResult r;
    r.error = "expressions are not evaluated yet";
    return r;
}

bool Expression::isTrue(const RowContext& ctx, long row, std::string* error) const {
    EvalResult r = evaluate(ctx, row);
    if (!r.ok()) {
        if (error) *error = r.error;
        return false;
    }
    return !r.value.isNull() && r.value.type() == host::Type::Boolean && r.value.toBoolean();
}

host::String evaluateProperty(const host::String& raw, const RowContext&, long) {
    return raw;
}

}  // namespace host::dw
