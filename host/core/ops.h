#pragma once
// The runtime's operators on values. An operation with a null operand
// gives null (of the type the operation would have given); AND and OR
// follow three-valued logic, and a null condition is not true.
//
// Numeric promotion: the operand of lower precedence is converted to the
// other's type (double > real > decimal > longlong > ulong > long > uint >
// integer; signed and unsigned together give the unsigned form of the
// higher type). +, - and * work at least in long, so integer + integer is
// a long and wraps only when assigned back to an integer; / and ^ work in
// double, except that a decimal divided by a decimal or a whole number (or
// a whole number by a decimal) stays an exact decimal.
#include "host/core/value.h"

namespace host {

enum class BinaryOp : uint8_t { Add, Subtract, Multiply, Divide, Power };

// The type of a op b for numeric types a and b (Type::Any when either is not numeric).
Type promotedType(Type a, Type b, BinaryOp op);

// Arithmetic on numbers; Add also concatenates strings and chars. Division
// by zero is a run-time error (host::RuntimeError 1); operands of kinds that
// the operator does not take throw std::invalid_argument.
Value add(const Value& a, const Value& b);
Value subtract(const Value& a, const Value& b);
Value multiply(const Value& a, const Value& b);
Value divide(const Value& a, const Value& b);
Value power(const Value& a, const Value& b);
Value negate(const Value& a);
Value binary(BinaryOp op, const Value& a, const Value& b);
// String concatenation: null when either part is null.
Value concat(const Value& a, const Value& b);

// Comparison: negative, zero or positive, or empty when either side is
// null. Numbers compare by value across types; strings and chars by the
// Chinese collation (equality exact, byte for byte); dates, times and
// datetimes in time order (a date against a datetime compares the date);
// booleans false < true; objects only for sameness (0 or 1).
// std::invalid_argument for kinds that do not compare.
std::optional<int> compareValues(const Value& a, const Value& b);

// Relational operators giving a boolean value, null when either side is null.
Value equal(const Value& a, const Value& b);
Value notEqual(const Value& a, const Value& b);
Value less(const Value& a, const Value& b);
Value lessEqual(const Value& a, const Value& b);
Value greater(const Value& a, const Value& b);
Value greaterEqual(const Value& a, const Value& b);

// Three-valued logic: false AND null is false, true OR null is true, any
// other combination with a null is null. NOT null is null.
Value logicalAnd(const Value& a, const Value& b);
Value logicalOr(const Value& a, const Value& b);
Value logicalNot(const Value& a);

// What IF, WHILE and a filter make of a condition: only a non-null true is true.
bool isTrue(const Value& condition);

}  // namespace host
