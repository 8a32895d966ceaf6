#include "host/win32/progressbar.h"

#include <algorithm>

namespace host::win32 {
namespace {
int32_t word(uint32_t v) {
    return static_cast<int32_t>(v & 0xFFFF);
}
int32_t makeLong(int32_t lo, int32_t hi) {
    return static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
const bool registered = (registerProgressBarClass(), true);
}  // namespace

ProgressBarWindow::ProgressBarWindow() = default;

ProgressBarWindow::~ProgressBarWindow() = default;

void ProgressBarWindow::setPos(int64_t p) {
    const int64_t lo = std::min(low_, high_), hi = std::max(low_, high_);
    pos_ = static_cast<int32_t>(std::clamp<int64_t>(p, lo, hi));
}

int32_t ProgressBarWindow::message(uint32_t msg, uint32_t wParam, Value& lParam) {
    const int32_t old = pos_;
    switch (msg) {
        case PBM_SETRANGE: {
            // Both ends are 16-bit and unsigned: the low and the high word of lParam.
            const int32_t prev = makeLong(low_, high_);
            const auto lp = static_cast<uint32_t>(lParam.toLong());
            low_ = word(lp);
            high_ = word(lp >> 16);
            setPos(pos_);
            changed();
            return prev;
        }
        case PBM_SETRANGE32: {
            const int32_t prev = makeLong(low_, high_);
            low_ = static_cast<int32_t>(wParam);
            high_ = lParam.toLong();
            setPos(pos_);
            changed();
            return prev;
        }
        case PBM_GETRANGE: {
            // lParam, when given, is a PBRANGE (iLow, iHigh): a structure or an array of two longs.
            if (lParam.type() == Type::Structure) {
                lParam.fieldForWrite("iLow") = Value(low_);
                lParam.fieldForWrite("iHigh") = Value(high_);
            } else if (lParam.type() == Type::Array) {
                lParam.elementForWrite(1) = Value(low_);
                lParam.elementForWrite(2) = Value(high_);
            }
            return wParam ? low_ : high_;
        }
        case PBM_SETPOS:
            setPos(static_cast<int32_t>(wParam));
            changed();
            return old;
        case PBM_DELTAPOS:
            setPos(static_cast<int64_t>(pos_) + static_cast<int32_t>(wParam));
            changed();
            return old;
        case PBM_SETSTEP: {
            const int32_t prev = step_;
            step_ = static_cast<int32_t>(wParam);
            return prev;
        }
        case PBM_GETSTEP:
            return step_;
        case PBM_STEPIT: {
            // Past either end the bar starts over from the other one.
            int64_t p = static_cast<int64_t>(pos_) + step_;
            const int64_t lo = std::min(low_, high_), hi = std::max(low_, high_), span = hi - lo;
            if (span > 0) {
                if (p > hi) p = lo + (p - lo) % span;
                if (p < lo) p = hi - (hi - p) % span;
            }
            setPos(p);
            changed();
            return old;
        }
        case PBM_GETPOS:
            return pos_;
        case PBM_SETBARCOLOR: {
            const uint32_t prev = barColor_;
            barColor_ = static_cast<uint32_t>(lParam.toLong());
            changed();
            return static_cast<int32_t>(prev);
        }
        case PBM_SETBKCOLOR: {
            const uint32_t prev = backColor_;
            backColor_ = static_cast<uint32_t>(lParam.toLong());
            changed();
            return static_cast<int32_t>(prev);
        }
        case PBM_GETBARCOLOR:
            return static_cast<int32_t>(barColor_);
        case PBM_GETBKCOLOR:
            return static_cast<int32_t>(backColor_);
        case PBM_SETMARQUEE:
            marquee_ = wParam != 0;
            changed();
            return 1;
        case PBM_SETSTATE: {
            const int32_t prev = state_;
            if (wParam >= 1 && wParam <= 3) state_ = static_cast<int32_t>(wParam);
            changed();
            return prev;
        }
        case PBM_GETSTATE:
            return state_;
        default:
            return 0;
    }
}

void registerProgressBarClass() {
    (void)registered;
    registerWindowClass(kProgressBarClass, [] { return std::make_unique<ProgressBarWindow>(); });
}

}  // namespace host::win32
