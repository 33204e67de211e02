/*
 * Draws a label's one text inside the control's rectangle less its scaled text padding, and
 * measures that text. The measurements answer whether it needs more room than it has, where it
 * lands, and how wide the control must be when its width follows the text. Markup attributes set
 * the alignment, wrapping and ellipsis bits of one text-style word, which drawing and measuring
 * both read. IsTextCut stores its answer with the text, area size, font description and style it
 * was measured for, and measures again only when one of these differs. CTextUI starts from a
 * word-wrapping style instead of a single centred line.
 */
#include "platform/ui/label.h"

#include <algorithm>

#include "platform/ui/paint_manager.h"
#include "platform/ui/render_engine.h"

namespace DuiLib {

// The default style is one line, centred vertically.
CLabelUI::CLabelUI() : m_uTextStyle(DT_VCENTER | DT_SINGLELINE) {}

LPCTSTR CLabelUI::GetClass() const { return L"LabelUI"; }
LPVOID CLabelUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"Label") == 0) return this;
    return CControlUI::GetInterface(n);
}

RECT CLabelUI::GetTextPadding() const { return Scaled(m_rcTextPadding); }

RECT CLabelUI::GetTextArea() const {
    const RECT p = GetTextPadding();
    return {m_rcItem.left + p.left, m_rcItem.top + p.top, m_rcItem.right - p.right, m_rcItem.bottom - p.bottom};
}

bool CLabelUI::IsTextCut() {
    const CDuiString text = GetText();
    if (text.IsEmpty() || !m_pManager || m_bShowHtml) return false;
    const RECT area = GetTextArea();
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Nothing of a control without room is drawn; of a text without room, nothing of it.
    if (m_rcItem.right <= m_rcItem.left || m_rcItem.bottom <= m_rcItem.top) return false;
    if (width <= 0 || height <= 0) return true;
    const TFontInfo* font = m_pManager->GetFontInfo(m_iFont);
    // The font's description pointer stands in the memo for the font. With no font it is null, and
    // the check below then never reuses the memo, so such text is measured on every call.
    const void* face = font ? static_cast<const void*>(font->desc) : nullptr;
    if (m_textCut.font == face && m_textCut.font && m_textCut.style == m_uTextStyle && m_textCut.area.cx == width &&
        m_textCut.area.cy == height && m_textCut.text == text)
        return m_textCut.cut;
    const bool wraps = (m_uTextStyle & DT_WORDBREAK) && !(m_uTextStyle & DT_SINGLELINE);
    // The ellipsis bit is dropped so the full text is measured, not its shortened form. A single
    // line is measured against a width of 9999 so that it is not wrapped, while wrapped text wraps
    // at the area's width.
    const SIZE size = CRenderEngine::GetTextSize(nullptr, m_pManager, text, m_iFont, m_uTextStyle & ~DT_END_ELLIPSIS,
                                                 wraps ? width : 9999);
    // For example, an area of 100x20 and a single line measuring 140x16 gives cut, since 140 >
    // 100. For wrapped text only the height is compared, because its lines already fit the width.
    m_textCut = {text, {width, height}, face, m_uTextStyle, (!wraps && size.cx > width) || size.cy > height};
    return m_textCut.cut;
}

RECT CLabelUI::GetTextBounds() {
    const RECT area = GetTextArea();
    const CDuiString text = GetText();
    if (text.IsEmpty() || !m_pManager || m_bShowHtml) return {area.left, area.top, area.left, area.top};
    // A padding larger than the control gives a negative size, which is clamped to 0 here.
    const win::LONG width = std::max<win::LONG>(0, area.right - area.left),
                    height = std::max<win::LONG>(0, area.bottom - area.top);
    const bool wraps = (m_uTextStyle & DT_WORDBREAK) && !(m_uTextStyle & DT_SINGLELINE);
    const SIZE size = CRenderEngine::GetTextSize(nullptr, m_pManager, text, m_iFont, m_uTextStyle & ~DT_END_ELLIPSIS,
                                                 wraps ? width : 9999);
    // For example, text measuring 140x16 in a 100x20 area is shown as 100x16, then placed by the
    // alignment bits.
    const SIZE shown{std::min<win::LONG>(size.cx, width), std::min<win::LONG>(size.cy, height)};
    const POINT at = AlignTextUI({area.left, area.top, area.left + width, area.top + height}, shown, m_uTextStyle);
    return {at.x, at.y, at.x + shown.cx, at.y + shown.cy};
}

SIZE CLabelUI::EstimateSize(SIZE szAvailable) {
    SIZE s = CControlUI::EstimateSize(szAvailable);
    // Only the width follows the text; the height stays as the base estimate gives it. Here the
    // text is measured with the full style, ellipsis included.
    if (m_bAutoCalcWidth && m_pManager) {
        SIZE t = CRenderEngine::GetTextSize(nullptr, m_pManager, GetText(), m_iFont, m_uTextStyle);
        RECT p = GetTextPadding();
        s.cx = t.cx + p.left + p.right;
    }
    return s;
}

void CLabelUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    auto is = [n](const wchar_t* name) { return DuiCompareNoCase(n, name) == 0; };
    if (is(L"align")) {
        CDuiString s(v);
        // Both horizontal bits are cleared first, so a value naming neither "center" nor "right"
        // leaves the text left-aligned. The match is a substring search, and "center" is tried
        // first.
        m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (s.Find(L"center") >= 0)
            m_uTextStyle |= DT_CENTER;
        else if (s.Find(L"right") >= 0)
            m_uTextStyle |= DT_RIGHT;
        Invalidate();
    } else if (is(L"valign")) {
        CDuiString s(v);
        m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        if (s.Find(L"center") >= 0)
            m_uTextStyle |= DT_VCENTER;
        else if (s.Find(L"bottom") >= 0)
            m_uTextStyle |= DT_BOTTOM;
        Invalidate();
    } else if (is(L"endellipsis")) {
        // Unlike align and valign, this and the wrapping attributes below change the style without
        // calling Invalidate.
        if (ParseBoolUI(v))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (is(L"singleline")) {
        // Single-line and word-break are kept opposite: turning one on turns the other off.
        if (ParseBoolUI(v)) {
            m_uTextStyle |= DT_SINGLELINE;
            m_uTextStyle &= ~DT_WORDBREAK;
        } else {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        }
    } else if (is(L"multiline") || is(L"wordbreak")) {
        // A false value leaves the style unchanged.
        if (ParseBoolUI(v)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        }
    } else if (is(L"font"))
        SetFont(ParseIntUI(v));
    else if (is(L"textcolor"))
        SetTextColor(ParseColorUI(v));
    else if (is(L"disabledtextcolor"))
        SetDisabledTextColor(ParseColorUI(v));
    else if (is(L"textpadding"))
        SetTextPadding(ParseRectUI(v));
    else if (is(L"showhtml"))
        SetShowHtml(ParseBoolUI(v));
    else if (is(L"autocalcwidth"))
        SetAutoCalcWidth(ParseBoolUI(v));
    else
        CControlUI::SetAttribute(n, v);
}

void CLabelUI::DrawTextIn(HDC hDC, RECT rc, const CDuiString& text, DWORD color) {
    RECT p = GetTextPadding();
    rc.left += p.left;
    rc.top += p.top;
    rc.right -= p.right;
    rc.bottom -= p.bottom;
    // The padding is applied here, so callers pass the whole control rectangle. The HTML path's
    // link count is not used afterwards.
    if (m_bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, color, nullptr, nullptr, links, m_iFont, m_uTextStyle);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont, m_uTextStyle);
    }
}

DWORD CLabelUI::ShownTextColor() const {
    // A disabled text colour of 0 counts as unset, and a fixed grey is drawn instead.
    return IsEnabled() ? m_dwTextColor : (m_dwDisabledTextColor ? m_dwDisabledTextColor : 0xFFA7A6AA);
}

void CLabelUI::PaintText(HDC hDC) {
    CDuiString text = GetText();
    if (text.IsEmpty()) return;
    DrawTextIn(hDC, m_rcItem, text, ShownTextColor());
}

// The same area and colour that painting uses, given without drawing, and no value when there is
// no text.
std::optional<CControlUI::ShownText> CLabelUI::GetShownText() {
    if (GetText().IsEmpty()) return std::nullopt;
    return ShownText{GetTextArea(), ShownTextColor()};
}

// Only word-break is set, so the text is neither one line nor centred vertically.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }
LPCTSTR CTextUI::GetClass() const { return L"TextUI"; }
LPVOID CTextUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"Text") == 0) return this;
    return CLabelUI::GetInterface(n);
}

}  // namespace DuiLib
