#pragma once
// SaveAs: the rows of a DataWindow written to a file for another program.
//
// The exporters read their rows through ExportSource alone (column names,
// declared types, the values of the primary buffer), so that they know
// nothing of how a DataWindow keeps its state.
//
//   type        file
//   ----------  ---------------------------------------------------------------
//   Text!       tab between values, CR LF after every line, code page 936
//   CSV!        the same with commas
//   dBASE3!     dBASE III through shapelib, code page 936 (its language byte in
//               the header); column headings are the field names, always
//   HTMLTable!  one HTML table, UTF-8 as its meta tag says
//   Excel5!     a BIFF5 workbook of one sheet in an OLE2 compound file, texts
//               in code page 936 (the CODEPAGE record says so)
//
// With `headings` the first line (row, table row) holds the column names.
// Values are written as the data holds them, not as a display format shows
// them: numbers in plain digits with a "." (a decimal with its declared
// places), dates "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss", times
// "hh:mm:ss"; a null is an empty value. In Text and CSV a value that holds
// the separator, a double quote, CR or LF is put in double quotes with its
// quotes doubled, so that no value can break out of its cell; HTML escapes
// & < > " and '.
//
// dBASE fields: the column's name upper-cased and cut to 10 bytes (never
// inside a double-byte character); a cut that repeats an earlier name ends
// in a number instead. char(n) is C(n) (at most 254), decimal(d) N(w,d) and
// number N(w,d) with w the widest value (at most 20) and d the declared
// places (a number: the most any value needs, at most 10), the integers
// N(6,0), N(11,0) and N(10,0) for int, long and ulong, date D, anything
// else C as wide as its widest text. A null is a blank field.
//
// Excel: texts are LABEL cells (at most 255 bytes, cut at a character),
// numbers NUMBER cells, a decimal with a format of its places, dates, times
// and date-times serial numbers with a date format. A sheet holds at most
// 16,384 rows and 256 columns.
//
// The file is written beside its target under a temporary name and renamed
// over it once whole, so an existing file is replaced at once or not at
// all. 1 on success; -1, with the old file as it was, when the folder does
// not exist, the file is read-only or open for writing elsewhere, or the
// rows do not fit the format.
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/value.h"

namespace host::dw {

// The runtime's SaveAsType, with its numeric values.
enum class SaveAsType : int { Text = 1, CSV = 2, dBASE3 = 8, HTMLTable = 13, Excel5 = 14 };

enum class ExportKind { Char, Decimal, Integer, Number, Date, DateTime, Time, Other };

struct ExportColumn {
    std::string name;  // code page 936
    ExportKind kind = ExportKind::Char;
    int width = 0;   // char(n): n (0: no limit); integers: the widest text of the type, sign included
    int scale = -1;  // decimal(n): n; -1 when the type declares none
};

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual const std::vector<ExportColumn>& columns() const = 0;
    virtual long rowCount() const = 0;
    // Row and column from 0. A null is an empty item.
    virtual Value value(long row, int column) const = 0;
};

// 1, or -1 with `error` (when given) saying why.
int exportRows(const std::filesystem::path& file, SaveAsType type, bool headings, const ExportSource& source,
               std::string* error = nullptr);

}  // namespace host::dw
