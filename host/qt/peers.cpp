#include "host/qt/peers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "host/core/names.h"
#include "host/qt/convert.h"
#include "host/qt/input.h"
#include "host/qt/views.h"
#include "host/ui/color.h"
#include "host/ui/controls.h"
#include "host/ui/input.h"
#include "host/ui/mdi.h"
#include "host/ui/userobject.h"

namespace host::qt {

namespace {
struct Registry {
    std::unordered_map<const ui::GraphicObject*, std::unique_ptr<Peer>> peers;
    struct OpenWindow {
        std::weak_ptr<PowerObject> model;
        ui::Window* window;
    };
    std::vector<OpenWindow> windows;
};
Registry& registry() {
    static Registry r;
    return r;
}

// The peer makers by lower-case kind, external user objects' by window
// class, and the window parts' in the order they registered.
struct PeerKinds {
    std::unordered_map<std::string, PeerMaker> kinds;
    std::unordered_map<std::string, PeerMaker> windowClasses;
    std::vector<std::pair<std::string, WindowPartMaker>> windowParts;
};
PeerKinds& peerKinds() {
    static PeerKinds k;
    return k;
}

template <class PeerT, class Model>
std::unique_ptr<Peer> make(Model& m, QWidget* parent) {
    return std::make_unique<PeerT>(m, parent);
}

// The caption as the runtime shows it: "&A" underlines A; "&&" is one "&".
QString withoutAccelerator(const QString& s) {
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        r += s[i];
    }
    return r;
}

QPixmap picture(const String& name) {
    if (name.empty()) return {};
    return QPixmap(picturePath(name));
}

void setTextColor(QWidget* w, ui::Color c, bool evenDisabled) {
    QPalette p = w->palette();
    QColor col = toQColor(c);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (group == QPalette::Disabled && !evenDisabled) continue;
        p.setColor(group, QPalette::WindowText, col);
        p.setColor(group, QPalette::Text, col);
        p.setColor(group, QPalette::ButtonText, col);
    }
    w->setPalette(p);
}

void setBackground(QWidget* w, ui::Color c) {
    if (isTransparent(c)) {
        w->setAutoFillBackground(false);
        return;
    }
    QPalette p = w->palette();
    QColor col = toQColor(c);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, col);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Byte offset within GBK text to a QString index.
int charIndex(const String& text, int32_t bytes) {
    bytes = std::clamp<int32_t>(bytes, 0, static_cast<int32_t>(text.size()));
    return static_cast<int>(toQString(String::fromBytes(text.bytes().substr(0, static_cast<size_t>(bytes)))).size());
}

// --- windows

class WindowPeer : public Peer {
public:
    WindowPeer(ui::Window& w, QWidget* parent, Peer* container)
        : Peer(w, new QFrame(parent)), window_(w), container_(container) {
        if (!parent) widget_->setAttribute(Qt::WA_DeleteOnClose, false);
        // A response window holds the others until it closes (set before it shows).
        if (!parent && w.windowType() == ui::WindowType::Response) widget_->setWindowModality(Qt::ApplicationModal);
        // Controls lie below the menu bar: a frame and a window with a menu
        // have an inside of their own.
        if (ui::isFrame(w) || ui::menuBarHeight(w) > 0) {
            inside_ = new QWidget(widget_);
        }
        for (auto& [name, make] : peerKinds().windowParts)
            if (auto part = make(w, widget_, inside()); part) parts_.push_back(std::move(part));
        apply();
    }
    ~WindowPeer() override {
        parts_.clear();
        if (widget_) delete widget_.data();
    }
    QWidget* inside() const override { return inside_ ? inside_.data() : widget_.data(); }
    void refresh() override {
        if (!model() || !widget_) return;
        placeInside();
        for (auto& p : parts_) p->refresh();
    }
    void apply() override {
        if (!model() || !widget_) return;
        auto* frame = static_cast<QFrame*>(widget_.data());
        ui::Window& w = window_;
        setBackground(frame, w.backColor());
        bool child = frame->parentWidget() != nullptr;
        QRect r = pixelRect(w.x(), w.y(), w.width(), w.height());
        if (container_ && container_->placeWindow(w, frame, r)) {
            frame->setVisible(w.visible());
            refresh();
            return;
        }
        if (child) {
            frame->setFrameStyle(w.property("Border").toBoolean() ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
            frame->setGeometry(r);
            frame->raise();
        } else {
            frame->setWindowTitle(toQString(w.title()));
            Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
            if (w.property("ControlMenu").toBoolean()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (w.property("MinBox").toBoolean()) flags |= Qt::WindowMinimizeButtonHint;
            if (w.property("MaxBox").toBoolean()) flags |= Qt::WindowMaximizeButtonHint;
            if (!w.property("TitleBar").toBoolean()) flags = Qt::Window | Qt::FramelessWindowHint;
            if (w.windowType() == ui::WindowType::Response || w.windowType() == ui::WindowType::Popup)
                flags |= Qt::Dialog;
            if (frame->windowFlags() != flags) frame->setWindowFlags(flags);
            // The layout size includes the frame the window system draws.
            QSize client = r.size();
            if (w.property("TitleBar").toBoolean())
                client -= QSize(2 * kFrameBorder, kCaptionHeight + 2 * kFrameBorder);
            if (w.property("Resizable").toBoolean()) {
                frame->setMinimumSize(0, 0);
                frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                frame->resize(client);
            } else {
                frame->setFixedSize(client);
            }
            frame->move(r.topLeft());
        }
        frame->setVisible(w.visible());
        if (!child && w.visible()) {
            // WindowState: 0 normal, 1 maximized, 2 minimized.
            int state = w.property("WindowState").toInteger();
            Qt::WindowStates want = state == 1   ? Qt::WindowMaximized
                                    : state == 2 ? Qt::WindowMinimized
                                                 : Qt::WindowNoState;
            if ((frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) != want)
                frame->setWindowState(want);
        }
        refresh();
    }

private:
    void placeInside() {
        if (!inside_) return;
        int top = yPixels(ui::menuBarHeight(window_));
        QRect r(0, top, widget_->width(), std::max(0, widget_->height() - top));
        if (inside_->geometry() != r) inside_->setGeometry(r);
        inside_->show();
    }
    ui::Window& window_;
    Peer* container_;
    QPointer<QWidget> inside_;
    std::vector<std::unique_ptr<WindowPart>> parts_;
};

// --- controls

class ControlPeer : public Peer {
public:
    using Peer::Peer;
    void apply() override { applyCommon(true); }
};

class LabelPeer : public Peer {
public:
    LabelPeer(ui::Control& c, QWidget* parent) : Peer(c, new QLabel(parent)) {
        static_cast<QLabel*>(widget_.data())->setTextFormat(Qt::PlainText);
    }
    void apply() override {
        if (!model() || !widget_) return;
        auto* label = static_cast<QLabel*>(widget_.data());
        applyCommon(true);
        label->setText(withoutAccelerator(toQString(model()->text())));
        // A label shows its text colour also while disabled.
        setTextColor(label, model()->textColor(), true);
        int align = model()->property("Alignment").toInteger();
        Qt::Alignment h = align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        label->setAlignment(h | Qt::AlignTop);
        label->setWordWrap(true);
        if (dynamic_cast<ui::StaticHyperLink*>(model())) label->setCursor(Qt::PointingHandCursor);
    }
};
const PeerKind<ui::StaticText> labelKind("statictext", make<LabelPeer, ui::Control>);

class PicturePeer : public Peer {
public:
    PicturePeer(ui::Control& c, QWidget* parent) : Peer(c, new QLabel(parent)) {}
    void apply() override {
        if (!model() || !widget_) return;
        auto* label = static_cast<QLabel*>(widget_.data());
        applyCommon(false);
        QPixmap p = picture(model()->property("PictureName").toString());
        label->setScaledContents(!model()->property("OriginalSize").toBoolean());
        label->setPixmap(p);
    }
};
const PeerKind<ui::Picture> pictureKind("picture", make<PicturePeer, ui::Control>);

class ButtonPeer : public Peer {
public:
    ButtonPeer(ui::Control& c, QWidget* parent) : Peer(c, new QPushButton(parent)) {}
    void apply() override {
        if (!model() || !widget_) return;
        auto* b = static_cast<QPushButton*>(widget_.data());
        applyCommon(false);
        b->setText(toQString(model()->text()));
        if (auto* pb = dynamic_cast<ui::PictureButton*>(model())) {
            QPixmap p = picture(pb->shownPicture());
            b->setIcon(p.isNull() ? QIcon() : QIcon(p));
            if (!p.isNull()) b->setIconSize(p.size().boundedTo(b->size()));
        }
        b->setDefault(model()->property("Default").toBoolean());
        // A picture button's text: 0 centred, 1 left, 2 right.
        int align = model()->property("HTextAlign").toInteger();
        QString sheet = align == 1   ? QStringLiteral("text-align: left; padding-left: 6px;")
                        : align == 2 ? QStringLiteral("text-align: right; padding-right: 6px;")
                                     : QString();
        if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
    }
};
const PeerKind<ui::CommandButton> buttonKind("commandbutton", make<ButtonPeer, ui::Control>);

class GroupBoxPeer : public Peer {
public:
    GroupBoxPeer(ui::Control& c, QWidget* parent) : Peer(c, new QGroupBox(parent)) {}
    void apply() override {
        if (!model() || !widget_) return;
        auto* g = static_cast<QGroupBox*>(widget_.data());
        applyCommon(true);
        setTextColor(g, model()->textColor(), true);
        g->setTitle(withoutAccelerator(toQString(model()->text())));
        g->lower();  // the controls it frames lie over it
    }
};
const PeerKind<ui::GroupBox> groupBoxKind("groupbox", make<GroupBoxPeer, ui::Control>);

class LineEditPeer : public Peer {
public:
    LineEditPeer(ui::EditControl& c, QWidget* parent) : Peer(c, new QLineEdit(parent)), edit_(c) {}
    void apply() override {
        if (!model() || !widget_) return;
        auto* e = static_cast<QLineEdit*>(widget_.data());
        applyCommon(true);
        setTextColor(e, model()->textColor(), false);
        // Disabled, an edit shows the button face whatever its own colour.
        QPalette pal = e->palette();
        QColor face = toQColor(ui::systemColorValue(ui::SystemColor::ButtonFace));
        pal.setColor(QPalette::Disabled, QPalette::Base, face);
        pal.setColor(QPalette::Disabled, QPalette::Window, face);
        e->setPalette(pal);
        e->setFrame(model()->property("Border").toBoolean());
        auto* sle = dynamic_cast<ui::SingleLineEdit*>(model());
        e->setEchoMode(sle && sle->password() ? QLineEdit::Password : QLineEdit::Normal);
        String text = edit_.text();
        QString q = toQString(text);
        if (e->text() != q) e->setText(q);
        int start = charIndex(text, edit_.SelectedStart() - 1);
        int end = charIndex(text, edit_.SelectedStart() - 1 + edit_.SelectedLength());
        if (end > start)
            e->setSelection(start, end - start);
        else
            e->setCursorPosition(start);
    }

    bool takesTyping() const override { return true; }

private:
    ui::EditControl& edit_;
};
const PeerKind<ui::SingleLineEdit> lineEditKind("singlelineedit", make<LineEditPeer, ui::EditControl>);
const PeerKind<ui::EditMask> editMaskKind("editmask", make<LineEditPeer, ui::EditControl>);

class TextEditPeer : public Peer {
public:
    TextEditPeer(ui::EditControl& c, QWidget* parent) : Peer(c, new QPlainTextEdit(parent)) {}
    void apply() override {
        if (!model() || !widget_) return;
        auto* e = static_cast<QPlainTextEdit*>(widget_.data());
        applyCommon(true);
        setTextColor(e, model()->textColor(), false);
        QString q = toQString(model()->text());
        q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (e->toPlainText() != q) e->setPlainText(q);
        e->setVerticalScrollBarPolicy(model()->property("VScrollBar").toBoolean() ? Qt::ScrollBarAlwaysOn
                                                                                  : Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(model()->property("HScrollBar").toBoolean() ? Qt::ScrollBarAlwaysOn
                                                                                    : Qt::ScrollBarAlwaysOff);
        e->viewport()->setFocusPolicy(Qt::NoFocus);
    }
    bool takesTyping() const override { return true; }
};
const PeerKind<ui::MultiLineEdit> textEditKind("multilineedit", make<TextEditPeer, ui::EditControl>);

class ComboPeer : public Peer {
public:
    ComboPeer(ui::ListControl& c, QWidget* parent) : Peer(c, new QComboBox(parent)), list_(c) {
        // The person's choice in the opened list goes to the host; the box
        // shows the host's selection afterwards.
        auto* cb = static_cast<QComboBox*>(widget_.data());
        std::weak_ptr<PowerObject> keep = c.weak_from_this();
        ui::ListControl* list = &c;
        QObject::connect(cb, &QComboBox::activated, cb, [keep, list](int index) {
            postHostInput([keep, list, index] {
                if (keep.lock() && list->effectivelyEnabled()) ui::chooseItem(*list, index + 1);
            });
        });
    }
    void apply() override {
        if (!model() || !widget_) return;
        auto* cb = static_cast<QComboBox*>(widget_.data());
        applyCommon(true);
        // The layout height includes the opened list; the closed box is one line.
        QRect r = widget_->geometry();
        r.setHeight(std::min(r.height(), cb->sizeHint().height()));
        widget_->setGeometry(r);
        QStringList items;
        for (auto& s : list_.items()) items << toQString(s);
        QStringList shown;
        for (int i = 0; i < cb->count(); ++i) shown << cb->itemText(i);
        if (items != shown) {
            cb->clear();
            cb->addItems(items);
        }
        // An editable list shows the host's text; its edit takes no focus of its own.
        bool editable = model()->property("AllowEdit").toBoolean();
        if (cb->isEditable() != editable) {
            cb->setEditable(editable);
            if (QLineEdit* le = cb->lineEdit()) le->setFocusPolicy(Qt::NoFocus);
        }
        cb->setCurrentIndex(list_.selectedIndex() - 1);
        if (editable && cb->currentText() != toQString(model()->text())) cb->setEditText(toQString(model()->text()));
    }
    // The list opens when the press gave the box the focus.
    void pressed(QWidget* w, QPoint pos) override {
        (void)w, (void)pos;
        QPointer<QComboBox> cb = qobject_cast<QComboBox*>(widget_.data());
        std::weak_ptr<PowerObject> keep = list_.weak_from_this();
        ui::ListControl* list = &list_;
        postHostInput([cb, keep, list] {
            if (keep.lock() && cb && list->hasFocus())
                QTimer::singleShot(0, cb, [cb] {
                    if (cb) cb->showPopup();
                });
        });
    }
    bool takesTyping() const override { return model() && model()->property("AllowEdit").toBoolean(); }

private:
    ui::ListControl& list_;
};
const PeerKind<ui::DropDownListBox> comboKind("dropdownlistbox", make<ComboPeer, ui::ListControl>);

class ListPeer : public Peer {
public:
    ListPeer(ui::ListControl& c, QWidget* parent) : Peer(c, new QListWidget(parent)), list_(c) {
        static_cast<QListWidget*>(widget_.data())->viewport()->setFocusPolicy(Qt::NoFocus);
    }
    void apply() override {
        if (!model() || !widget_) return;
        auto* lw = static_cast<QListWidget*>(widget_.data());
        applyCommon(true);
        setTextColor(lw, model()->textColor(), false);
        auto* plb = dynamic_cast<ui::PictureListBox*>(model());
        lw->clear();
        for (int i = 1; i <= list_.TotalItems(); ++i) {
            auto* item = new QListWidgetItem(toQString(list_.itemText(i)), lw);
            if (plb) {
                int p = plb->pictureOfItem(i);
                if (p >= 1 && p <= static_cast<int>(plb->pictures().size()))
                    item->setIcon(QIcon(picture(plb->pictures()[static_cast<size_t>(p - 1)])));
            }
        }
        if (list_.selectedIndex() > 0) lw->setCurrentRow(list_.selectedIndex() - 1);
        lw->setVerticalScrollBarPolicy(model()->property("VScrollBar").toBoolean() ? Qt::ScrollBarAsNeeded
                                                                                   : Qt::ScrollBarAlwaysOff);
    }
    // A click on an item chooses it once the press has moved the focus.
    void pressed(QWidget* w, QPoint pos) override {
        auto* lw = qobject_cast<QListWidget*>(widget_.data());
        if (!lw) return;
        int row = lw->indexAt(w->mapTo(lw->viewport(), pos)).row();
        std::weak_ptr<PowerObject> keep = list_.weak_from_this();
        ui::ListControl* list = &list_;
        if (row >= 0)
            postHostInput([keep, list, row] {
                if (keep.lock() && list->effectivelyEnabled()) ui::chooseItem(*list, row + 1);
            });
    }

private:
    ui::ListControl& list_;
};
const PeerKind<ui::ListBox> listKind("listbox", make<ListPeer, ui::ListControl>);

class CheckPeer : public Peer {
public:
    CheckPeer(ui::CheckBox& c, QWidget* parent, bool radio)
        : Peer(c, radio ? static_cast<QWidget*>(new QRadioButton(parent)) : new QCheckBox(parent)) {
        if (auto* b = dynamic_cast<QAbstractButton*>(widget_.data())) b->setAutoExclusive(false);
    }
    void apply() override {
        if (!model() || !widget_) return;
        auto* b = static_cast<QAbstractButton*>(widget_.data());
        applyCommon(true);
        setTextColor(b, model()->textColor(), false);
        b->setText(toQString(model()->text()));
        if (auto* cb = dynamic_cast<QCheckBox*>(b)) {
            cb->setTristate(model()->property("ThreeState").toBoolean());
            cb->setCheckState(model()->property("ThirdState").toBoolean() ? Qt::PartiallyChecked
                              : model()->property("Checked").toBoolean()  ? Qt::Checked
                                                                          : Qt::Unchecked);
        } else {
            b->setChecked(model()->property("Checked").toBoolean());
        }
        b->setLayoutDirection(model()->property("LeftText").toBoolean() ? Qt::RightToLeft : Qt::LeftToRight);
    }
};
const PeerKind<ui::CheckBox> checkKind("checkbox", [](ui::CheckBox& c, QWidget* p) {
    return std::make_unique<CheckPeer>(c, p, false);
});
const PeerKind<ui::RadioButton> radioKind("radiobutton", [](ui::RadioButton& c, QWidget* p) {
    return std::make_unique<CheckPeer>(c, p, true);
});

class ScrollBarPeer : public Peer {
public:
    ScrollBarPeer(ui::ScrollBar& c, QWidget* parent, Qt::Orientation o) : Peer(c, new QScrollBar(o, parent)) {}
    void apply() override {
        if (!model() || !widget_) return;
        auto* s = static_cast<QScrollBar*>(widget_.data());
        applyCommon(false);
        s->setRange(model()->property("MinPosition").toInteger(), model()->property("MaxPosition").toInteger());
        s->setValue(model()->property("Position").toInteger());
    }
};
const PeerKind<ui::HScrollBar> hScrollKind("hscrollbar", [](ui::HScrollBar& c, QWidget* p) {
    return std::make_unique<ScrollBarPeer>(c, p, Qt::Horizontal);
});
const PeerKind<ui::VScrollBar> vScrollKind("vscrollbar", [](ui::VScrollBar& c, QWidget* p) {
    return std::make_unique<ScrollBarPeer>(c, p, Qt::Vertical);
});

// A custom visual user object or a tab page: a container of controls.
class ContainerPeer : public Peer {
public:
    ContainerPeer(ui::Control& c, QWidget* parent) : Peer(c, new QWidget(parent)) {}
    void apply() override {
        applyCommon(true);
        if (auto* page = dynamic_cast<ui::TabPage*>(model()))
            if (auto* tab = dynamic_cast<ui::Tab*>(page->parentGraphic())) {
                // A page the script did not size fills the tab below its labels.
                QRect r = widget_->geometry();
                if (page->width() <= 0 || page->height() <= 0)
                    widget_->setGeometry(r.x(), r.y(), xPixels(tab->width()) - r.x(), yPixels(tab->height()) - r.y());
                widget_->setVisible(page->visible());
            }
    }
};
// An external visual user object shows as its window class registered, else as a container.
const PeerKind<ui::UserObject> userObjectKind("userobject",
                                              [](ui::UserObject& uo, QWidget* parent) -> std::unique_ptr<Peer> {
                                                  if (uo.kind() == ui::UserObjectKind::ExternalVisual) {
                                                      auto& external = peerKinds().windowClasses;
                                                      auto it = external.find(lowerName(uo.windowClassName().bytes()));
                                                      if (it != external.end())
                                                          if (auto peer = it->second(uo, parent)) return peer;
                                                  }
                                                  return std::make_unique<ContainerPeer>(uo, parent);
                                              });

// The tab control: its tab bar above the pages, which are its controls.
class TabPeer : public Peer {
public:
    TabPeer(ui::Tab& t, QWidget* parent) : Peer(t, new QWidget(parent)), tab_(t) {
        bar_ = new QTabBar(widget_);
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->setDrawBase(true);
    }
    void apply() override {
        if (!model() || !widget_) return;
        applyCommon(true);
        QStringList labels;
        for (int i = 1; i <= tab_.pageCount(); ++i)
            if (auto* p = tab_.page(i)) labels << withoutAccelerator(toQString(p->text()));
        QStringList shown;
        for (int i = 0; i < bar_->count(); ++i) shown << bar_->tabText(i);
        if (labels != shown) {
            while (bar_->count()) bar_->removeTab(0);
            for (auto& l : labels) bar_->addTab(l);
        }
        bar_->setFont(widget_->font());
        bar_->setGeometry(0, 0, widget_->width(), bar_->sizeHint().height());
        bar_->setCurrentIndex(tab_.selectedTab() - 1);
        for (int i = 1; i <= tab_.pageCount(); ++i)
            if (auto* p = peerOf(*tab_.page(i))) p->apply();
    }
    void pressed(QWidget* w, QPoint pos) override {
        for (QWidget* b = w; b && b != widget_->parentWidget(); b = b->parentWidget())
            if (auto* bar = qobject_cast<QTabBar*>(b)) {
                int index = bar->tabAt(w->mapTo(bar, pos));
                std::weak_ptr<PowerObject> keep = tab_.weak_from_this();
                ui::Tab* tab = &tab_;
                if (index >= 0)
                    postHostInput([keep, tab, index] {
                        if (keep.lock()) tab->SelectTab(index + 1);
                    });
                break;
            }
    }

private:
    ui::Tab& tab_;
    QTabBar* bar_;
};
const PeerKind<ui::Tab> tabKind("tab", make<TabPeer, ui::Tab>);

// The peer of the control's class, else of its nearest ancestor with one.
std::unique_ptr<Peer> makeControlPeer(ui::Control& c, QWidget* parent) {
    auto& kinds = peerKinds().kinds;
    for (const ClassInfo* k = c.classInfo(); k; k = k->ancestor()) {
        auto it = kinds.find(lowerName(k->name));
        if (it == kinds.end()) continue;
        if (auto peer = it->second(c, parent)) return peer;
    }
    return std::make_unique<ControlPeer>(c, parent);
}

void addControlPeers(ui::GraphicObject& parent, QWidget* inside, const ui::Window* owner) {
    auto& reg = registry();
    for (auto& c : parent.controls()) {
        if (reg.peers.count(c.get())) continue;
        auto peer = makeControlPeer(*c, inside);
        Peer* p = peer.get();
        p->owner = owner;
        reg.peers[c.get()] = std::move(peer);
        addControlPeers(*c, p->inside(), owner);
        p->apply();
        p->widget()->show();
        p->apply();  // visibility as the model says
    }
    // The runtime draws the first control of a parent on top, as the mouse
    // finds it (host/ui/input.h); group boxes stay under what they frame.
    for (auto& c : parent.controls())
        if (auto it = reg.peers.find(c.get()); it != reg.peers.end() && it->second->widget())
            it->second->widget()->lower();
    for (auto& c : parent.controls())
        if (auto it = reg.peers.find(c.get());
            it != reg.peers.end() && it->second->widget() && dynamic_cast<ui::GroupBox*>(c.get()))
            it->second->widget()->lower();
    // Those brought to the top lie over the rest, the first of them on top.
    const auto& all = parent.controls();
    for (auto c = all.rbegin(); c != all.rend(); ++c)
        if (auto it = reg.peers.find(c->get());
            it != reg.peers.end() && it->second->widget() && (*c)->property("BringToTop").toBoolean())
            it->second->widget()->raise();
}

// Every peer of a window, the window's own last (it deletes the widgets).
void dropPeersOf(const ui::Window* w) {
    auto& reg = registry();
    for (auto it = reg.peers.begin(); it != reg.peers.end();)
        if (it->second->owner == w && it->first != w)
            it = reg.peers.erase(it);
        else
            ++it;
    reg.peers.erase(w);
}
}  // namespace

void registerPeer(std::string_view kind, PeerMaker make) {
    peerKinds().kinds[lowerName(kind)] = std::move(make);
}

void registerExternalPeer(std::string_view windowClass, PeerMaker make) {
    peerKinds().windowClasses[lowerName(windowClass)] = std::move(make);
}

void registerWindowPart(std::string_view name, WindowPartMaker make) {
    auto& parts = peerKinds().windowParts;
    for (auto& [n, m] : parts)
        if (n == name) {
            m = std::move(make);
            return;
        }
    parts.emplace_back(std::string(name), std::move(make));
}

Peer::Peer(ui::GraphicObject& model, QWidget* widget) : model_(&model), widget_(widget) {
    model.addObserver(this);
    widget->setProperty(kPeerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setMouseTracking(true);  // the host's mousemove events
}

Peer::~Peer() {
    if (alive_) model_->removeObserver(this);
    if (widget_) widget_->setProperty(kPeerProperty, QVariant());
}

Peer* Peer::of(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kPeerProperty);
        if (v.isValid()) return reinterpret_cast<Peer*>(v.value<quintptr>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

void Peer::apply() {
    applyCommon(true);
}

void Peer::applyCommon(bool fillBackground) {
    auto* m = model();
    if (!m || !widget_) return;
    widget_->setGeometry(pixelRect(m->x(), m->y(), m->width(), m->height()));
    widget_->setVisible(m->visible());
    widget_->setEnabled(m->enabled());
    if (m->hasProperty("FaceName")) widget_->setFont(fontOf(*m));
    if (fillBackground && m->hasProperty("BackColor")) setBackground(widget_, m->backColor());
    if (m->hasProperty("TextColor")) setTextColor(widget_, m->textColor(), false);
    String pointer = m->property("PointerName").toString();
    if (pointer == String("HyperLink!")) widget_->setCursor(Qt::PointingHandCursor);
}

void Peer::propertyChanged(ui::GraphicObject& object, std::string_view property) {
    (void)object;
    changed(property);
}

void Peer::controlAdded(ui::GraphicObject& parent, ui::Control& control) {
    (void)control;
    if (widget_) addControlPeers(parent, inside(), owner);
}

void Peer::objectDestroyed(ui::GraphicObject& object) {
    (void)object;
    alive_ = false;
}

Peer* peerOf(const ui::GraphicObject& o) {
    auto& reg = registry();
    auto it = reg.peers.find(&o);
    return it == reg.peers.end() ? nullptr : it->second.get();
}

QImage grabWindow(ui::Window& w) {
    QWidget* top = makePeers(w);
    pumpHost();
    return top->grab().toImage();
}

QWidget* peerWidget(const ui::GraphicObject& o) {
    Peer* p = peerOf(o);
    return p ? p->widget() : nullptr;
}

QWidget* makePeers(ui::Window& w) {
    auto& reg = registry();
    if (Peer* p = peerOf(w)) return p->widget();
    QWidget* parent = nullptr;
    Peer* container = nullptr;
    if (ui::Window* frame = w.frame()) {
        // A sheet lies in its frame's client area.
        makePeers(*frame);
        if (ui::MdiClient* client = ui::clientArea(*frame)) container = peerOf(*client);
        if (container) parent = container->inside();
    } else if (w.windowType() == ui::WindowType::Child && w.parentWindow()) {
        makePeers(*w.parentWindow());
        if (Peer* pp = peerOf(*w.parentWindow())) parent = pp->inside();
    }
    auto peer = std::make_unique<WindowPeer>(w, parent, container);
    Peer* p = peer.get();
    p->owner = &w;
    reg.peers[&w] = std::move(peer);
    reg.windows.push_back({w.weak_from_this(), &w});
    addControlPeers(w, p->inside(), &w);
    p->apply();
    return p->widget();
}

void syncPeers() {
    auto& reg = registry();
    // Closed windows lose their peers, child windows before their parents.
    for (auto it = reg.windows.rbegin(); it != reg.windows.rend();) {
        auto model = it->model.lock();
        if (model && it->window->isOpen()) {
            ++it;
            continue;
        }
        dropPeersOf(it->window);
        it = decltype(it)(reg.windows.erase(std::next(it).base()));
    }
    for (auto& w : ui::openWindows()) makePeers(*w);
    for (auto& [model, peer] : reg.peers) peer->refresh();
}

void dropAllPeers() {
    auto& reg = registry();
    while (!reg.windows.empty()) {
        auto last = reg.windows.back();
        reg.windows.pop_back();
        dropPeersOf(last.window);
    }
    reg.peers.clear();
}

}  // namespace host::qt
