/*
 * Implements the progress bar and slider controls. The progress bar keeps a value inside [min,
 * max] and paints only the filled part, clipping the fore image or colour to it. The slider adds a
 * thumb: GetThumbRect maps the value to a position and ValueAt maps a pointer position back to a
 * value, so both must use the same track arithmetic. Mouse events update the value while captured
 * and send notifications through the manager.
 */
#include "platform/ui/progress.h"

#include "platform/ui/paint_manager.h"
#include "platform/ui/render_engine.h"

#include <algorithm>

namespace DuiLib {

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }

LPCTSTR CProgressUI::GetClass() const { return L"ProgressUI"; }
LPVOID CProgressUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"Progress") == 0) return this;
    return CLabelUI::GetInterface(n);
}

void CProgressUI::SetValue(int nValue) {
    // With an inverted range (max below min) the value is stored unclamped. An unchanged value
    // causes no repaint.
    int v = m_nMax >= m_nMin ? std::clamp(nValue, m_nMin, m_nMax) : nValue;
    if (v == m_nValue) return;
    m_nValue = v;
    Invalidate();
}

// Horizontal bars fill from the left, vertical ones from the bottom. Example: width 200, range
// 0..100, value 25 gives right = left + 25*200/100 = left + 50. The product is taken in long long
// against int overflow. An empty or inverted range gives a zero-width rectangle at the left edge.
RECT CProgressUI::FilledRect() const {
    RECT r = m_rcItem;
    int span = m_nMax - m_nMin;
    if (span <= 0) return {r.left, r.top, r.left, r.bottom};
    if (m_bHorizontal)
        r.right = r.left + static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * (r.right - r.left) / span);
    else
        r.top = r.bottom - static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * (r.bottom - r.top) / span);
    return r;
}

void CProgressUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    auto is = [n](const wchar_t* name) { return DuiCompareNoCase(n, name) == 0; };
    if (is(L"hor"))
        SetHorizontal(ParseBoolUI(v));
    else if (is(L"min"))
        SetMinValue(ParseIntUI(v));
    else if (is(L"max"))
        SetMaxValue(ParseIntUI(v));
    else if (is(L"value"))
        SetValue(ParseIntUI(v));
    else
        CLabelUI::SetAttribute(n, v);
}

void CProgressUI::PaintStatusImage(HDC hDC) {
    RECT f = FilledRect();
    if (IsRectEmptyUI(f)) return;
    RECT clip;
    // Nothing is drawn when the filled part misses the area being repainted.
    if (!IntersectRectUI(clip, f, m_rcPaint)) return;
    cairo_save(hDC);
    cairo_rectangle(hDC, f.left, f.top, f.right - f.left, f.bottom - f.top);
    cairo_clip(hDC);
    // The fore image spans the whole bar and shows only where filled.
    if (!m_sForeImage.IsEmpty())
        DrawImage(hDC, m_sForeImage);
    else if (m_dwForeColor)
        CRenderEngine::DrawColor(hDC, f, m_dwForeColor);
    cairo_restore(hDC);
}

// ---- slider --------------------------------------------------------------------

CSliderUI::CSliderUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER; }

LPCTSTR CSliderUI::GetClass() const { return L"SliderUI"; }
LPVOID CSliderUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"Slider") == 0) return this;
    return CProgressUI::GetInterface(n);
}
// The cursor flag is only reported while the slider is enabled.
UINT CSliderUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

// Disabling clears the hot, pushed and captured bits, so a drag in progress ends and the thumb
// falls back to its normal image.
void CSliderUI::EnableChanged() {
    if (!IsEnabled()) m_uButtonState = 0;
}

// The thumb moves along the track: the control's length minus the thumb, so it stays inside at
// both ends. Example: width 110, thumb 10, range 0..100, value 50 gives left = item.left +
// 50*100/100. span is at least 1 against division by zero. Vertical sliders count from the bottom;
// the thumb is centred across the bar.
RECT CSliderUI::GetThumbRect() const {
    SIZE t = {Scaled(m_szThumb.cx), Scaled(m_szThumb.cy)};
    int span = std::max(1, m_nMax - m_nMin);
    RECT r;
    if (m_bHorizontal) {
        int track = GetWidth() - t.cx;
        int left = m_rcItem.left + static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * track / span);
        int top = (m_rcItem.bottom + m_rcItem.top - t.cy) / 2;
        r = {left, top, left + t.cx, top + t.cy};
    } else {
        int track = GetHeight() - t.cy;
        int top = m_rcItem.bottom - t.cy - static_cast<int>(static_cast<long long>(m_nValue - m_nMin) * track / span);
        int left = (m_rcItem.right + m_rcItem.left - t.cx) / 2;
        r = {left, top, left + t.cx, top + t.cy};
    }
    return r;
}

// This is the inverse of GetThumbRect. The pointer is taken as the thumb's centre, and the result
// is rounded to the nearest value. Example: track 100, range 0..100, pointer at item.left + 55
// gives (50*100 + 50)/100 = 50.
int CSliderUI::ValueAt(POINT pt) const {
    SIZE t = {Scaled(m_szThumb.cx), Scaled(m_szThumb.cy)};
    long long span = m_nMax - m_nMin;
    long long v;
    if (m_bHorizontal) {
        int track = std::max(1, static_cast<int>(GetWidth() - t.cx));
        v = m_nMin + (static_cast<long long>(pt.x - m_rcItem.left - t.cx / 2) * span + track / 2) / track;
    } else {
        int track = std::max(1, static_cast<int>(GetHeight() - t.cy));
        v = m_nMin + (static_cast<long long>(m_rcItem.bottom - pt.y - t.cy / 2) * span + track / 2) / track;
    }
    // With a step above 1, the value snaps to the nearest multiple counted from the minimum, e.g.
    // step 5 turns 52 into 50 and 53 into 55; the clamp then keeps it in range.
    if (m_nStep > 1) v = m_nMin + (v - m_nMin + m_nStep / 2) / m_nStep * m_nStep;
    return static_cast<int>(std::clamp<long long>(v, m_nMin, std::max(m_nMin, m_nMax)));
}

void CSliderUI::DoEvent(TEventUI& event) {
    // With mouse input turned off, mouse events go to the parent instead.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent) m_pParent->DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (!IsEnabled() || !PtInRectUI(m_rcItem, event.ptMouse)) return;
            m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
            // A press on the thumb leaves the value alone, so the drag starts from where the thumb
            // is; a press on the track jumps there at once.
            if (!PtInRectUI(GetThumbRect(), event.ptMouse)) {
                int v = ValueAt(event.ptMouse);
                if (v != m_nValue) {
                    m_nValue = v;
                    Invalidate();
                    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MOVEVALUECHANGED);
                }
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // movevaluechanged is sent only when the value actually changes.
            if (m_uButtonState & UISTATE_CAPTURED) {
                int v = ValueAt(event.ptMouse);
                if (v != m_nValue) {
                    m_nValue = v;
                    Invalidate();
                    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MOVEVALUECHANGED);
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
                // On release the value is taken from the pointer, and valuechanged is sent even if
                // the value did not change.
                m_nValue = ValueAt(event.ptMouse);
                Invalidate();
                if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            if (!IsEnabled()) return;
            // wParam 0 moves one step up and anything else one step down. SetValue clamps and
            // skips the repaint at a bound, but valuechanged is still sent.
            SetValue(m_nValue + (event.wParam == 0 ? m_nStep : -m_nStep));
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        default:
            break;
    }
    CProgressUI::DoEvent(event);
}

// A step below 1 from markup is raised to 1.
void CSliderUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    auto is = [n](const wchar_t* name) { return DuiCompareNoCase(n, name) == 0; };
    if (is(L"thumbimage"))
        SetThumbImage(v);
    else if (is(L"thumbhotimage"))
        m_sThumbHotImage = v;
    else if (is(L"thumbpushedimage"))
        m_sThumbPushedImage = v;
    else if (is(L"thumbsize"))
        SetThumbSize(ParseSizeUI(v));
    else if (is(L"step"))
        SetChangeStep(std::max(1, ParseIntUI(v)));
    else
        CProgressUI::SetAttribute(n, v);
}

// The thumb is drawn over the fill. While captured, the pushed image wins over the hot one, and a
// missing state image falls back to the normal thumb image.
void CSliderUI::PaintStatusImage(HDC hDC) {
    CProgressUI::PaintStatusImage(hDC);
    RECT t = GetThumbRect();
    const CDuiString* img = &m_sThumbImage;
    if ((m_uButtonState & UISTATE_CAPTURED) && !m_sThumbPushedImage.IsEmpty())
        img = &m_sThumbPushedImage;
    else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.IsEmpty())
        img = &m_sThumbHotImage;
    if (img->IsEmpty()) return;
    // The thumb rectangle is made relative to the item and scaled back to unscaled units, because
    // ImageDest scales an image's dest by the DPI again. Without a manager the pixel values are
    // used as they are.
    RECT rel = {t.left - m_rcItem.left, t.top - m_rcItem.top, t.right - m_rcItem.left, t.bottom - m_rcItem.top};
    CDuiString dest;
    dest.Format(L"dest='%d,%d,%d,%d'", m_pManager ? m_pManager->GetDPIObj()->ScaleBack(rel.left) : rel.left,
                m_pManager ? m_pManager->GetDPIObj()->ScaleBack(rel.top) : rel.top,
                m_pManager ? m_pManager->GetDPIObj()->ScaleBack(rel.right) : rel.right,
                m_pManager ? m_pManager->GetDPIObj()->ScaleBack(rel.bottom) : rel.bottom);
    DrawImage(hDC, *img, dest);
}

}  // namespace DuiLib
