/*
 * A colour picker control that keeps the selected colour both as opaque ARGB and as hue,
 * saturation and value, converting between them with HsvToArgbUI and ArgbToHsvUI. SetSelectColor
 * derives the HSV fields from a colour, and Pick does the reverse from a pointer position, either
 * in the saturation/value field or in the hue bar below it. FieldHeight splits the control between
 * field and bar, and painting, marker placement and picking all rely on that split. A press inside
 * the enabled control starts a drag that keeps picking until the button is released.
 */
#include "platform/ui/color_palette.h"

#include "platform/ui/paint_manager.h"
#include "platform/ui/render_engine.h"

#include <algorithm>
#include <cmath>

namespace DuiLib {

DWORD HsvToArgbUI(double h, double s, double v) {
    // Wraps any hue, negative ones too, into 0 up to 360: -30 gives fmod -30, plus 360 is 330.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
    // c is the chroma and x the middle component, before m lifts all three to the value; h=0, s=1,
    // v=1 yields pure red 0xFFFF0000.
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c;
        g = x;
    } else if (h < 120) {
        r = x;
        g = c;
    } else if (h < 180) {
        g = c;
        b = x;
    } else if (h < 240) {
        g = x;
        b = c;
    } else if (h < 300) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    // Rounds each channel to the nearest of 0..255; the mask keeps the result to one byte.
    auto to8 = [m](double t) { return static_cast<DWORD>(std::lround((t + m) * 255.0)) & 0xFF; };
    return 0xFF000000u | (to8(r) << 16) | (to8(g) << 8) | to8(b);
}

void ArgbToHsvUI(DWORD argb, double& h, double& s, double& v) {
    const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
    v = high;
    s = high > 0 ? range / high : 0;
    // A grey has no hue, so h is left untouched and the field keeps the hue it shows.
    if (range <= 0) return;
    double hue = 0;
    if (high == r)
        hue = std::fmod((g - b) / range, 6.0);
    else if (high == g)
        hue = (b - r) / range + 2;
    else
        hue = (r - g) / range + 4;
    hue *= 60;
    // For magenta (r=b=1, g=0) the red branch gives fmod(-1, 6) = -1, so -60 degrees, which
    // becomes 300 here.
    h = hue < 0 ? hue + 360 : hue;
}

CColorPaletteUI::CColorPaletteUI() { SetCursor(UICURSOR_CROSS); }

LPCTSTR CColorPaletteUI::GetClass() const { return L"ColorPaletteUI"; }
LPVOID CColorPaletteUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"ColorPalette") == 0) return this;
    return CControlUI::GetInterface(n);
}

void CColorPaletteUI::SetSelectColor(DWORD c) {
    m_dwSelectColor = c | 0xFF000000u;
    ArgbToHsvUI(m_dwSelectColor, m_hue, m_saturation, m_value);
    Invalidate();
}

int CColorPaletteUI::FieldHeight() const {
    // Without an explicit field height, the field is whatever the scaled bar leaves of the
    // control's height.
    const int field = m_nPalletHeight > 0 ? Scaled(m_nPalletHeight) : GetHeight() - Scaled(m_nBarHeight);
    return std::max(1, field);
}

POINT CColorPaletteUI::GetMarkerPoint() const {
    // Saturation maps to columns 0..w-1 and value, inverted, to rows: with w=101 and s=0.5 the
    // marker sits 50 px in.
    const int w = std::max(1, GetWidth()), field = FieldHeight();
    return {m_rcItem.left + static_cast<win::LONG>(std::lround(m_saturation * (w - 1))),
            m_rcItem.top + static_cast<win::LONG>(std::lround((1 - m_value) * (field - 1)))};
}

int CColorPaletteUI::GetHueBarX() const {
    const int w = std::max(1, GetWidth());
    // The clamp keeps a hue near 360 on the last column: with w=200, hue 359.9 rounds to 200 and
    // is clamped to 199.
    return m_rcItem.left + std::clamp(static_cast<int>(std::lround(m_hue * w / 360)), 0, w - 1);
}

void CColorPaletteUI::Pick(POINT pt) {
    const int w = std::max(1, GetWidth()), field = FieldHeight();
    // A point below the field lands on the hue bar; points left or right of the control are
    // clamped, not dropped.
    if (pt.y - m_rcItem.top >= field) {
        // The hue bar: the colour keeps its saturation and value.
        m_hue = std::clamp<int>((pt.x - m_rcItem.left) * 360 / w, 0, 359);
    } else {
        const int x = std::clamp<int>(pt.x - m_rcItem.left, 0, w - 1);
        const int y = std::clamp<int>(pt.y - m_rcItem.top, 0, field - 1);
        // With w=200 and field=100, a point 100 across and 25 down gives saturation 100/199 and
        // value 1 - 25/99, about 0.75; the guards avoid dividing by zero on a one-pixel field.
        m_saturation = w > 1 ? double(x) / (w - 1) : 0;
        m_value = field > 1 ? 1.0 - double(y) / (field - 1) : 1;
    }
    m_dwSelectColor = HsvToArgbUI(m_hue, m_saturation, m_value);
    Invalidate();
    // wParam carries the new colour, whereas SetSelectColor sends nothing.
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_COLORCHANGED, m_dwSelectColor, 0);
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled() && PtInRectUI(m_rcItem, event.ptMouse)) {
                m_bDragging = true;
                Pick(event.ptMouse);
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // Moves keep picking while the button is held, even outside the control, because Pick
            // clamps the point.
            if (m_bDragging) Pick(event.ptMouse);
            return;
        case UIEVENT_BUTTONUP:
            m_bDragging = false;
            return;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CColorPaletteUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    if (DuiCompareNoCase(n, L"palletheight") == 0)
        SetPalletHeight(ParseIntUI(v));
    else if (DuiCompareNoCase(n, L"barheight") == 0)
        SetBarHeight(ParseIntUI(v));
    else if (DuiCompareNoCase(n, L"thumbimage") == 0) {
    } else
        CControlUI::SetAttribute(n, v);
}

void CColorPaletteUI::PaintBkColor(HDC hDC) {
    int w = GetWidth();
    if (w <= 0 || GetHeight() <= 0) return;
    const int field = FieldHeight();
    // The field: white-to-hue across, transparent-to-black down.
    RECT f = {m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.top + field};
    CRenderEngine::DrawGradient(hDC, f, 0xFFFFFFFF, HsvToArgbUI(m_hue, 1, 1), false);
    // A vertical overlay from clear to opaque black darkens the gradient toward the bottom, which
    // gives the value axis.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, f.top, 0, f.bottom);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 1);
    // The save/restore pair keeps the overlay source from carrying over into later drawing on the
    // same context.
    cairo_save(hDC);
    cairo_set_source(hDC, shade);
    cairo_rectangle(hDC, f.left, f.top, w, field);
    cairo_fill(hDC);
    cairo_restore(hDC);
    cairo_pattern_destroy(shade);
    // The hue bar.
    for (int x = 0; x < w; ++x) {
        RECT r = {m_rcItem.left + x, f.bottom, m_rcItem.left + x + 1, m_rcItem.bottom};
        // One column per pixel, with the hue spread over 0 up to 360 across the width.
        CRenderEngine::DrawColor(hDC, r, HsvToArgbUI(x * 360.0 / w, 1, 1));
    }
    // The markers: a white ring inside a black one, seen on light and dark
    // alike, kept whole inside the field and the bar.
    auto ring = [hDC](RECT r) {
        CRenderEngine::DrawRect(hDC, r, 1, 0xFF000000);
        CRenderEngine::DrawRect(hDC, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 1, 0xFFFFFFFF);
    };
    constexpr int kHalf = 4;
    const POINT at = GetMarkerPoint();
    // std::max keeps the clamp range valid when the field is smaller than the 9-pixel ring.
    const win::LONG mx = std::clamp<win::LONG>(at.x, f.left + kHalf, std::max(f.left + kHalf, f.right - 1 - kHalf));
    const win::LONG my = std::clamp<win::LONG>(at.y, f.top + kHalf, std::max(f.top + kHalf, f.bottom - 1 - kHalf));
    ring({mx - kHalf, my - kHalf, mx + kHalf + 1, my + kHalf + 1});
    // The hue marker is drawn only when rows are left for the bar below the field.
    if (f.bottom < m_rcItem.bottom) {
        const win::LONG hx =
            std::clamp<win::LONG>(GetHueBarX(), m_rcItem.left + 2, std::max(m_rcItem.left + 2, m_rcItem.right - 3));
        ring({hx - 2, f.bottom, hx + 3, m_rcItem.bottom});
    }
}

}  // namespace DuiLib
