/*
 * A device-picture key that can show a tinted light and can repaint for a new colour without
 * redrawing its pictures. When lit on whole pixels, DoPaint draws the key into three kept layers:
 * under the light, the light's coverage, and over it. Later paints mix those layers with the
 * current colour straight into the window's pixels. Invalidate discards the layers, while
 * InvalidateLight keeps them. If the mix lets the window show through, the pixels under the key
 * are kept during a window paint and put back before a light-only paint. SetLightColor only notes
 * a change; InvalidateChangedLights later repaints just the keys that changed.
 */
#include "shell/controls/device_key_button_ui.h"

#include "platform/ui/container.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/render_engine.h"

#include <algorithm>
#include <cstring>

using namespace DuiLib;

CDeviceKeyButtonUI::CDeviceKeyButtonUI() = default;

CControlUI* CDeviceKeyButtonUI::CreateControl() { return new CDeviceKeyButtonUI(); }

LPCTSTR CDeviceKeyButtonUI::GetClass() const { return kClassName; }

LPVOID CDeviceKeyButtonUI::GetInterface(LPCTSTR pstrName) {
    if (DuiCompareNoCase(pstrName, kClassName) == 0) return this;
    return CButtonUI::GetInterface(pstrName);
}

void CDeviceKeyButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    if (DuiCompareNoCase(pstrName, L"lightimage") == 0) {
        // A null value clears the picture; for the light, this turns it off, since both painting
        // and InvalidateLight need a non-empty picture.
        m_sLightImage = pstrValue ? pstrValue : L"";
        Invalidate();
    } else if (DuiCompareNoCase(pstrName, L"legendimage") == 0) {
        m_sLegendImage = pstrValue ? pstrValue : L"";
        Invalidate();
    } else if (DuiCompareNoCase(pstrName, L"keysetimage") == 0) {
        m_sKeySetImage = pstrValue ? pstrValue : L"";
        Invalidate();
    } else if (DuiCompareNoCase(pstrName, L"gmnametextcolor") == 0) {
        // Accepted for the skins that carry it; the key name is not drawn in another colour.
    } else {
        CButtonUI::SetAttribute(pstrName, pstrValue);
    }
}

void CDeviceKeyButtonUI::SetLightColor(DWORD colorWord, int level, bool shown) {
    // Setting the same colour, level and visibility again is not a change, so no repaint follows.
    if (colorWord == m_dwLightColor && level == m_nLightLevel && shown == m_bLightShown) return;
    m_dwLightColor = colorWord;
    m_nLightLevel = level;
    m_bLightShown = shown;
    m_bLightChanged = true;
}

void InvalidateChangedLights(CControlUI* root) {
    if (!root) return;
    // A key is a leaf of this walk: nothing under it is visited.
    if (auto* button = dynamic_cast<CDeviceKeyButtonUI*>(root)) {
        if (button->TakeLightChange()) button->InvalidateLight();
        return;
    }
    // A control that is neither a key nor a container ends the walk on that branch.
    auto* container = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) InvalidateChangedLights(container->GetItemAt(i));
}

void CDeviceKeyButtonUI::SetKeySetMarkHidden(int hidden) {
    if (hidden == m_nKeySetMarkHidden) return;
    m_nKeySetMarkHidden = hidden;
    Invalidate();
}

void CDeviceKeyButtonUI::SetMarked(bool marked) {
    if (marked == m_bMarked) return;
    m_bMarked = marked;
    Invalidate();
}

void CDeviceKeyButtonUI::SetSelected(int selected) {
    // Unlike the other setters, this one asks for no repaint.
    if (selected != m_nSelected) m_nSelected = selected;
}

void CDeviceKeyButtonUI::Invalidate() {
    // Dropping the kept-under rectangle along with the layers makes the next window paint keep the
    // pixels afresh, so stale pixels are never restored.
    m_bLitValid = false;
    m_rcUnder = RECT{};
    CButtonUI::Invalidate();
}

void CDeviceKeyButtonUI::InvalidateLight() {
    // Without a light picture the light shows nowhere.
    if (m_sLightImage.IsEmpty()) return;
    // A repaint of this key alone needs layers already made, the light shown, and either a mix
    // that covers the key or pixels under it already kept; otherwise the ordinary invalidate
    // repaints the area with what lies behind.
    if (m_pManager && m_bLitValid && m_bLightShown && IsVisible() && (m_lit.IsOpaque() || KeepsWhatLiesUnder()))
        m_pManager->InvalidateAlone(this);
    else
        CButtonUI::Invalidate();
}

bool CDeviceKeyButtonUI::KeepsWhatLiesUnder() const {
    RECT shown;
    const SIZE client = m_pManager->GetClientSize();
    // A key the window does not show is not painted at all.
    if (!ShownRectUI(this, shown) || !IntersectRectUI(shown, shown, RECT{0, 0, client.cx, client.cy})) return true;
    RECT kept;
    // Kept pixels count only for the key's current rectangle, and only if they cover all of its
    // shown part.
    return EqualRectUI(m_underItem, m_rcItem) && IntersectRectUI(kept, m_rcUnder, shown) && EqualRectUI(kept, shown);
}

namespace {

// Whether the union of two rectangles is a rectangle: one holds the other, or
// they meet side by side.
bool UnionIsRect(const RECT& a, const RECT& b) {
    RECT both;
    // An empty side leaves the other side as the union.
    if (IsRectEmptyUI(a) || IsRectEmptyUI(b)) return true;
    if (IntersectRectUI(both, a, b) && (EqualRectUI(both, a) || EqualRectUI(both, b))) return true;
    // For example, a = (0,0,10,5) and b = (0,5,10,9) share their columns and meet at y 5, so
    // together they form (0,0,10,9).
    const bool rows = a.left == b.left && a.right == b.right && a.top <= b.bottom && b.top <= a.bottom;
    const bool columns = a.top == b.top && a.bottom == b.bottom && a.left <= b.right && b.left <= a.right;
    return rows || columns;
}

}  // namespace

void CDeviceKeyButtonUI::KeepOrRestoreWhatLiesUnder(const WritablePixelsUI& pixels, const RECT& area) {
    const int width = GetWidth();
    const size_t count = size_t(width) * size_t(GetHeight());
    // A paint of this key alone restores the kept pixels; a paint of the window keeps them.
    const bool restore = m_pManager->IsPaintingAlone();
    // Over a backdrop the layers hold, the mix is written whole.
    if (restore && (m_lit.HasBackdrop() || m_under.size() != count || !EqualRectUI(m_underItem, m_rcItem))) return;
    if (!restore) {
        // A new size or position empties the buffer and its kept rectangle.
        if (m_under.size() != count || !EqualRectUI(m_underItem, m_rcItem)) {
            m_under.assign(count, 0);
            m_rcUnder = RECT{};
            m_underItem = m_rcItem;
        }
        // What is kept stays one rectangle: a part apart from it replaces it.
        if (UnionIsRect(m_rcUnder, area))
            UnionRectUI(m_rcUnder, m_rcUnder, area);
        else
            m_rcUnder = area;
    }
    // Both sides use four bytes per pixel. Window rows are offset by pixels.origin and buffer rows
    // by m_rcItem: for example, area.left 110 on a key at 100 is buffer column 10.
    const size_t bytes = size_t(area.right - area.left) * 4;
    for (int y = area.top; y < area.bottom; ++y) {
        uint8_t* shown = pixels.data + std::ptrdiff_t(y + pixels.origin.y) * pixels.stride +
                         std::ptrdiff_t(area.left + pixels.origin.x) * 4;
        uint32_t* kept = m_under.data() + std::ptrdiff_t(y - m_rcItem.top) * width + (area.left - m_rcItem.left);
        if (restore)
            std::memcpy(shown, kept, bytes);
        else
            std::memcpy(kept, shown, bytes);
    }
    if (restore) return;
    // With all of it kept, the layers take it as their backdrop.
    RECT whole;
    // Once paints of different parts, such as the top half and then the bottom half, have kept the
    // whole key, the layers take it as their backdrop; otherwise any earlier backdrop is dropped.
    if (IntersectRectUI(whole, m_rcUnder, m_rcItem) && EqualRectUI(whole, m_rcItem))
        m_lit.TakeBackdrop(m_under);
    else
        m_lit.DropBackdrop();
}

void CDeviceKeyButtonUI::PaintParts(HDC hDC, unsigned parts) {
    // The paint steps before and after the status image are drawn only for the part on their side
    // of the light.
    if (parts & kUnderLight) PaintSteps(hDC, kPaintBkColor, kPaintStatusImage);
    PaintStatusParts(hDC, parts);
    if (parts & kOverLight) PaintSteps(hDC, PaintStep(kPaintStatusImage + 1), kPaintEnd);
}

void CDeviceKeyButtonUI::PaintStatusParts(HDC hDC, unsigned parts) {
    if (parts & kUnderLight) CButtonUI::PaintStatusImage(hDC);
    if ((parts & (kLight | kLightShape)) && m_bLightShown && !m_sLightImage.IsEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sLightImage, nullptr, m_dwLightColor,
                                       m_nLightLevel, (parts & kLight) != 0);
    if (!(parts & kOverLight)) return;
    if (!m_sLegendImage.IsEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sLegendImage, nullptr, 0, 0, false);
    if (m_nKeySetMarkHidden == 0 && !m_sKeySetImage.IsEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sKeySetImage, nullptr, 0, 0, false);
}

void CDeviceKeyButtonUI::PaintStatusImage(HDC hDC) { PaintStatusParts(hDC, kAllParts); }

bool CDeviceKeyButtonUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    // A lit key on the window's pixel grid is its kept layers mixed; any
    // other is drawn as every control is.
    const bool lit = m_bLightShown && !m_sLightImage.IsEmpty() && m_pManager && m_cxyBorderRound.cx <= 0 &&
                     m_cxyBorderRound.cy <= 0 && GetWidth() > 0 && GetHeight() > 0 && IsOnWholePixelsUI(hDC);
    // A paint that stops at this key, and any unlit key, use the button's ordinary paint.
    if (!lit || pStopControl == this) return CButtonUI::DoPaint(hDC, rcPaint, pStopControl);
    // m_rcPaint becomes the part of the key to repaint; if none of the key lies in rcPaint, there
    // is nothing to do.
    if (!IntersectRectUI(m_rcPaint, rcPaint, m_rcItem)) return true;
    // When the window's pixels cannot be written or the layers cannot be made, the key is drawn
    // the ordinary way.
    if (!PaintLit(hDC)) return CButtonUI::DoPaint(hDC, rcPaint, pStopControl);
    return true;
}

CDeviceKeyButtonUI::LitLook CDeviceKeyButtonUI::CurrentLook() const {
    constexpr UINT kShownStates = UISTATE_HOT | UISTATE_PUSHED | UISTATE_SELECTED | UISTATE_CAPTURED;
    // A change in image generation, size, shown press or hover state, enabled state or focus
    // remakes the layers even without an Invalidate.
    return {m_pManager->GetImageGeneration(), GetWidth(),  GetHeight(),
            m_uButtonState & kShownStates,    IsEnabled(), IsFocused()};
}

template <typename Paint>
bool CDeviceKeyButtonUI::DrawLayer(std::vector<uint32_t>& pixels, Paint paint) {
    const int width = GetWidth(), height = GetHeight();
    Surface layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // A surface that fails to be created makes the whole lit path fall back to the ordinary paint.
    if (cairo_surface_status(layer.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_t* cr = cairo_create(layer.get());
    // Drawn where the key lies, moved by whole pixels to the layer's corner:
    // the pictures come out as a draw on the window makes them.
    cairo_translate(cr, -m_rcItem.left, -m_rcItem.top);
    // The pictures clip to m_rcPaint, so it is widened to the whole key for the layer and then
    // restored, leaving the caller's paint area intact.
    const RECT paintArea = std::exchange(m_rcPaint, m_rcItem);
    paint(cr);
    m_rcPaint = paintArea;
    cairo_destroy(cr);
    cairo_surface_flush(layer.get());
    const uint8_t* data = cairo_image_surface_get_data(layer.get());
    const int stride = cairo_image_surface_get_stride(layer.get());
    // Rows are copied one at a time because cairo's stride can be larger than width times 4.
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
        std::copy(row, row + width, pixels.begin() + std::ptrdiff_t(y) * width);
    }
    return true;
}

bool CDeviceKeyButtonUI::MakeLitLayers() {
    // The parts as the ordinary paint draws them; of the light, its coverage.
    std::vector<uint32_t> under, shape, over;
    // Each part yields a painter of those parts for DrawLayer; all three layers must draw before
    // m_lit takes any of them.
    const auto part = [this](unsigned which) { return [this, which](HDC cr) { PaintParts(cr, which); }; };
    const bool drawn =
        DrawLayer(under, part(kUnderLight)) && DrawLayer(shape, part(kLightShape)) && DrawLayer(over, part(kOverLight));
    if (!drawn || !m_lit.Take(GetWidth(), GetHeight(), under, shape, over)) return false;
    ++m_litLayersMade;
    return true;
}

bool CDeviceKeyButtonUI::PaintLit(HDC hDC) {
    RECT area = m_rcPaint;
    WritablePixelsUI pixels;
    if (!GetWritablePixelsUI(hDC, area, pixels)) return false;
    const LitLook look = CurrentLook();
    bool remade = false;
    // The layers are remade when invalidated, when the look differs, or when their size no longer
    // matches the key.
    if (!m_bLitValid || !(look == m_litLook) || m_lit.Width() != GetWidth() || m_lit.Height() != GetHeight()) {
        if (!MakeLitLayers()) return false;
        m_litLook = look;
        m_bLitValid = true;
        remade = true;
    }
    // Layers made for an empty writable area still count as valid for the next paint.
    if (IsRectEmptyUI(area)) return true;
    // A mix that lets the window show through is made over what lies under
    // the key: kept as the window paints it, put back for a new light alone.
    if (!m_lit.IsOpaque()) KeepOrRestoreWhatLiesUnder(pixels, area);
    const DWORD c = m_dwLightColor;  // R | B << 8 | G << 16
    const POINT at = pixels.origin;
    // The colour word's bytes are reordered into 0xRRGGBB: for example, 0x00204010 (R 0x10, B
    // 0x40, G 0x20) becomes 0x102040. The last flag is set only for a paint of this key alone with
    // reused layers.
    m_lit.Compose((c & 0xFF) << 16 | ((c >> 16) & 0xFF) << 8 | ((c >> 8) & 0xFF), m_nLightLevel, pixels.data,
                  pixels.stride, m_rcItem.left + at.x, m_rcItem.top + at.y, area.left - m_rcItem.left,
                  area.top - m_rcItem.top, area.right - m_rcItem.left, area.bottom - m_rcItem.top,
                  m_pManager->IsPaintingAlone() && !remade);
    // Only the repainted rectangle, in surface coordinates, is marked dirty, since the pixels were
    // written outside cairo.
    cairo_surface_mark_dirty_rectangle(cairo_get_target(hDC), area.left + at.x, area.top + at.y, area.right - area.left,
                                       area.bottom - area.top);
    return true;
}

void CDeviceKeyButtonUI::PaintBkColor(HDC hDC) { CButtonUI::PaintBkColor(hDC); }

namespace {
constexpr DWORD kMarkColor = 0xFF00B4FF;
constexpr int kMarkWidth = 2;
}  // namespace

void CDeviceKeyButtonUI::PaintBorder(HDC hDC) {
    if (!m_bMarked) {
        CButtonUI::PaintBorder(hDC);
        return;
    }
    // The frame width follows the manager's DPI scale; without a manager it stays 2 pixels.
    const int width = m_pManager ? m_pManager->GetDPIObj()->Scale(kMarkWidth) : kMarkWidth;
    CRenderEngine::DrawRect(hDC, m_rcItem, width, kMarkColor);
}

void CDeviceKeyButtonUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_DBLCLICK) {
        // A double click on a disabled key, or outside the key, is dropped and never reaches the
        // button.
        if (!IsEnabled() || !PtInRectUI(m_rcItem, event.ptMouse)) return;
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        if (m_pManager) m_pManager->SendNotify(this, L"dbclick", 0, 0, false);
        Invalidate();
        return;
    }
    CButtonUI::DoEvent(event);
}
