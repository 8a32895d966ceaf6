#pragma once
// The DataWindow engine: the rows of one DataWindow object, the current
// row and column, the edit over the current cell, and the events a
// DataWindow control raises. It runs without a window: the control model
// and the front end feed it input and read it back.
//
// Events are raised by name on the event target (the control object that
// scripts see): rowfocuschanging(currentrow, newrow), rowfocuschanged(currentrow),
// itemchanged(row, dwo, data), itemerror(row, dwo, data),
// itemfocuschanged(row, dwo), retrievestart, retrieveend(rowcount),
// updatestart, updateend(inserted, updated, deleted),
// dberror(sqldbcode, sqlerrtext, sqlsyntax, buffer, row),
// clicked(xpos, ypos, row, dwo), buttonclicked(row, actionreturncode, dwo),
// error(...) for a failed dot-notation
// expression (see objectData), and the user event bound to
// pbm_dwnprocessenter when Enter is pressed. An event the target does not
// have counts as returning 0.
//
// The current row is a number, as in the runtime: it follows these rules.
//
//   operation                          current row afterwards
//   ---------------------------------  -----------------------------------------------
//   Retrieve, rows found               1
//   Retrieve, no rows / Reset          0
//   InsertRow when there was no row    1 (the new row)
//   InsertRow otherwise                unchanged number (rows inserted before it shift
//                                      the rows, not the number)
//   DeleteRow                          unchanged number, or the new last row when the
//                                      number is now past the end; 0 when no row is left
//   DeleteRow(0) with no current row   nothing deleted, returns 1
//   SetRow(n), 1 <= n <= RowCount      n, unless rowfocuschanging returns 1
//   ScrollToRow(n)                     n clamped to 1..RowCount
//   Filter, Sort                       unchanged number, clamped to the rows left;
//                                      1 when rows appear in an empty primary buffer
//
// rowfocuschanging and rowfocuschanged fire whenever the number changes,
// and after a Retrieve that brought rows also when it stays 1 (a refusal
// by rowfocuschanging holds only for SetRow, ScrollToRow, the keyboard and
// the pointer). The current column is 0 while there is no
// current row, and otherwise the first column in tab order unless set.
//
// The edit pipeline (AcceptText, Enter, Tab, SetRow, a click on another
// cell, Update): an edit that did not change the text does nothing. The
// text is first checked against the column's type and validation rule;
// a failure raises itemerror instead of itemchanged. itemchanged returns
// 0 accept, 1 reject and keep the focus (then itemerror), 2 reject and let
// the focus move. itemerror returns 0 reject with the host's message,
// 1 reject silently, 2 accept, 3 reject and let the focus move. A handler
// may set the edited cell itself (AcceptText or SetItem inside itemchanged
// store the pending value without raising itemchanged again), delete the
// edited row or insert rows: the pending edit is then dropped, never
// applied to the row that moved into its place. Losing the focus accepts
// nothing.
//
// The state lies in parts, each with its own header and invariants: the
// row store (rowstore.h: columns, buffers, row ids, statuses), the edit
// session (editsession.h: the pending edit and its pipeline), the update
// writer (updatewriter.h: the SQL of Update) and the view (view.h: size,
// scrolling, the pointer, bands, hit tests, the draw list). This front
// keeps the definition, the current row and column with the rules above,
// sort and filter, and the event target; it coordinates the parts and
// raises the events.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/object.h"
#include "host/dw/definition.h"
#include "host/dw/editsession.h"
#include "host/dw/expression.h"
#include "host/dw/groups.h"
#include "host/dw/layout.h"
#include "host/dw/pages.h"
#include "host/dw/querymode.h"
#include "host/dw/rowstore.h"
#include "host/dw/updatewriter.h"
#include "host/dw/view.h"

namespace host::sql {
class Transaction;
}

namespace host::dw {

enum class SaveAsType : int;  // host/dw/export.h
class DataWindowChild;        // host/dw/dropdown.h
struct DropDowns;

// What the error event's handler tells the DataWindow to do with a failed
// data or property expression (its by-reference `action` argument), in the
// runtime's numbering of ExceptionAction.
enum class ExceptionAction : int32_t {
    Fail = 0,                   // ExceptionFail!: the run-time error follows (the default)
    Ignore = 1,                 // ExceptionIgnore!: go on as if nothing failed
    Retry = 2,                  // ExceptionRetry!: not valid for a DataWindow; fails
    SubstituteReturnValue = 3,  // ExceptionSubstituteReturnValue!: use `returnvalue`
};

class DataWindow;

// The object an event names as its dwo argument: a column or another
// object of the DataWindow object, by name. Its properties Name, ID (""
// for an object that is no column), Type, Band and Border (settable) are
// read from the DataWindow that made it, as Describe answers them; once
// that DataWindow is gone or shows another object, they read as null.
class DWObject : public PowerObject {
public:
    std::string name;
    std::string type;             // "column", "compute", "text", … ; empty when unknown
    DataWindow* owner = nullptr;  // not owned; cleared by the owner

    bool hasProperty(std::string_view property) const override;
    Value property(std::string_view property) const override;
    bool setProperty(std::string_view property, Value v) override;
    // dwo.Primary[row]: the object's value in a row of the primary buffer
    // (a failure goes to the DataWindow's error event as dot notation's does).
    Value primary(long row) const;
};
// The name of the object behind a dwo argument ("" for none).
std::string dwoName(const Value& dwo);

class DataWindow : public RowContext, private EditOwner {
public:
    DataWindow();
    ~DataWindow() override;
    DataWindow(const DataWindow&) = delete;
    DataWindow& operator=(const DataWindow&) = delete;

    // --- the DataWindow object
    // The object registered under `name` (the DataObject property): its
    // columns, tab order, validation rules, update table, sort and filter.
    // 1, or -1 when there is no such object (the DataWindow is then empty).
    int setDataObject(std::string_view name);
    // The same from a definition at hand.
    void setDefinition(std::shared_ptr<const Definition> definition);
    // Create: the object becomes the definition in `syntax`, source text
    // made at run time (however its lines are broken). 1; -1 when the text
    // does not parse, with the reason in `error` (the DataWindow then keeps
    // the object and rows it had). Without `error` the reason is shown in a
    // message box.
    int create(const String& syntax, String& error);
    int create(const String& syntax);
    const Definition* definition() const { return definition_.get(); }
    // Describe and Modify on this DataWindow's own copy of its object. A
    // Modify that keeps the number of columns keeps the rows.
    String describe(std::string_view request) const override;
    String modify(const String& request);
    // A column's code table (its list of display and data values):
    // SetValue with "display<TAB>data" (or one text for both) at an index
    // from 1, past the end appends; ClearValues; GetValue answers
    // "display<TAB>data", "" when out of range. 1 or -1 as the runtime's.
    int setValue(const ColumnRef& c, long index, const String& value);
    int clearValues(const ColumnRef& c);
    String getValue(const ColumnRef& c, long index) const;
    const std::string& dataObject() const { return dataObject_; }

    // --- the object's columns and where events go
    void setColumns(std::vector<ColumnSpec> columns);  // drops every row
    const std::vector<ColumnSpec>& columns() const { return store_.columns(); }
    int columnCount() const { return store_.columnCount(); }
    // 1-based number of a column, 0 when there is none of that name or number.
    int columnNumber(const ColumnRef& c) const { return store_.columnNumber(c); }
    const ColumnSpec* column(const ColumnRef& c) const;
    // The object scripts see as `this`; events are raised on it. Not owned.
    void setEventTarget(PowerObject* target) { target_ = target; }
    PowerObject* eventTarget() const { return target_; }
    // The table Update writes; rows are deleted into the delete buffer only when it is set.
    void setUpdateTable(std::string table) { writer_.setTable(std::move(table)); }
    const std::string& updateTable() const { return writer_.table(); }
    bool updatable() const { return writer_.updatable(store_); }

    // --- rows
    long insertRow(long row);
    int deleteRow(long row);
    int reset();
    int resetUpdate();
    // RowsCopy: rows startRow..endRow of buffer `from` copied before row
    // `beforeRow` of buffer `to` of `target` (this DataWindow or another;
    // any number past the last row appends). Columns go by position. The
    // copies are new rows with their items changed (NewModified!), so an
    // Update of the target inserts them. 1, or -1 with nothing copied when
    // a row is out of range, beforeRow is below 1, or the target's columns
    // do not take the values (another number of columns, another kind).
    int rowsCopy(long startRow, long endRow, BufferKind from, DataWindow& target, long beforeRow, BufferKind to);
    // RowsMove: the same, the rows leaving this DataWindow without being
    // deleted from the database. Within one DataWindow they keep their
    // statuses (moved to the delete buffer they are deleted by the next
    // Update); moved into another they are new rows as RowsCopy makes them.
    int rowsMove(long startRow, long endRow, BufferKind from, DataWindow& target, long beforeRow, BufferKind to);
    // ImportString: rows of tab-separated fields, one a line (CR LF or LF),
    // appended to the primary buffer as new rows (NewModified!). Lines
    // startRow..endRow (endRow 0 or below: to the end) and fields
    // startColumn..endColumn (0 or below: every field) go to the columns
    // from dwStartColumn; a field the line lacks, and an empty field of a
    // column that is no string, is null. The number of rows imported; -1
    // when there are none (or startRow lies past the lines), -3 for a bad
    // argument, -4 when a field is no value of its column (nothing is then
    // imported).
    long importString(const String& text, long startRow = 1, long endRow = 0, int startColumn = 1, int endColumn = 0,
                      int dwStartColumn = 1);
    // While a filter tests its rows, the rows being tested.
    long rowCount() const override { return evalRows_ ? static_cast<long>(evalRows_->size()) : store_.count(); }
    // Of the data, also while query mode shows criteria in its place.
    long filteredCount() const { return dataRows().count(BufferKind::Filter); }
    long deletedCount() const { return dataRows().count(BufferKind::Delete); }
    long modifiedCount() const { return dataRows().modifiedCount(); }
    const Buffers& buffers() const { return store_.buffers(); }
    // The row at a 1-based number of a buffer; nullptr when out of range.
    const Row* rowAt(long row, BufferKind b = BufferKind::Primary) const { return store_.row(row, b); }
    // The value of column `column` (from 0) of primary row `row` (from 1), both in range.
    Value itemAt(long row, int column) const {
        return store_.value(*store_.row(row), static_cast<std::size_t>(column));
    }

    long getRow() const { return focus_.row; }
    int setRow(long row);
    int scrollToRow(long row);
    int getColumn() const { return focus_.column; }
    String getColumnName() const;
    int setColumn(const ColumnRef& c);

    // --- items
    int setItem(long row, const ColumnRef& c, const Value& v);
    // The item as it is stored (null stays null), or its original value.
    // A row or column that does not exist is a run-time error.
    Value getItem(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary, bool original = false) const;
    // Typed readers: the value in the type the runtime's GetItem… returns
    // (a string, a double, a decimal, …); null when the item is null. A
    // column of another kind is a run-time error.
    Value getItemString(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary, bool original = false) const;
    Value getItemNumber(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary, bool original = false) const;
    Value getItemDecimal(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary, bool original = false) const;
    Value getItemDate(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary, bool original = false) const;
    Value getItemDateTime(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary,
                          bool original = false) const;
    Value getItemTime(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary, bool original = false) const;
    // Column 0 is the row's status. -1 cast to ItemStatus never appears: a bad row or column gives NotModified.
    ItemStatus getItemStatus(long row, const ColumnRef& c, BufferKind b = BufferKind::Primary) const;
    int setItemStatus(long row, const ColumnRef& c, BufferKind b, ItemStatus status);

    // --- the database
    // The transaction Retrieve and Update use (not owned); 1.
    int setTransObject(sql::Transaction* transaction);
    int setTransObject(sql::Transaction& transaction) { return setTransObject(&transaction); }
    sql::Transaction* transObject() const { return trans_; }
    // The rows of the retrieve statement with its arguments, in the order
    // the object declares them. retrievestart returning 1 retrieves
    // nothing (-1), 2 keeps the rows there are. The object's filter and
    // sort, or those set since, are applied. An object without a retrieve
    // statement ends empty (0). The number of rows, or -1 (dberror raised).
    long retrieve(const std::vector<Value>& arguments = {});
    // Writes the changes to the update table: deletes, then the changed
    // and new rows in row order, by the table's key (SQLite's rowid where
    // the object and the table name no key). The pending edit is accepted
    // first when `accept`; updatestart returning 1 skips the update and
    // leaves the changes (-1). A failed statement raises dberror and undoes
    // what this update wrote; 1 on success, when the statuses are reset
    // unless `resetFlags` is false.
    int update(bool accept = true, bool resetFlags = true);

    // --- query mode (querymode.h), set by DataWindow.QueryMode ("yes" or
    // "no") through Modify or dot notation. While it is on, the rows and
    // items are the criteria, Retrieve fetches the rows they select into
    // the data set aside, and Update writes nothing (-1).
    bool queryMode() const;

    // --- export
    // The rows of the primary buffer written to `file` in the format of
    // `type`, as host/dw/export.h describes; 1, or -1 leaving any old file
    // of that name as it was.
    int saveAs(const String& file, SaveAsType type, bool headings) const;

    // --- sort, filter, find
    // Criteria such as "cdid A, cdname D", "#2 D", or expressions; null
    // items sort first either way, strings in the Chinese collation.
    int setSort(const String& criteria);
    int sort();
    const String& sortCriteria() const { return sortText_; }
    // A boolean expression; the empty text removes the filter.
    int setFilter(const String& expression);
    int filter();
    const String& filterExpression() const { return filterText_; }
    // The first row from `start` to `end` (backwards when end < start) for
    // which the expression is true; 0 when none, -1 for a bad expression.
    long find(const String& expression, long start, long end) const;
    // The value of an expression for a row of the primary buffer.
    EvalResult evaluate(const String& expression, long row) const;

    // --- RowContext
    long currentRow() const override { return focus_.row; }
    int columnIndex(std::string_view name) const override { return columnNumber(ColumnRef(name)); }
    Value columnValue(int column, long row) const override;
    const Value* columnRef(int column, long row) const override;
    // The row an expression means by `row`: of the rows a filter tests while it runs.
    const Row* evalRow(long row) const;
    // Parsed once per text and bound to the columns until they change.
    ParseResult expression(const String& text) const override;
    std::optional<Value> computeValue(std::string_view name, long row) const override;
    std::optional<EvalResult> computeResult(std::string_view name, long row) const override;
    String lookupDisplay(int column, long row) const override;
    // The argument as the last Retrieve passed it, in its declared type; null before one.
    std::optional<Value> argumentValue(std::string_view name) const override;
    // Rows are one group while the object declares none; with groups, the
    // group of that level holding the row (nullopt for a level or row there
    // is not, and while a filter tests its rows).
    std::optional<RowRange> groupRows(int level, long row) const override;

    // --- groups (groups.h)
    // GroupCalc: the group breaks computed anew over the rows as they are
    // now. 1, or -1 without an object or when a group's by-value cannot be read.
    int groupCalc();
    // The breaks for the rows now; nullptr when the object declares no group.
    const GroupBreaks* groupBreaks() const;

    // --- the edit over the current cell
    String getText() const { return edit_.text(); }
    int setText(const String& text);
    // What a person types: the whole text of the edit now.
    void setEditText(const String& text) { setText(text); }
    bool editPending() const { return edit_.dirty(); }
    // Runs the edit pipeline: 1 when the value was accepted or nothing was
    // pending or the focus may move on, -1 when the edit keeps the focus.
    int acceptText();

    // --- edit styles (host/dw/editstyle.h; dropdown.cpp)
    // GetChild: the child DataWindow of a drop-down DataWindow column, made
    // from the object its dddw.name names and kept while the column shows
    // it. 1; -1 when the column has no drop-down DataWindow or its object
    // does not exist.
    int getChild(std::string_view column, std::shared_ptr<DataWindowChild>& child);
    // The same for a column number; nullptr when there is none.
    DataWindowChild* childOf(int col) const;
    // The choices a drop-down cell offers: the code table, or for a
    // drop-down DataWindow its child's rows as display and data values.
    // nullptr when the column has neither.
    const CodeTable* dropDownList(int col) const;
    // Whether a person may change the cell: the column has a tab order and
    // a column object, is not protected for that row, not display-only, and
    // the DataWindow is not read-only.
    bool cellEditable(long row, int col) const;
    // Whether the pointer and Tab may put the focus on the cell (a
    // protected column takes no focus; a display-only one does).
    bool cellFocusable(long row, int col) const;
    // A person's typing into the current cell, by its edit style: a check
    // box toggles on a blank, a list without editing picks the next entry
    // that starts with the character, an edit mask refuses what does not fit
    // and the limit what is too long. False when the typing was refused.
    bool typeIntoCell(const String& typed);
    // A check box cell of the current row toggles between its on and off
    // values through the edit pipeline (itemchanged at once).
    bool toggleCheckBox();
    // Backspace in the current cell: its last character goes (a list
    // without editing keeps its entry). False when nothing changed.
    bool backspaceCell();
    // The entry `index` (from 1) of the current cell's list is chosen: its
    // display value becomes the edit and is accepted at once.
    int chooseFromList(long index);
    // The spin of an edit mask: the current cell's number up (steps > 0) or
    // down by its increment, within its range. False when the cell has no spin.
    bool spinCell(int steps);

    // --- keyboard
    // Enter: the user event bound to pbm_dwnprocessenter first (1 suppresses
    // the rest), then accept and move to the same column of the next row.
    void keyEnter();
    // Tab (Shift+Tab backwards): accept, then the next column in tab order,
    // from the last column to the first of the next row.
    void keyTab(bool backwards = false);
    void keyDown();  // arrow down: next row, same column
    void keyUp();    // arrow up
    // A Windows key-down message (256) sent to the control: Tab, Enter and the arrows.
    int32_t keyDownMessage(uint32_t virtualKey);
    // Moves the focus to a cell as a click does: accepts the edit first.
    // Returns false when the edit or rowfocuschanging kept the focus where it was.
    bool moveFocus(long row, int column);

    // --- scrolling
    long firstVisibleRow() const { return view_.firstVisibleRow(); }
    void setFirstVisibleRow(long row);
    // Rows the control shows at once, for ScrollToRow; 0 when unknown.
    void setVisibleRowCount(long n) { view_.setVisibleRowCount(n); }

    // ScrollNextPage / ScrollPriorPage: the rows shown move on (back) by
    // the rows that fit, no further than the page that ends with the last
    // row (begins with the first), and the first row shown becomes the
    // current row as SetRow makes it (the edit is accepted first). The
    // first row shown afterwards; -1 without rows or when the edit keeps
    // the focus.
    long scrollNextPage();
    long scrollPriorPage();
    // SetRedraw: off, the front end leaves the control as it was drawn
    // until redraw is on again, which draws it anew. 1.
    int setRedraw(bool redraw);
    bool redraws() const { return redraw_; }
    // SetRowFocusIndicator: how the current row is marked, in the runtime's
    // numbering of RowFocusInd (Off! 0, FocusRect! 1, Hand! 2), or by a
    // picture of the window, placed at (x, y) from the row's left edge. 1.
    enum class RowFocusIndicator : int { Off = 0, FocusRect = 1, Hand = 2, Picture = 3 };
    int setRowFocusIndicator(RowFocusIndicator kind, int x = 0, int y = 0);
    int setRowFocusIndicator(const std::shared_ptr<PowerObject>& picture, int x = 0, int y = 0);
    struct RowFocusMark {
        RowFocusIndicator kind = RowFocusIndicator::Off;
        std::weak_ptr<PowerObject> picture;
        int x = 0, y = 0;
    };
    const RowFocusMark& rowFocusIndicator() const { return focusMark_; }

    // --- layout and the pointer (layout units, relative to the control)
    void setViewSize(int width, int height) { view_.setSize(width, height); }
    int viewWidth() const { return view_.width(); }
    int viewHeight() const { return view_.height(); }
    // As the object defines it; 0 when it has none.
    int bandHeight(std::string_view band) const { return View::bandHeight(definition_.get(), band); }
    // Detail rows that fit between header and footer (at least 1).
    long visibleRowCount() const { return view_.visibleRowCount(definition_.get()); }
    // The bands as they lie now: header, the visible detail rows, summary, footer.
    std::vector<BandArea> bandAreas() const { return view_.bandAreas(definition_.get(), rowCount()); }
    HitTest hitTest(int x, int y) const { return view_.hitTest(definition_.get(), *this, x, y); }
    // GetObjectAtPointer: "name<TAB>row" for the object under the pointer
    // (a header object gives the first visible row), "" over nothing.
    String getObjectAtPointer() const;
    int pointerX() const { return view_.pointerX(); }
    int pointerY() const { return view_.pointerY(); }
    // The person's pointer: moves raise the user event bound to
    // pbm_mousemove or pbm_dwnmousemove (flags, xpos, ypos in pixels); a
    // press raises clicked(xpos, ypos, row, dwo) and then, unless clicked
    // returned 1, moves the focus to the row and column clicked; a release
    // raises the user event bound to pbm_lbuttonup or pbm_dwnlbuttonup.
    void pointerMove(int x, int y, uint32_t flags = 0);
    void pointerPress(int x, int y, uint32_t flags = 1);
    void pointerRelease(int x, int y, uint32_t flags = 0);
    // A double click: doubleclicked(xpos, ypos, row, dwo) with the detail
    // row under the pointer (0 over a header, a footer or below the rows)
    // and the object there. The focus does not move: the press before it did.
    void pointerDoubleClick(int x, int y);
    // What a front end paints: every visible object with its property
    // expressions evaluated for its row, in band and source order.
    std::vector<DrawItem> drawItems() const;

    // --- pages and printing (print.cpp)
    // The rows laid out on the printer's paper (pages.h), for page() and
    // pageCount(), the print and the preview; laid out again when the rows,
    // the bands or the print properties changed.
    const Pages& pageLayout() const;
    const PageProvider* pages() const override { return &pageLayout(); }
    // What page `page` (from 1) shows, its objects evaluated as on that page.
    PageImage pageImage(long page) const;
    // The print properties as a print uses them.
    PrintSettings printSettings() const;
    // Print(): the pages the print properties select (range, even or odd),
    // in copies, collated or not, to the file, the printer or the default
    // printer. 1, or -1 when there is nothing to print on or it failed.
    int print();

    // --- dot notation on the DataWindow object (dw.Object....)
    // A failure raises error(errornumber, errortext, errorwindowmenu,
    // errorobject, errorscript, errorline, action, returnvalue) on the target
    // first; then its action decides: Fail (the default) and Retry throw the
    // run-time error, Ignore goes on (a read gives null), SubstituteReturnValue
    // makes `returnvalue` the read's result.
    // A data expression: dw.Object.name[row], a column's or computed field's
    // value in the primary buffer.
    Value objectData(long row, const ColumnRef& c);
    // dw.Object.name[row] = v.
    void setObjectData(long row, const ColumnRef& c, const Value& v);
    // A property expression: dw.Object.name.property ("a.Visible",
    // "DataWindow.Table.Select"), as a text as Describe gives it.
    Value objectProperty(std::string_view path);
    void setObjectProperty(std::string_view path, const Value& v);
    // Raises error for a failed expression and applies its action: the value
    // the expression gives (null unless substituted); throws for Fail and Retry.
    Value expressionFailed(int number, const std::string& text);

    // Raises an event on the target: its result as a long, 0 when the target has no such event.
    long raise(std::string_view event, Args args);
    // The name of the target's user event bound to a notification ("" when none).
    std::string boundEvent(std::string_view notification) const;
    // The dwo argument for an object of this DataWindow.
    Value dwo(std::string_view name, std::string_view type = "column");
    // A button's action by its number in the object (action=): 0 does
    // nothing but raise the event; 1 retrieves, 10 deletes the current row,
    // 11 appends a row, 12 inserts one before `row`, 13 updates; the result
    // is the called function's (0 for the others).
    long buttonAction(int action, long row);

protected:
    // The Tab key's columns: tab order above 0, in that order.
    std::vector<int> tabColumns() const;
    // Where the pointer is, as the window tells it, without raising anything.
    void setPointerPosition(int x, int y) { view_.setPointer(x, y); }

private:
    // EditOwner
    long raiseEditEvent(std::string_view event, Args args) override { return raise(event, std::move(args)); }
    Value columnObject(std::string_view name) override { return dwo(name); }
    const CodeTable* editCodeTable(int col) const override { return dropDownList(col); }
    std::optional<String> styledEditText(int col, const Value& v) const override;
    String unstyledText(int col, const String& text) const override;
    bool validates(const ColumnSpec& c, long row, const Value& data) const override;

    // Changes the current row number; `mayRefuse` lets rowfocuschanging keep it.
    bool changeRow(long row, bool mayRefuse);
    // After rows came or went: clamps the current row and raises the events.
    void settleCurrentRow(bool rowsReplaced);
    void setCurrentColumn(int col, bool raiseEvent);
    int firstTabColumn() const;
    int sortRows();    // sort without touching the current row
    int filterRows();  // filter without touching the current row
    // Raises dberror(sqldbcode, sqlerrtext, sqlsyntax, buffer, row).
    long raiseDbError(int32_t dbCode, const String& text, const String& syntax, BufferKind buffer = BufferKind::Primary,
                      long row = 0);
    int checkColumn(const ColumnRef& c) const;  // throws when there is no such column
    const Row& checkRow(long row, BufferKind b) const;
    void bindColumns(bool keepRows);
    void forgetObjects();  // the dwo arguments handed out so far stop reading this DataWindow
    // Query mode around a change of the object: the data back in place and
    // the criteria typed so far; then query mode as the object now says.
    std::vector<std::vector<String>> suspendQuery();
    void resumeQuery(bool keepCriteria, std::vector<std::vector<String>> criteria);
    long retrieveCriteria(const std::vector<Value>& arguments);
    const RowStore& dataRows() const;  // the data's rows, wherever query mode keeps them
    // While the criteria's Retrieve runs: its select with the condition, and its parameters.
    std::string queryCondition(const std::string& select) const;
    bool queryParameter(const std::string& name, Value& v) const;
    Definition& ownDefinition();
    const CodeTable* codeTable(int col) const;
    // Retrieves the drop-down DataWindows that have no rows yet (dropdown.cpp).
    void retrieveChildren();

    // The parts. The edit session follows focus_ and stores through store_.
    // Between calls: focus_.row is 0 or a row of the primary buffer, and
    // focus_.column is 0 while focus_.row is (and with a row when no column
    // has a tab order and none was set); with a definition the
    // store's columns are its table's columns (bindColumns); the first
    // visible row lies within the rows; evalRows_ is set only while a
    // filter tests its rows.
    RowStore store_;
    Focus focus_;  // the current row and column, by the rules above
    EditSession edit_{store_, focus_, *this};
    UpdateWriter writer_;
    View view_;

    std::shared_ptr<const Definition> definition_;
    std::shared_ptr<Definition> ownDefinition_;  // set once Modify made a copy of the object
    sql::Transaction* trans_ = nullptr;
    std::vector<Value> retrieveArguments_;  // as the last Retrieve was given them
    std::string dataObject_;
    String sortText_, filterText_;
    // Rows an expression sees instead of the primary buffer (while filtering).
    const RowList* evalRows_ = nullptr;  // slots
    // Expressions by text, bound to the columns; emptied when the columns change.
    mutable std::map<std::string, ParseResult> bound_;
    PowerObject* target_ = nullptr;
    std::vector<std::shared_ptr<DWObject>> dwos_;
    friend class GroupState;  // reads the store's versions
    mutable GroupState groups_;
    // The page layout and what it was laid out from.
    mutable std::unique_ptr<Pages> pages_;
    mutable std::string pagesKey_;
    // The children of drop-down DataWindow columns and the lists made of them.
    mutable std::shared_ptr<DropDowns> dropDowns_;
    std::unique_ptr<QueryState> query_;  // while query mode is on
    bool redraw_ = true;
    RowFocusMark focusMark_;
};

}  // namespace host::dw
