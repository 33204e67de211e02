/*
 * Keeps a paint manager's fonts, pictures, default attribute lists and styles. Each kind has a
 * per-manager table and a table in the state returned by Shared(), which every manager reads.
 * Lookups try the manager's own table first, then the shared one, and fonts finally fall back to a
 * default font built on demand. Pictures load lazily: GetImageEx calls AddImage, which calls
 * CRenderEngine::LoadImage, and each picture is stored under "name|type". A picture may have an
 * HSL-adjusted copy under that key plus a suffix; SetHSL and AddImage drop these copies so they
 * are rebuilt with the current settings.
 */
#include "platform/ui/paint_manager.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/files/folders.h"
#include "platform/ui/paint_manager_shared.h"
#include "platform/ui/render_engine.h"

// The fonts and pictures a paint manager holds, and those all of them share.

using namespace win;

namespace DuiLib {

using namespace paint_shared;

// ---- fonts ----------------------------------------------------------------

PangoFontDescription* CPaintManagerUI::MakeFontDescription(LPCTSTR name, int size, bool bold, bool italic) const {
    // The description is stored in TFontInfo::desc by every caller here. A null or empty name
    // becomes "Sans", and a size of zero or less becomes 12 before DPI scaling.
    PangoFontDescription* d = pango_font_description_new();
    std::string family = win::ToUtf8(name && *name ? name : L"Sans");
    pango_font_description_set_family(d, family.c_str());
    int px = m_dpi.Scale(size > 0 ? size : 12);
    // The size is absolute (device pixels after scaling) times PANGO_SCALE. For example, 12 scaled
    // to 18 is set as 18 * 1024, independent of any output resolution setting.
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR name, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared) {
    TFontInfo f;
    f.sFontName = name;
    f.iSize = nSize;
    f.bBold = bBold;
    f.bUnderline = bUnderline;
    f.bItalic = bItalic;
    f.desc = MakeFontDescription(name, nSize, bBold, bItalic);
    // tmHeight is the scaled size plus two, e.g. 12 scaled to 15 gives 17. AddFont,
    // GetDefaultFontInfo and RebuildFonts repeat this rule and must stay in step with it.
    f.tmHeight = m_dpi.Scale(nSize) + 2;
    // The flag set below is what GetDefaultFontInfo checks, so the new font is only picked up once
    // that flag is true.
    TFontInfo& slot = bShared ? Shared().sharedDefaultFont : m_DefaultFont;
    // The new description is built before the old entry goes through FreeFont, and the whole entry
    // is then replaced.
    FreeFont(slot);
    slot = f;
    (bShared ? Shared().sharedDefaultSet : m_bDefaultFontSet) = true;
    NeedUpdate();
}

// Adds or replaces the font with this id. A replaced entry goes through FreeFont and is then
// refilled in place. The returned HFONT is the address of the table entry itself, which lasts
// until RemoveFont or RemoveAllFonts drops it.
HFONT CPaintManagerUI::AddFont(int id, LPCTSTR name, int nSize, bool bBold, bool bUnderline, bool bItalic,
                               bool bShared) {
    auto& fonts = bShared ? Shared().sharedFonts : m_mFonts;
    auto it = fonts.find(id);
    if (it != fonts.end()) FreeFont(it->second);
    TFontInfo& f = fonts[id];
    f.sFontName = name;
    f.iSize = nSize;
    f.bBold = bBold;
    f.bUnderline = bUnderline;
    f.bItalic = bItalic;
    f.desc = MakeFontDescription(name, nSize, bBold, bItalic);
    f.tmHeight = m_dpi.Scale(nSize) + 2;
    return &f;
}

// An unknown or negative id yields the default font, so the result is never null.
HFONT CPaintManagerUI::GetFont(int id) { return GetFontInfo(id); }

// Only the chosen table is searched: removing a local font leaves a shared font with the same id
// in place. An unknown id does nothing.
void CPaintManagerUI::RemoveFont(int id, bool bShared) {
    auto& fonts = bShared ? Shared().sharedFonts : m_mFonts;
    auto it = fonts.find(id);
    if (it == fonts.end()) return;
    FreeFont(it->second);
    fonts.erase(it);
}

void CPaintManagerUI::RemoveAllFonts(bool bShared) {
    auto& fonts = bShared ? Shared().sharedFonts : m_mFonts;
    for (auto& f : fonts) FreeFont(f.second);
    fonts.clear();
}

// Order: this manager's explicitly set default, then the shared default, then a Sans 12 font built
// here on first use. The lazy font does not set m_bDefaultFontSet, so a shared default set later
// still wins over it.
TFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
    if (m_bDefaultFontSet) return &m_DefaultFont;
    if (Shared().sharedDefaultSet) return &Shared().sharedDefaultFont;
    if (!m_DefaultFont.desc) {
        m_DefaultFont.sFontName = L"Sans";
        m_DefaultFont.iSize = 12;
        m_DefaultFont.desc = MakeFontDescription(L"Sans", 12, false, false);
        m_DefaultFont.tmHeight = m_dpi.Scale(12) + 2;
    }
    return &m_DefaultFont;
}

// Negative ids go straight to the default. A local entry hides a shared one, e.g. id 3 present in
// both tables returns the local font.
TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
    if (id >= 0) {
        auto it = m_mFonts.find(id);
        if (it != m_mFonts.end()) return &it->second;
        auto sh = Shared().sharedFonts.find(id);
        if (sh != Shared().sharedFonts.end()) return &sh->second;
    }
    return GetDefaultFontInfo();
}

// Remakes each description from its stored name, size and style so the current m_dpi scale
// applies. Entries without a description, such as a default never built, are skipped and get built
// at the new scale when first needed.
void CPaintManagerUI::RebuildFonts() {
    auto rebuild = [this](TFontInfo& f) {
        if (!f.desc) return;
        FreeFont(f);
        f.desc = MakeFontDescription(f.sFontName, f.iSize, f.bBold, f.bItalic);
        f.tmHeight = m_dpi.Scale(f.iSize) + 2;
    };
    for (auto& f : m_mFonts) rebuild(f.second);
    rebuild(m_DefaultFont);
    // Shared fonts follow the DPI too (all windows share one DPI).
    for (auto& f : Shared().sharedFonts) rebuild(f.second);
    rebuild(Shared().sharedDefaultFont);
}

// ---- images ---------------------------------------------------------------

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap) { return GetImageEx(bitmap); }

// Looks the picture up under "name|type" (e.g. "btn.png|" with no type) and loads it on a miss. An
// entry with a null surface is a remembered failed load and gives null without reading the file
// again. The adjusted copy is used only when both the caller and the shared switch ask for HSL.
const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask, bool bUseHSL) {
    if (!bitmap || !*bitmap) return nullptr;
    CDuiString key = CDuiString(bitmap) + L"|" + (type ? type : L"");
    const TImageInfo* plain = nullptr;
    auto it = m_mImages.find(key);
    if (it != m_mImages.end())
        plain = it->second.surface ? &it->second : nullptr;
    else
        plain = AddImage(bitmap, type, mask);
    if (!plain || !bUseHSL || !Shared().useHSL) return plain;
    // The adjusted copy is kept beside the picture until the adjustment
    // changes (SetHSL drops the copies) or the picture is removed.
    TImageInfo& adjusted = m_mImages[key + kHslKeySuffix];
    if (!adjusted.surface) {
        // Copying the info keeps the size, type and alpha fields. The surface pointer is then
        // replaced by a fresh ARGB32 surface, so the plain picture's pixels are never adjusted.
        adjusted = *plain;
        adjusted.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, plain->nX, plain->nY);
        cairo_t* cr = cairo_create(adjusted.surface);
        // SOURCE copies pixels and alpha as they are, instead of blending them over the empty
        // surface.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, plain->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        CRenderEngine::AdjustImage(true, &adjusted, Shared().hue, Shared().saturation, Shared().lightness);
    }
    return &adjusted;
}

// Values are clamped before being stored, e.g. H 400 becomes 360 and S -5 becomes 0. Every
// registered manager then loses its adjusted copies and is repainted. GetImageEx rebuilds the
// copies with the new values on the next draw.
void CPaintManagerUI::SetHSL(bool bUseHSL, short H, short S, short L) {
    SharedState& shared = Shared();
    shared.useHSL = bUseHSL;
    shared.hue = std::clamp<short>(H, 0, 360);
    shared.saturation = std::clamp<short>(S, 0, 200);
    shared.lightness = std::clamp<short>(L, 0, 200);
    const CDuiString suffix(kHslKeySuffix);
    for (CPaintManagerUI* pm : shared.managers) {
        for (auto it = pm->m_mImages.begin(); it != pm->m_mImages.end();) {
            if (it->first.Right(suffix.GetLength()) == suffix) {
                if (it->second.surface) cairo_surface_destroy(it->second.surface);
                it = pm->m_mImages.erase(it);
            } else {
                ++it;
            }
        }
        ++pm->m_imageGeneration;
        pm->Invalidate();
    }
}

bool CPaintManagerUI::IsUseHSL() { return Shared().useHSL; }

void CPaintManagerUI::GetHSL(short* H, short* S, short* L) {
    if (H) *H = Shared().hue;
    if (S) *S = Shared().saturation;
    if (L) *L = Shared().lightness;
}

// Always reloads, replacing any entry under the same key. A failed load still leaves an entry with
// a null surface; RemoveImage clears such an entry too.
const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, bool, bool) {
    if (!bitmap || !*bitmap) return nullptr;
    CDuiString key = CDuiString(bitmap) + L"|" + (type ? type : L"");
    // A reloaded picture gets its adjusted copy made afresh.
    auto stale = m_mImages.find(key + kHslKeySuffix);
    if (stale != m_mImages.end()) {
        if (stale->second.surface) cairo_surface_destroy(stale->second.surface);
        m_mImages.erase(stale);
    }
    TImageInfo* loaded = CRenderEngine::LoadImage(bitmap, type, mask);
    // m_imageGeneration is bumped on every change to the picture table: here, in RemoveImage, in
    // RemoveAllImages and in SetHSL.
    ++m_imageGeneration;
    TImageInfo& slot = m_mImages[key];
    if (slot.surface) cairo_surface_destroy(slot.surface);
    // The slot is reset before the outcome is known, so a failed reload leaves no pointer to the
    // surface just destroyed.
    slot = TImageInfo();
    if (!loaded) return nullptr;  // remembered as missing until RemoveAllImages
    // LoadImage returns a heap object. Its fields, surface included, move into the slot and the
    // shell is deleted, so the table owns the surface from here on.
    slot = *loaded;
    delete loaded;
    return &slot;
}

// Removes every entry whose key starts with "name|": every resource type of the picture and their
// adjusted copies, whose keys begin the same way. The generation is bumped even when nothing
// matches.
void CPaintManagerUI::RemoveImage(LPCTSTR bitmap, bool) {
    CDuiString prefix = CDuiString(bitmap) + L"|";
    ++m_imageGeneration;
    for (auto it = m_mImages.begin(); it != m_mImages.end();) {
        if (it->first.Left(prefix.GetLength()) == prefix) {
            if (it->second.surface) cairo_surface_destroy(it->second.surface);
            it = m_mImages.erase(it);
        } else {
            ++it;
        }
    }
}

bool CPaintManagerUI::HasImage(LPCTSTR bitmap) const {
    if (!bitmap || !*bitmap) return false;
    const CDuiString prefix = CDuiString(bitmap) + L"|";
    // Only the first key not below "name|" is tested, since in character-by-character order the
    // keys sharing that prefix follow it directly.
    auto it = m_mImages.lower_bound(prefix);
    return it != m_mImages.end() && it->first.Left(prefix.GetLength()) == prefix;
}

namespace {

// The picture an image description names, or empty.
CDuiString PictureOf(LPCTSTR image) {
    TDrawInfo info;
    // Text that Parse finds no name in, including a null or empty string, gives an empty result.
    if (!image || !*image || !info.Parse(image)) return {};
    return info.sName;
}

}  // namespace

// Drops the picture named by an image description unless a control under m_pRoot still shows it as
// its background or foreground image. Other image attributes of a control are not compared, and
// without a root no control is checked.
void CPaintManagerUI::ReleaseImage(LPCTSTR image) {
    const CDuiString picture = PictureOf(image);
    if (picture.IsEmpty() || !HasImage(picture)) return;
    if (m_pRoot) {
        // A control that still shows the picture keeps it.
        auto shows = [](CControlUI* c, LPVOID data) -> CControlUI* {
            // FindControl hands the picture name through the data pointer; returning a control
            // ends the search.
            const CDuiString& wanted = *static_cast<const CDuiString*>(data);
            for (LPCTSTR own : {c->GetBkImage(), c->GetForeImage()})
                if (PictureOf(own) == wanted) return c;
            return nullptr;
        };
        if (m_pRoot->FindControl(shows, const_cast<CDuiString*>(&picture), UIFIND_ALL)) return;
    }
    RemoveImage(picture);
}

// Failed loads are forgotten too, so the next GetImageEx tries the file again.
void CPaintManagerUI::RemoveAllImages(bool) {
    for (auto& i : m_mImages)
        if (i.second.surface) cairo_surface_destroy(i.second.surface);
    m_mImages.clear();
    ++m_imageGeneration;
}

// Each registered manager empties its table and repaints; pictures return through GetImageEx as
// they are drawn.
void CPaintManagerUI::ReloadSharedImages() {
    for (CPaintManagerUI* pm : Shared().managers) {
        pm->RemoveAllImages();
        pm->Invalidate();
    }
}

// Names are lowercased here and in GetDefaultAttributeList, so lookups ignore case. A second list
// for the same name replaces the first.
void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR name, LPCTSTR list, bool bShared) {
    CDuiString key(name);
    key.MakeLower();
    (bShared ? Shared().sharedDefaultAttrs : m_mDefaultAttrs)[key] = list;
}

// A list held by this manager hides a shared list of the same name; the result is null when
// neither table has one.
LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR name) const {
    CDuiString key(name);
    key.MakeLower();
    auto it = m_mDefaultAttrs.find(key);
    if (it != m_mDefaultAttrs.end()) return it->second.GetData();
    auto sh = Shared().sharedDefaultAttrs.find(key);
    if (sh != Shared().sharedDefaultAttrs.end()) return sh->second.GetData();
    return nullptr;
}

void CPaintManagerUI::AddStyle(LPCTSTR name, LPCTSTR style, bool bShared) {
    (bShared ? Shared().sharedStyles : m_mStyles)[name] = style;
}

// Unlike attribute lists, style names match exactly, and a null name is looked up as the empty
// name.
LPCTSTR CPaintManagerUI::GetStyle(LPCTSTR name) const {
    auto it = m_mStyles.find(name ? name : L"");
    if (it != m_mStyles.end()) return it->second.GetData();
    auto sh = Shared().sharedStyles.find(name ? name : L"");
    if (sh != Shared().sharedStyles.end()) return sh->second.GetData();
    return nullptr;
}

void CPaintManagerUI::RemoveAllDefaultAttributeList(bool bShared) {
    (bShared ? Shared().sharedDefaultAttrs : m_mDefaultAttrs).clear();
}

}  // namespace DuiLib
