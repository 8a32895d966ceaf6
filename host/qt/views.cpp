#include "host/qt/views.h"

#include <QtWidgets/qdrawutil.h>

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QVariant>
#include <algorithm>

#include "host/core/runtime.h"
#include "host/dw/datawindow.h"
#include "host/dw/expression.h"
#include "host/qt/convert.h"
#include "host/qt/dwview.h"
#include "host/win32/statusbar.h"

namespace host::qt {

namespace {

// Follows the size of the widget it watches.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QObject* watched, std::function<void()> f) : QObject(watched), f_(std::move(f)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) f_();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> f_;
};

void drawBorder(QPainter& p, const QRect& r, int border, const QPalette& pal) {
    switch (border) {
        case 1:  // shadow box
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -2, -2));
            p.fillRect(QRect(r.left() + 2, r.bottom(), r.width() - 2, 1), Qt::black);
            p.fillRect(QRect(r.right(), r.top() + 2, 1, r.height() - 2), Qt::black);
            break;
        case 2:  // box
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            break;
        case 4:  // underline
            p.setPen(Qt::black);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        case 5:  // lowered
            qDrawShadePanel(&p, r, pal, true, 2);
            break;
        case 6:  // raised
            qDrawShadePanel(&p, r, pal, false, 2);
            break;
        default:
            break;
    }
}

// --- the status bar

class StatusBarWidget : public QWidget {
public:
    StatusBarWidget(QWidget* parent, ui::UserObject& uo) : QWidget(parent), uo_(uo) {}
    win32::StatusBar* bar() const { return dynamic_cast<win32::StatusBar*>(uo_.windowProc()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        auto* b = bar();
        if (!b) return;
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        auto drawText = [&](const QRect& r, const String& text) {
            QString t = toQString(text);
            // Tabs centre and right-align the rest of the text.
            QStringList pieces = t.split('\t');
            Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            for (int i = 0; i < pieces.size() && i < 3; ++i)
                p.drawText(r.adjusted(3, 0, -3, 0), int(align[i] | Qt::AlignVCenter), pieces[i]);
        };
        if (b->simple()) {
            drawText(QRect(0, 0, width(), height()), b->text(win32::StatusBar::kSimplePart));
            return;
        }
        for (int i = 0; i < b->partCount(); ++i) {
            auto pr = b->partRect(i);
            QRect r(pr.left, pr.top, pr.right - pr.left, pr.bottom - pr.top);
            uint32_t style = b->textStyle(i);
            if (!(style & win32::StatusBar::SBT_NOBORDERS))
                qDrawShadePanel(&p, r, palette(), !(style & win32::StatusBar::SBT_POPOUT), 1);
            drawText(r, b->text(i));
        }
    }

private:
    ui::UserObject& uo_;
};

class StatusBarPeer : public Peer {
public:
    StatusBarPeer(ui::UserObject& uo, QWidget* parent) : Peer(uo, new StatusBarWidget(parent, uo)), uo_(uo) {
        uo.handle();
        if (auto* b = view()->bar()) {
            QPointer<QWidget> w = widget_;
            b->setChangeListener([w] {
                if (w) w->update();
            });
        }
        if (parent) new ResizeWatch(parent, [this] { apply(); });
    }
    ~StatusBarPeer() override {
        if (alive_)
            if (auto* b = view()->bar()) b->setChangeListener(nullptr);
    }
    StatusBarWidget* view() const { return static_cast<StatusBarWidget*>(widget_.data()); }
    void apply() override {
        if (!model() || !widget_) return;
        widget_->setVisible(model()->visible());
        widget_->setFont(makeFont("宋体", 12, 400, false, false));
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Window, toQColor(ui::systemColorValue(ui::SystemColor::ButtonFace)));
        pal.setColor(QPalette::WindowText, toQColor(ui::systemColorValue(ui::SystemColor::WindowText)));
        widget_->setPalette(pal);
        // The native bar lies along the bottom of its parent, as wide as it.
        QWidget* parent = widget_->parentWidget();
        auto* b = alive_ ? view()->bar() : nullptr;
        int h = b ? b->height() : 20;
        int w = parent ? parent->width() : xPixels(model()->width());
        int top = parent ? parent->height() - h : yPixels(model()->y());
        widget_->setGeometry(0, top, w, h);
        if (b && b->width() != w) b->setClientSize(w, h);
        widget_->raise();
        widget_->update();
    }

private:
    ui::UserObject& uo_;
};

}  // namespace

std::unique_ptr<Peer> makeStatusBarPeer(ui::UserObject& uo, QWidget* parent) {
    return std::make_unique<StatusBarPeer>(uo, parent);
}

// ---------------------------------------------------------------------------
// The DataWindow view.

namespace {
std::function<dw::DataWindow*(ui::DataWindowControl&)>& resolver() {
    static std::function<dw::DataWindow*(ui::DataWindowControl&)> r;
    return r;
}
}  // namespace

void setDataWindowResolver(std::function<dw::DataWindow*(ui::DataWindowControl&)> r) {
    resolver() = std::move(r);
}

dw::DataWindow* engineOf(ui::DataWindowControl& c) {
    if (resolver())
        if (auto* e = resolver()(c)) return e;
    return dynamic_cast<dw::DataWindow*>(&c);
}

namespace {

// A number written in a property ("12639424", "6"), 0 when it is none.
long number(const String& s) {
    try {
        return std::stol(s.bytes());
    } catch (const std::exception&) {
        return 0;
    }
}
ui::Color colorOf(const String& s) {
    return static_cast<ui::Color>(number(s));
}

class DataWindowWidget : public QWidget {
public:
    DataWindowWidget(QWidget* parent, ui::DataWindowControl& c) : QWidget(parent), control_(c) {
        vbar_ = new QScrollBar(Qt::Vertical, this);
        vbar_->setFocusPolicy(Qt::NoFocus);
        vbar_->setProperty(kOwnMouseProperty, true);
        vbar_->hide();
        // The host owns the first visible row: the bar asks, the host scrolls.
        auto scroll = [this](int value) {
            QPointer<DataWindowWidget> self(this);
            EventQueue::instance().postInput([self, value] {
                if (!self) return;
                if (auto* e = self->engine()) e->setFirstVisibleRow(value);
            });
            scheduleHostPump();
        };
        connect(vbar_, &QScrollBar::valueChanged, this, [this, scroll](int v) {
            if (updating_) return;
            bool live = control_.property("LiveScroll").toBoolean();
            if (live || !vbar_->isSliderDown()) scroll(v);
        });
        connect(vbar_, &QScrollBar::sliderReleased, this, [this, scroll] {
            if (!control_.property("LiveScroll").toBoolean()) scroll(vbar_->value());
        });
        setMouseTracking(true);
    }
    dw::DataWindow* engine() const { return engineOf(control_); }
    void layoutBars() {
        bool v = control_.property("VScrollBar").toBoolean();
        int bw = vbar_->sizeHint().width();
        vbar_->setGeometry(width() - bw - frame(), frame(), bw, height() - 2 * frame());
        vbar_->setVisible(v);
        auto* e = engine();
        long rows = e ? e->rowCount() : 0;
        long visible = visibleRows();
        updating_ = true;
        vbar_->setRange(rows > 0 ? 1 : 0, std::max<long>(rows - std::max<long>(visible, 1) + 1, rows > 0 ? 1 : 0));
        vbar_->setPageStep(static_cast<int>(std::max<long>(visible, 1)));
        if (e) vbar_->setValue(static_cast<int>(e->firstVisibleRow()));
        updating_ = false;
        if (e) e->setVisibleRowCount(visible);
    }
    int frame() const { return control_.property("Border").toBoolean() ? 2 : 0; }
    long visibleRows() const {
        auto* e = engine();
        if (!e || !e->definition()) return 0;
        const auto* def = e->definition();
        int detail = bandHeight(*def, "detail");
        if (detail <= 0) return 0;
        int room = height() - 2 * frame() - bandHeight(*def, "header") - bandHeight(*def, "footer");
        return std::max(0, room / detail);
    }
    static int bandHeight(const dw::Definition& d, std::string_view name) {
        const auto* b = d.band(name);
        return b ? yPixels(b->height()) : 0;
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutBars(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect inner = rect().adjusted(frame(), frame(), -frame(), -frame());
        auto* e = engine();
        const dw::Definition* def = e ? e->definition() : nullptr;
        QColor back = palette().color(QPalette::Base);
        if (def) {
            String c = dw::evaluateProperty(def->datawindow.textOr("color"), *e, 0);
            if (!c.empty() && !isTransparent(colorOf(c))) back = toQColor(colorOf(c));
        }
        p.fillRect(inner, back);
        if (def) {
            p.save();
            p.setClipRect(inner.adjusted(0, 0, vbar_->isVisible() ? -vbar_->width() : 0, 0));
            p.translate(inner.topLeft());
            paintBands(p, *e, *def, inner.height());
            p.restore();
        }
        int border = control_.property("Border").toBoolean() ? 5 : 0;
        drawBorder(p, rect(), border, palette());
    }

private:
    void paintBands(QPainter& p, dw::DataWindow& e, const dw::Definition& def, int height) {
        int header = bandHeight(def, "header"), detail = bandHeight(def, "detail"), footer = bandHeight(def, "footer");
        paintBand(p, e, def, "header", 0, 0);
        int y = header;
        if (detail > 0)
            for (long row = std::max<long>(1, e.firstVisibleRow()); row <= e.rowCount() && y < height - footer; ++row) {
                // Band colour per row, then the band's objects.
                if (const auto* b = def.band("detail")) {
                    String c = dw::evaluateProperty(b->attrs.textOr("color"), e, row);
                    if (!c.empty() && b->attrs.has("color") && !isTransparent(colorOf(c)))
                        p.fillRect(QRect(0, y, width(), detail), toQColor(colorOf(c)));
                }
                paintBand(p, e, def, "detail", row, y);
                y += detail;
            }
        if (e.rowCount() > 0 && y < height - footer) {
            paintBand(p, e, def, "summary", e.rowCount(), y);
        }
        if (footer > 0) paintBand(p, e, def, "footer", e.rowCount(), height - footer);
    }

    String prop(dw::DataWindow& e, const dw::DwObject& o, std::string_view attr, long row) {
        return dw::evaluateProperty(o.attrs.textOr(attr), e, row);
    }

    void paintBand(QPainter& p, dw::DataWindow& e, const dw::Definition& def, std::string_view band, long row,
                   int top) {
        for (const auto& o : def.objects) {
            if (!sameBand(o.band(), band)) continue;
            String vis = prop(e, o, "visible", row);
            if (!vis.empty() && vis == String("0")) continue;
            QRect r = pixelRect(o.x(), o.y(), o.width(), o.height()).translated(0, top);
            QColor text = Qt::black;
            if (o.attrs.has("color")) text = toQColor(colorOf(prop(e, o, "color", row)));
            bool opaque = o.attrs.has("background.mode") && prop(e, o, "background.mode", row) == String("0");
            if (opaque && o.attrs.has("background.color") &&
                !isTransparent(colorOf(prop(e, o, "background.color", row))))
                p.fillRect(r, toQColor(colorOf(prop(e, o, "background.color", row))));
            p.setPen(text);
            p.setFont(fontOf(o.font()));
            int align = static_cast<int>(number(prop(e, o, "alignment", row)));
            Qt::Alignment a = (align == 1   ? Qt::AlignRight
                               : align == 2 ? Qt::AlignHCenter
                                            : Qt::AlignLeft) |
                              Qt::AlignVCenter;
            switch (o.kind) {
                case dw::ObjectKind::Text:
                    p.drawText(r, int(a | Qt::TextWordWrap), toQString(prop(e, o, "text", row)));
                    break;
                case dw::ObjectKind::Column: {
                    if (row < 1) break;
                    int col = o.columnId();
                    QString shown;
                    bool editing = e.getRow() == row && e.getColumn() == col && control_.hasFocus();
                    if (editing)
                        shown = toQString(e.getText());
                    else if (col >= 1 && col <= e.columnCount())
                        shown = toQString(e.lookupDisplay(col, row));
                    p.drawText(r.adjusted(1, 0, -1, 0), int(a), shown);
                    if (editing) {
                        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                        p.drawRect(r.adjusted(0, 0, -1, -1));
                    }
                    break;
                }
                case dw::ObjectKind::Compute: {
                    dw::ParseResult parsed = dw::Expression::cached(o.expression());
                    if (!parsed.ok()) break;
                    dw::EvalResult v = parsed.expression->evaluate(e, row);
                    if (!v.ok()) break;
                    if (v.bitmap) {
                        QPixmap pic(picturePath(v.value.toString()));
                        if (!pic.isNull()) p.drawPixmap(r, pic);
                    } else {
                        p.drawText(r, int(a), toQString(v.value.toString()));
                    }
                    break;
                }
                case dw::ObjectKind::Bitmap: {
                    QPixmap pic(picturePath(prop(e, o, "filename", row)));
                    if (!pic.isNull()) p.drawPixmap(r, pic);
                    break;
                }
                case dw::ObjectKind::Line: {
                    QPoint a1(xPixels(o.x1()), yPixels(o.y1()) + top), a2(xPixels(o.x2()), yPixels(o.y2()) + top);
                    p.setPen(pen(e, o, row));
                    p.drawLine(a1, a2);
                    break;
                }
                case dw::ObjectKind::Rectangle:
                case dw::ObjectKind::RoundRectangle:
                case dw::ObjectKind::Ellipse: {
                    p.setPen(pen(e, o, row));
                    if (o.attrs.has("brush.color")) p.setBrush(toQColor(colorOf(prop(e, o, "brush.color", row))));
                    if (o.kind == dw::ObjectKind::Ellipse)
                        p.drawEllipse(r);
                    else
                        p.drawRect(r.adjusted(0, 0, -1, -1));
                    p.setBrush(Qt::NoBrush);
                    break;
                }
                default:
                    break;
            }
            String border = prop(e, o, "border", row);
            if (!border.empty()) drawBorder(p, r, static_cast<int>(number(border)), palette());
        }
    }

    QPen pen(dw::DataWindow& e, const dw::DwObject& o, long row) {
        QColor c = toQColor(colorOf(prop(e, o, "pen.color", row)));
        int w = std::max(1, xPixels(number(prop(e, o, "pen.width", row))));
        return QPen(c, w);
    }

    static QString picturePath(const String& name) {
        QString path = toQString(name);
        path.replace('\\', '/');
        return path;
    }

    static bool sameBand(const std::string& objectBand, std::string_view band) {
        return QString::fromStdString(objectBand)
                   .compare(QString::fromUtf8(band.data(), qsizetype(band.size())), Qt::CaseInsensitive) == 0;
    }

    ui::DataWindowControl& control_;
    QScrollBar* vbar_;
    bool updating_ = false;
};

class DataWindowPeer : public Peer {
public:
    DataWindowPeer(ui::DataWindowControl& c, QWidget* parent) : Peer(c, new DataWindowWidget(parent, c)) {}
    void apply() override {
        if (!model() || !widget_) return;
        applyCommon(true);
        refresh();
    }
    void refresh() override {
        if (!model() || !widget_) return;
        auto* v = static_cast<DataWindowWidget*>(widget_.data());
        v->layoutBars();
        v->update();
    }
};

}  // namespace

std::unique_ptr<Peer> makeDataWindowPeer(ui::DataWindowControl& dw, QWidget* parent) {
    return std::make_unique<DataWindowPeer>(dw, parent);
}

}  // namespace host::qt
