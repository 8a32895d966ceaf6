#include "host/win32/statusbar.h"

#include <algorithm>

#include "host/win32/outbuffer.h"

namespace host::win32 {

namespace {
const bool registered = [] {
    registerWindowClass("msctls_statusbar32", [] { return std::make_unique<StatusBar>(); });
    return true;
}();

}  // namespace

// A new bar has one part that reaches its right end.
StatusBar::StatusBar() : parts_(1) {}

void StatusBar::changed() const {
    if (listener_) listener_();
}

const StatusBar::Part* StatusBar::partAt(uint32_t index) const {
    if (index == kSimplePart) return &simplePart_;
    if (index >= parts_.size()) return nullptr;
    return &parts_[index];
}

int StatusBar::partEdge(int part) const {
    return part >= 0 && part < partCount() ? parts_[static_cast<std::size_t>(part)].edge : 0;
}

const String& StatusBar::text(int part) const {
    static const String empty;
    const Part* p = part >= 0 ? partAt(static_cast<uint32_t>(part)) : nullptr;
    return p ? p->text : empty;
}

uint32_t StatusBar::textStyle(int part) const {
    const Part* p = part >= 0 ? partAt(static_cast<uint32_t>(part)) : nullptr;
    return p ? p->style : 0;
}

int StatusBar::height() const {
    return std::max(kTextHeight, minHeight_) + 2 * kVerticalBorder;
}

StatusBar::Rect StatusBar::partRect(int part) const {
    Rect r;
    int left = kHorizontalBorder;
    for (int i = 0; i <= part && i < partCount(); ++i) {
        int edge = parts_[static_cast<std::size_t>(i)].edge;
        r.left = left;
        r.right = std::max(left, edge == -1 ? width_ : edge);
        left = r.right + kSeparator;
    }
    r.top = kVerticalBorder;
    r.bottom = height() - kVerticalBorder;
    return r;
}

void StatusBar::setClientSize(int widthPx, int heightPx) {
    (void)heightPx;  // the bar sets its own height
    width_ = std::max(0, widthPx);
    changed();
}

int32_t StatusBar::message(uint32_t msg, uint32_t wParam, Value& lParam) {
    switch (msg) {
        case SB_SETTEXT: {
            // Low byte the part, high byte the drawing style.
            uint32_t index = wParam & 0xFF;
            if (index != kSimplePart && index >= parts_.size()) return 0;
            Part& p = index == kSimplePart ? simplePart_ : parts_[index];
            p.text = String::fromBytes(stringArgument(lParam));
            p.style = wParam & 0xFF00;
            changed();
            return 1;
        }
        case SB_GETTEXT:
        case SB_GETTEXTLENGTH: {
            const Part* p = partAt(wParam);
            if (!p) return 0;
            if (msg == SB_GETTEXT) writeStringBuffer(lParam, p->text.bytes());
            auto length = static_cast<uint32_t>(std::min<std::size_t>(p->text.size(), 0xFFFF));
            return static_cast<int32_t>((p->style << 16) | length);
        }
        case SB_SETPARTS: {
            if (wParam == 0 || wParam > kMaxParts || lParam.type() != Type::Array ||
                lParam.upperBound() < static_cast<long>(wParam))
                return 0;
            parts_.resize(wParam);
            for (uint32_t i = 0; i < wParam; ++i) parts_[i].edge = lParam.element(static_cast<long>(i) + 1)->toLong();
            changed();
            return 1;
        }
        case SB_GETPARTS: {
            if (lParam.type() == Type::Array) {
                auto n = std::min<std::size_t>(wParam, parts_.size());
                for (std::size_t i = 0; i < n; ++i) putNumber(lParam, static_cast<int>(i), parts_[i].edge);
            }
            return partCount();
        }
        case SB_GETBORDERS: {
            if (lParam.type() != Type::Array && !lParam.structData()) return 0;
            putNumber(lParam, 0, kHorizontalBorder);
            putNumber(lParam, 1, kVerticalBorder);
            putNumber(lParam, 2, kSeparator);
            return 1;
        }
        case SB_SETMINHEIGHT:
            minHeight_ = static_cast<int>(std::min<uint32_t>(wParam, 0x7FFF));
            changed();
            return 1;
        case SB_SIMPLE:
            simple_ = wParam != 0;
            changed();
            return 1;
        case SB_GETRECT: {
            if (wParam >= parts_.size()) return 0;
            Rect r = partRect(static_cast<int>(wParam));
            if (!putNumber(lParam, 0, r.left)) return 0;
            putNumber(lParam, 1, r.top);
            putNumber(lParam, 2, r.right);
            putNumber(lParam, 3, r.bottom);
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace host::win32
