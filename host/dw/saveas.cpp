// SaveAs: the DataWindow's rows handed to the exporters.
#include "host/core/paths.h"
#include "host/dw/datawindow.h"
#include "host/dw/export.h"

namespace host::dw {

namespace {

// Presents a DataWindow's rows to the exporters as described columns and values read on demand.
// saveAs() resolves the path and passes exportRows() a PrimaryRows built on the DataWindow. Its
// constructor has exportColumn() describe each column, from the object's declaration where one
// matches and otherwise from the column's own type. Only these descriptions are copied, so the
// DataWindow must outlive the source.
ExportColumn exportColumn(const ColumnSpec& spec, const TableColumn* declared) {
    ExportColumn c;
    c.name = spec.name;
    if (declared) {
        // Each case returns, so a declared kind without a case here falls through to the
        // description by spec.type below.
        switch (declared->type.kind) {
            case ColumnKind::Char:
                c.kind = ExportKind::Char;
                c.width = declared->type.size;
                return c;
            case ColumnKind::Decimal:
                c.kind = ExportKind::Decimal;
                // The declared size means decimals here but width for Char: a size of 2 gives
                // scale 2.
                c.scale = declared->type.size;
                return c;
            case ColumnKind::Int:
                c.kind = ExportKind::Integer;
                // The integer kinds get the same widths here as from spec.type below, so a column
                // is described alike with or without a declaration.
                c.width = 6;
                return c;
            case ColumnKind::Long:
                c.kind = ExportKind::Integer;
                c.width = 11;
                return c;
            case ColumnKind::ULong:
                c.kind = ExportKind::Integer;
                c.width = 10;
                return c;
            case ColumnKind::Number:
            case ColumnKind::Real:
                c.kind = ExportKind::Number;
                return c;
            case ColumnKind::Date:
                c.kind = ExportKind::Date;
                return c;
            case ColumnKind::DateTime:
            case ColumnKind::Timestamp:
                c.kind = ExportKind::DateTime;
                return c;
            case ColumnKind::Time:
                c.kind = ExportKind::Time;
                return c;
        }
    }
    // Columns set without an object: their kinds say what there is to say.
    switch (spec.type) {
        case Type::String:
            c.kind = ExportKind::Char;
            c.width = spec.length;
            break;
        case Type::Decimal:
            c.kind = ExportKind::Decimal;
            c.scale = spec.scale;
            break;
        case Type::Integer:
            c.kind = ExportKind::Integer;
            c.width = 6;
            break;
        case Type::Long:
            c.kind = ExportKind::Integer;
            c.width = 11;
            break;
        case Type::ULong:
            c.kind = ExportKind::Integer;
            c.width = 10;
            break;
        case Type::Real:
        case Type::Double:
            // Neither width nor scale is set, so both keep the defaults of ExportColumn.
            c.kind = ExportKind::Number;
            break;
        case Type::Date:
            c.kind = ExportKind::Date;
            break;
        case Type::DateTime:
            c.kind = ExportKind::DateTime;
            break;
        case Type::Time:
            c.kind = ExportKind::Time;
            break;
        default:
            // Reached by types without a case above; the column is still exported, so positions
            // stay aligned with the specs.
            c.kind = ExportKind::Other;
            break;
    }
    return c;
}

class PrimaryRows : public ExportSource {
public:
    explicit PrimaryRows(const DataWindow& dw) : dw_(dw) {
        const Definition* d = dw.definition();
        const auto& specs = dw.columns();
        // Declarations are matched by position, so they count only when the numbers agree. With 5
        // specs and 4 declared columns none is used, as the fifth index would run past the end.
        const bool declared = d && d->table.columns.size() == specs.size();
        for (std::size_t i = 0; i < specs.size(); ++i)
            columns_.push_back(exportColumn(specs[i], declared ? &d->table.columns[i] : nullptr));
    }
    const std::vector<ExportColumn>& columns() const override { return columns_; }
    long rowCount() const override { return dw_.rowCount(); }
    // Rows count from 0 in the export source and from 1 in the DataWindow, so row 0 reads row 1.
    // The column number passes unchanged.
    Value value(long row, int column) const override { return dw_.itemAt(row + 1, column); }

private:
    const DataWindow& dw_;
    std::vector<ExportColumn> columns_;
};

}  // namespace

int DataWindow::saveAs(const String& file, SaveAsType type, bool headings) const {
    // An empty name fails before any path is resolved or row read.
    if (file.empty()) return -1;
    // The temporary source lives until exportRows() returns, which covers its reference to this
    // DataWindow.
    return exportRows(resolvePath(file), type, headings, PrimaryRows(*this));
}

}  // namespace host::dw
