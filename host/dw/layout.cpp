// Bands, object rectangles, hit tests, the pointer and the draw list.
#include <algorithm>
#include <cstdlib>

#include "host/core/names.h"
#include "host/dw/datawindow.h"

namespace host::dw {

namespace {

// The rectangle of an object within its band.
Rect objectRect(const DwObject& o) {
    if (o.kind == ObjectKind::Line) {
        int x = std::min(o.x1(), o.x2()), y = std::min(o.y1(), o.y2());
        // A line is hit within a few units of it.
        return Rect{x, y, std::max(std::abs(o.x2() - o.x1()), 4), std::max(std::abs(o.y2() - o.y1()), 4)};
    }
    return Rect{o.x(), o.y(), o.width(), o.height()};
}

bool inBand(const DwObject& o, const std::string& band) {
    std::string b = lowerName(o.band());
    return b == band || (band == "header" && b.empty());
}

long number(const String& text, long dflt) {
    const std::string& s = text.bytes();
    if (s.empty()) return dflt;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return end && end != s.c_str() ? v : dflt;
}

// A value shown by the object's display format: numbers with a fixed
// number of decimals ("0.00", "#,##0.00"), dates by "yyyy", "mm", "dd".
String formatted(const Value& v, const String& format) {
    if (v.isNull()) return {};
    std::string f = lowerName(format.bytes());
    if (f.empty() || f == "[general]") return v.toString();
    if (isNumericType(v.type()) && f.find_first_of("0#") != std::string::npos) {
        auto dot = f.find('.');
        int scale = 0;
        if (dot != std::string::npos)
            while (dot + 1 + scale < f.size() && (f[dot + 1 + scale] == '0' || f[dot + 1 + scale] == '#')) ++scale;
        Decimal d = v.toDecimal().rounded(scale);
        std::string t = d.toString();
        std::string digits = t, sign;
        if (!digits.empty() && digits[0] == '-') sign = "-", digits = digits.substr(1);
        auto p = digits.find('.');
        std::string whole = p == std::string::npos ? digits : digits.substr(0, p);
        std::string frac = p == std::string::npos ? "" : digits.substr(p + 1);
        while (static_cast<int>(frac.size()) < scale) frac += '0';
        if (f.find(',') != std::string::npos)
            for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
                whole.insert(static_cast<std::size_t>(i), ",");
        return String::fromBytes(sign + whole + (scale ? "." + frac : ""));
    }
    if (v.type() == Type::Date || v.type() == Type::DateTime) {
        Date d = v.toDate();
        std::string out = format.bytes(), lf = f;
        auto put = [&](const std::string& key, int value, int width) {
            auto at = lf.find(key);
            if (at == std::string::npos) return;
            std::string num = std::to_string(value);
            while (static_cast<int>(num.size()) < width) num = "0" + num;
            out.replace(at, key.size(), num);
            lf.replace(at, key.size(), num);
        };
        put("yyyy", d.year, 4);
        put("mm", d.month, 2);
        put("dd", d.day, 2);
        return String::fromBytes(out);
    }
    return v.toString();
}

}  // namespace

void DataWindow::setViewSize(int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
}

int DataWindow::bandHeight(std::string_view band) const {
    if (!definition_) return 0;
    const Band* b = definition_->band(band);
    return b ? b->height() : 0;
}

long DataWindow::visibleRowCount() const {
    int detail = bandHeight("detail");
    if (detail <= 0 || viewHeight_ <= 0) return visibleRows_ > 0 ? visibleRows_ : 1;
    int room = viewHeight_ - bandHeight("header") - bandHeight("footer");
    return std::max<long>(1, room / detail);
}

std::vector<BandArea> DataWindow::bandAreas() const {
    std::vector<BandArea> areas;
    int width = viewWidth_ > 0 ? viewWidth_ : 32767;
    int header = bandHeight("header"), detail = bandHeight("detail"), footer = bandHeight("footer");
    int bottom = viewHeight_ > 0 ? viewHeight_ - footer : 32767;
    long count = rowCount();
    areas.push_back(BandArea{"header", count ? firstVisible_ : 0, Rect{0, 0, width, header}});
    int y = header;
    long row = firstVisible_;
    if (detail > 0)
        for (; row <= count && y < bottom; ++row, y += detail)
            areas.push_back(BandArea{"detail", row, Rect{0, y, width, std::min(detail, bottom - y)}});
    if (row > count && y < bottom) {
        int summary = bandHeight("summary");
        if (summary > 0) areas.push_back(BandArea{"summary", count, Rect{0, y, width, std::min(summary, bottom - y)}});
    }
    if (footer > 0 && viewHeight_ > 0)
        areas.push_back(BandArea{"footer", count ? std::min(row - 1, count) : 0, Rect{0, bottom, width, footer}});
    return areas;
}

HitTest DataWindow::hitTest(int x, int y) const {
    HitTest hit;
    if (!definition_) return hit;
    for (const BandArea& a : bandAreas()) {
        if (!a.rect.contains(x, y)) continue;
        hit.band = a.band;
        hit.row = a.row;
        // The topmost object: the last one in source order.
        for (auto it = definition_->objects.rbegin(); it != definition_->objects.rend(); ++it) {
            const DwObject& o = *it;
            if (!inBand(o, a.band)) continue;
            long row = a.band == "detail" ? a.row : 0;
            if (evaluateProperty(o.attrs.textOr("visible", "1"), *this, row).bytes() == "0") continue;
            Rect r = objectRect(o);
            r.y += a.rect.y;
            if (r.contains(x, y)) {
                hit.object = &o;
                break;
            }
        }
        return hit;
    }
    return hit;
}

String DataWindow::getObjectAtPointer() const {
    HitTest hit = hitTest(pointerX_, pointerY_);
    if (!hit.object || hit.object->name().empty()) return {};
    return String::fromBytes(hit.object->name() + "\t" + std::to_string(hit.row));
}

void DataWindow::pointerMove(int x, int y, uint32_t flags) {
    pointerX_ = x;
    pointerY_ = y;
    std::string ev = boundEvent("pbm_mousemove");
    if (ev.empty()) ev = boundEvent("pbm_dwnmousemove");
    if (!ev.empty()) raise(ev, {Value(flags), Value(int16_t(unitsToPixelsX(x))), Value(int16_t(unitsToPixelsY(y)))});
}

void DataWindow::pointerPress(int x, int y, uint32_t flags) {
    (void)flags;
    pointerX_ = x;
    pointerY_ = y;
    HitTest hit = hitTest(x, y);
    long row = hit.band == "detail" ? hit.row : 0;
    std::string name = hit.object ? hit.object->name() : std::string();
    Value obj = name.empty() ? Value::null(Type::Object) : dwo(name, hit.object->keyword);
    long refused = raise(
        "clicked", {Value(int16_t(unitsToPixelsX(x))), Value(int16_t(unitsToPixelsY(y))), Value(int32_t(row)), obj});
    if (refused == 1 || row < 1 || row > rowCount()) return;
    int col = 0;
    if (hit.object && hit.object->kind == ObjectKind::Column) col = hit.object->columnId();
    if (col < 1 || col > columnCount() || columns_[static_cast<std::size_t>(col - 1)].tabOrder <= 0) col = 0;
    moveFocus(row, col);
}

void DataWindow::pointerRelease(int x, int y, uint32_t flags) {
    pointerX_ = x;
    pointerY_ = y;
    std::string ev = boundEvent("pbm_lbuttonup");
    if (ev.empty()) ev = boundEvent("pbm_dwnlbuttonup");
    if (!ev.empty()) raise(ev, {Value(flags), Value(int16_t(unitsToPixelsX(x))), Value(int16_t(unitsToPixelsY(y)))});
}

std::vector<DrawItem> DataWindow::drawItems() const {
    std::vector<DrawItem> items;
    if (!definition_) return items;
    const FontMetrics& metrics = fontMetrics();
    for (const BandArea& a : bandAreas()) {
        long row = a.band == "detail" ? a.row : 0;
        for (const DwObject& o : definition_->objects) {
            if (!inBand(o, a.band)) continue;
            if (evaluateProperty(o.attrs.textOr("visible", "1"), *this, row).bytes() == "0") continue;
            DrawItem d;
            d.name = o.name();
            d.kind = o.kind;
            d.band = a.band;
            d.row = row;
            d.rect = objectRect(o);
            d.rect.y += a.rect.y;
            d.border = static_cast<int>(number(evaluateProperty(o.attrs.textOr("border"), *this, row), 0));
            d.color = number(evaluateProperty(o.attrs.textOr("color"), *this, row), 0);
            d.background = number(evaluateProperty(o.attrs.textOr("background.color"), *this, row), 536870912);
            d.alignment = o.alignment();
            d.font = o.font();
            switch (o.kind) {
                case ObjectKind::Text:
                    d.text = evaluateProperty(o.text(), *this, row);
                    break;
                case ObjectKind::Column: {
                    int col = o.columnId();
                    if (row > 0 && col >= 1 && col <= columnCount()) {
                        const auto& codes = definition_->table.columns[static_cast<std::size_t>(col - 1)].values;
                        d.text =
                            !codes.empty() ? lookupDisplay(col, row) : formatted(columnValue(col, row), o.format());
                        d.current = row == currentRow_ && col == currentColumn_;
                        if (d.current && edit_.dirty) d.text = edit_.text;
                    }
                    break;
                }
                case ObjectKind::Compute: {
                    EvalResult r = evaluate(o.expression(), row);
                    if (r.ok()) {
                        d.bitmap = r.bitmap;
                        d.text = d.bitmap ? r.value.toString() : formatted(r.value, o.format());
                    }
                    break;
                }
                case ObjectKind::Bitmap:
                    d.text = evaluateProperty(o.attrs.textOr("filename"), *this, row);
                    d.bitmap = true;
                    break;
                default:
                    break;
            }
            if (!d.text.empty() && !d.bitmap) d.textWidth = metrics.textWidth(d.text, d.font);
            d.lineHeight = metrics.lineHeight(d.font);
            items.push_back(std::move(d));
        }
    }
    return items;
}

}  // namespace host::dw
