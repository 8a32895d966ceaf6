#pragma once
// The statement of the criteria query window: the caller's SELECT with the
// criteria rows joined into its top-level WHERE clause, before any GROUP
// BY, HAVING or ORDER BY, as "WHERE (original) AND (criteria)", or as a new
// WHERE clause. The base statement keeps its own text and case. Values are
// written as SQL literals, an apostrophe doubled, so that no value can
// change the statement; operators come only from the fixed lists, and a
// numeric column's value must be a number.
//
// Rows without a column, value or date are skipped wherever they stand; a
// row whose column is not one of the listed columns is ignored. A row that
// has a column but cannot become a condition (no operator of its type's
// list, no value or date, a value that is no number, no join before a
// following condition) makes the whole statement refused: its number is
// given back so that the window can name it.
#include <optional>
#include <vector>

#include "host/core/datetime.h"
#include "host/core/string.h"

namespace paydesk::query {

// A column of the caller's DataWindow that the window lists.
struct Column {
    host::String dbName;  // as the DataWindow names it in its statement
    host::String type;    // its ColType: char(n), date, datetime, time, long, ulong, real, number, decimal(n)
};

// One criterion row as the grid holds it.
struct Criterion {
    std::optional<long> column;  // index among the caller's columns, from 1
    std::optional<host::String> op;
    std::optional<host::String> value;
    std::optional<host::DateTime> date;
    std::optional<host::String> join;  // "AND", "OR" or a blank
};

struct Built {
    host::String sql;        // the statement; the base alone without conditions
    long incompleteRow = 0;  // the first row that cannot become a condition; 0 when none
};

// `columns[k - 1]` is column k; a column with an empty type is not listed.
Built buildSelect(const host::String& base, const std::vector<Column>& columns, const std::vector<Criterion>& rows);

// The operators a column type offers, as stored: text, date and time, number.
const std::vector<const char*>& operatorsFor(const host::String& type);

// Whether a typed value may stand for a column of `type`: a number (as the
// statement writes it) for a numeric column, anything for a text column.
// Blanks alone fit any type: they leave the row without a value.
bool valueFits(const host::String& type, const host::String& text);

// Which of the grid's operator columns serves a column type.
enum class OperatorColumn { Text, DateTime, Number };
OperatorColumn operatorColumnFor(const host::String& type);

}  // namespace paydesk::query
