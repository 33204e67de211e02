#pragma once

#include <cairo.h>

#include <memory>
#include <utility>
#include <vector>

// One key or light zone of a device picture: a button that can draw a tinted
// light overlay, the key's legend over that light and a key-assignment marker
// over its normal images, knows whether it belongs to the current rubber-band
// selection, frames itself while it is the key being edited and reports
// double clicks ("dbclick").

#include "platform/ui/button.h"
#include "shell/controls/lit_key_frame.h"

namespace DuiLib {
struct WritablePixelsUI;
}

class CDeviceKeyButtonUI : public DuiLib::CButtonUI {
public:
    static constexpr const wchar_t* kClassName = L"DeviceKeyButton";

    CDeviceKeyButtonUI();
    static DuiLib::CControlUI* CreateControl();

    DuiLib::LPCTSTR GetClass() const override;
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;

    // "lightimage", "legendimage", "keysetimage" and the accepted but unused
    // "gmnametextcolor"; everything else is the button's.
    void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;

    // The overlay of one LED: colour word R | B << 8 | G << 16, level 0..255,
    // and whether the overlay is drawn. The owner repaints (see
    // InvalidateChangedLights); a change is noted until then.
    //
    // A lit key keeps what lies under and over its light drawn at its size,
    // made again after anything but its light asked for a repaint, so that a
    // new colour is a mix of kept layers (see lit_key_frame.h).
    void SetLightColor(DuiLib::DWORD colorWord, int level, bool shown);
    // True once after the overlay changed.
    bool TakeLightChange() { return std::exchange(m_bLightChanged, false); }
    // Repaints the key for a new light alone: its kept layers stay, and the
    // key is repainted without what lies under it when its mix covers it
    // whole or it keeps what the window showed under it. A key without a
    // light picture is not repainted.
    void InvalidateLight();
    // Any other change: the layers are made again at the next paint.
    void Invalidate() override;
    // How often the key's layers were made, for a test to tell a reuse.
    unsigned long LitLayersMade() const { return m_litLayersMade; }
    DuiLib::DWORD GetLightColor() const { return m_dwLightColor; }
    int GetLightLevel() const { return m_nLightLevel; }
    bool IsLightShown() const { return m_bLightShown; }
    const DuiLib::CDuiString& GetLightImage() const { return m_sLightImage; }
    const DuiLib::CDuiString& GetKeySetImage() const { return m_sKeySetImage; }
    const DuiLib::CDuiString& GetLegendImage() const { return m_sLegendImage; }

    // The key whose function is being edited: framed in the accent colour.
    void SetMarked(bool marked);
    bool IsMarked() const { return m_bMarked; }

    // The marker is drawn only while hidden is 0.
    void SetKeySetMarkHidden(int hidden);
    int IsKeySetMarkHidden() const { return m_nKeySetMarkHidden; }

    // Part of the current rubber-band selection.
    void SetSelected(int selected);
    int IsSelected() const { return m_nSelected; }

    bool DoPaint(DuiLib::HDC hDC, const DuiLib::RECT& rcPaint, DuiLib::CControlUI* pStopControl = nullptr) override;
    void PaintStatusImage(DuiLib::HDC hDC) override;
    void PaintBkColor(DuiLib::HDC hDC) override;
    void PaintBorder(DuiLib::HDC hDC) override;
    void DoEvent(DuiLib::TEventUI& event) override;

private:
    struct SurfaceFree {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
    // What the kept layers were made for, besides what Invalidate reports.
    struct LitLook {
        unsigned long imageGeneration = 0;
        int width = 0, height = 0;
        DuiLib::UINT state = 0;
        bool enabled = false, focused = false;
        bool operator==(const LitLook&) const = default;
    };
    LitLook CurrentLook() const;
    bool PaintLit(DuiLib::HDC hDC);
    bool MakeLitLayers();
    // The pictures drawn by `paint` at the key's size, premultiplied ARGB.
    template <typename Paint>
    bool DrawLayer(std::vector<uint32_t>& pixels, Paint paint);
    // The key's picture in three parts, in the one order its paint follows:
    // under the light (the steps before the status image, the button's own
    // status images), the light (its picture tinted; or, for its coverage
    // alone, the picture as it is), over it (legend, marker, the steps after
    // the status image).
    enum LitPart : unsigned { kUnderLight = 1, kLight = 2, kOverLight = 4, kAllParts = 7, kLightShape = 8 };
    void PaintParts(DuiLib::HDC hDC, unsigned parts);
    // The status image step's share of those parts.
    void PaintStatusParts(DuiLib::HDC hDC, unsigned parts);

    // Whether what lies under the key's shown part is kept (for a mix that
    // lets it show through).
    bool KeepsWhatLiesUnder() const;
    // Keeps the pixels under `area` as a paint of the window leaves them
    // before the key mixes over them; puts them back when the key is painted
    // alone.
    void KeepOrRestoreWhatLiesUnder(const DuiLib::WritablePixelsUI& pixels, const DuiLib::RECT& area);

    LitKeyLayers m_lit;
    // What lies under the key, at its size, kept within m_rcUnder (window
    // coordinates) for the key at m_underItem.
    std::vector<uint32_t> m_under;
    DuiLib::RECT m_rcUnder{};
    DuiLib::RECT m_underItem{};
    LitLook m_litLook;
    bool m_bLitValid = false;
    unsigned long m_litLayersMade = 0;
    DuiLib::CDuiString m_sLightImage;
    DuiLib::CDuiString m_sKeySetImage;
    DuiLib::CDuiString m_sLegendImage;
    bool m_bMarked = false;
    int m_nKeySetMarkHidden = 1;
    bool m_bLightShown = false;
    bool m_bLightChanged = false;
    DuiLib::DWORD m_dwLightColor = 255;
    int m_nLightLevel = 200;
    int m_nSelected = 0;
};

// Repaints the key buttons under `root` whose overlay changed since the last
// call, and nothing else: a preview whose lights hold still costs no painting.
void InvalidateChangedLights(DuiLib::CControlUI* root);
