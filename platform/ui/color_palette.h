#pragma once

#include "platform/ui/control.h"

namespace DuiLib {

// A colour field in one hue: saturation from left to right (white at the
// top-left corner, full colour at the top-right), value from the top down
// (black along the bottom), with a hue bar below. A marker on the field sits
// at the selected colour's saturation and value, one on the bar at its hue.
// Picking a colour (click or drag) sends "colorchanged"; a colour set with
// SetSelectColor is shown the same way but sends nothing, so that showing a
// colour never reads back as a change.
class CColorPaletteUI : public CControlUI {
public:
    CColorPaletteUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }

    DWORD GetSelectColor() const { return m_dwSelectColor; }
    // Selects the colour (made opaque) as it is: the field takes its hue (a
    // grey keeps the hue shown) and the marker its saturation and value.
    void SetSelectColor(DWORD dwColor);
    // The selected colour's hue (0 up to 360), and where the markers sit in
    // the window: the field's pixel of the colour, and the bar's column of
    // the hue.
    double GetHue() const { return m_hue; }
    POINT GetMarkerPoint() const;
    int GetHueBarX() const;
    int GetPalletHeight() const { return m_nPalletHeight; }
    void SetPalletHeight(int n) {
        m_nPalletHeight = n;
        Invalidate();
    }
    int GetBarHeight() const { return m_nBarHeight; }
    void SetBarHeight(int n) {
        m_nBarHeight = n;
        Invalidate();
    }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void PaintBkColor(HDC hDC) override;

protected:
    void EnableChanged() override {
        if (!IsEnabled()) m_bDragging = false;
    }
    bool DimsWhenDisabled() const override { return true; }

private:
    // Height of the field in pixels (at least 1).
    int FieldHeight() const;
    void Pick(POINT pt);

    DWORD m_dwSelectColor = 0xFFFF0000;
    int m_nPalletHeight = 0;  // 0: all but the bar
    int m_nBarHeight = 10;
    // The selected colour as hue (degrees), saturation and value (0..1).
    double m_hue = 0;
    double m_saturation = 1;
    double m_value = 1;
    bool m_bDragging = false;
};

// HSV (hue 0..359, saturation and value 0..1) to opaque ARGB.
DWORD HsvToArgbUI(double h, double s, double v);

// The hue (degrees, 0 up to 360), saturation and value (0..1) of an RGB
// colour; a grey has no hue of its own and leaves `h` as it was.
void ArgbToHsvUI(DWORD argb, double& h, double& s, double& v);

}  // namespace DuiLib
