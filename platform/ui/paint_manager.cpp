/*
 * Runs one window's control tree: the paint manager lays it out, paints it into a cairo picture
 * that the window presents, and keeps focus, capture, control timers, option groups, notifiers and
 * message filters. Each manager joins a process-wide list (Shared) through which DPI changes,
 * lookup by name and message routing reach every manager. Invalidation merges areas into one dirty
 * rectangle and posts a single UIMSG_PAINT; Paint then lays out, paints controls invalidated alone
 * when nothing covers them, clears and repaints the dirty area, and presents. A control that goes
 * away must pass through OnControlDestroyed, so that no focus, hover, timer, group or queued
 * notification still points at it.
 */
#include "platform/ui/paint_manager.h"

#include "platform/ui/container.h"
#include "platform/ui/dirty_region.h"

#include <utility>

#include "platform/ui/paint_hidden.h"
#include "platform/ui/virtual_keys.h"

#include "platform/os/clock.h"
#include "platform/files/folders.h"
#include "platform/os/message_queue.h"
#include "platform/ui/input_state.h"
#include "platform/ui/render_engine.h"
#include "platform/ui/tooltip_window.h"
#include "platform/ui/ui_probe.h"
#include "platform/ui/paint_manager_shared.h"
#include "platform/ui/window.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>

using namespace win;

namespace DuiLib {

namespace {

// Registration lists (notifiers, message filters): each entry at most once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* p) {
    // Null is refused and a duplicate reports false, so the caller learns whether the list
    // changed.
    if (!p || std::find(list.begin(), list.end(), p) != list.end()) return false;
    list.push_back(p);
    return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* p) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Window timer ids of control timers: a range that window timers of the
// program (small numbers) never reach.
std::atomic<UINT_PTR> g_nextTimerId{0x7E000000};

// Find callbacks: each returns the control when it matches the data passed, null otherwise.
CControlUI* FromPoint(CControlUI* c, LPVOID data) {
    return PtInRectUI(c->GetPos(), *static_cast<POINT*>(data)) ? c : nullptr;
}
CControlUI* FromName(CControlUI* c, LPVOID data) {
    return c->GetName() == static_cast<const wchar_t*>(data) ? c : nullptr;
}
// Never returns a control; it only collects each enabled, visible tab stop, in the order it is
// visited, into the vector passed as data.
CControlUI* FromTabStop(CControlUI* c, LPVOID data) {
    auto* list = static_cast<std::vector<CControlUI*>*>(data);
    if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsEnabled() && c->IsVisible()) list->push_back(c);
    return nullptr;
}
struct ClassSearch {
    const wchar_t* cls;
    int index;
};
CControlUI* FromClass(CControlUI* c, LPVOID data) {
    auto* s = static_cast<ClassSearch*>(data);
    // Each control offering the interface uses up one count: with index 2, the first two matches
    // bring it down to 0 and the third, seen at 0, is returned.
    if (c->GetInterface(s->cls) != nullptr && s->index-- == 0) return c;
    return nullptr;
}

}  // namespace

namespace paint_shared {

// A function-local static, built on first use and shared by every manager in the process.
SharedState& Shared() {
    static SharedState s;
    return s;
}

void FreeFont(TFontInfo& f) {
    // desc is cleared after freeing, so a second call on the same font, as from Term and then the
    // destructor, does nothing.
    if (f.desc) pango_font_description_free(f.desc);
    f.desc = nullptr;
}

}  // namespace paint_shared

using namespace paint_shared;

CPaintManagerUI::CPaintManagerUI() {
    // A new manager takes the process-wide DPI and joins the list that SetAllDPI, GetPaintManager
    // and TranslateMessage walk.
    m_dpi.SetScale(Shared().allDPI);
    Shared().managers.push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
    // The manager leaves the shared list first, so walks over all managers no longer reach it
    // while it is torn down.
    auto& m = Shared().managers;
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    RemoveAllTimers();
    m_pToolTip.reset();
    // Controls already queued for delayed deletion go before the tree; the second flush below
    // takes any that were queued while the tree was being deleted.
    FlushDelayedCleanup();
    CControlUI* root = m_pRoot;
    // m_pRoot is null during the delete, so nothing reached from the dying tree treats it as the
    // live root.
    m_pRoot = nullptr;
    delete root;
    FlushDelayedCleanup();
    RemoveAllFonts();
    FreeFont(m_DefaultFont);
    RemoveAllImages();
    // Released whether the picture is ours or came from the window, since Paint keeps exactly one
    // reference to it in either case.
    if (m_picture) cairo_surface_destroy(m_picture);
}

void CPaintManagerUI::Init(HWND hWnd, LPCTSTR pstrName) {
    m_hWndPaint = hWnd;
    m_sName = pstrName;
    // A window already known is kept, so a later Init with another handle changes the handle and
    // name but not m_pWindow.
    if (!m_pWindow) m_pWindow = CWindowWnd::FromHandle(hWnd);
}

// ---- resources ----------------------------------------------------------

HINSTANCE CPaintManagerUI::GetInstance() { return Shared().instance; }
void CPaintManagerUI::SetInstance(HINSTANCE h) { Shared().instance = h; }
CDuiString CPaintManagerUI::GetInstancePath() { return CDuiString(win::GetProgramFolder()); }
CDuiString CPaintManagerUI::GetCurrentPath() {
    // An empty current path falls back to the program folder.
    if (!Shared().currentPath.IsEmpty()) return Shared().currentPath;
    return GetInstancePath();
}
void CPaintManagerUI::SetCurrentPath(LPCTSTR p) { Shared().currentPath = p; }
CDuiString CPaintManagerUI::GetResourcePath() { return Shared().resourcePath; }
void CPaintManagerUI::SetResourcePath(LPCTSTR p) {
    CDuiString s(p);
    // A separator is added unless the path is empty or already ends in one: "res" becomes "res/",
    // while "res\" and "res/" stay as given.
    if (!s.IsEmpty() && s.Right(1) != L"\\" && s.Right(1) != L"/") s += L'/';
    Shared().resourcePath = s;
}
int CPaintManagerUI::GetResourceType() { return Shared().resourceType; }
void CPaintManagerUI::SetResourceType(int n) { Shared().resourceType = n; }

// ---- painting -----------------------------------------------------------

void CPaintManagerUI::NeedUpdate() {
    // The flag makes the next Paint lay the tree out again; the whole client area is invalidated
    // so that paint is posted.
    m_bUpdateNeeded = true;
    Invalidate();
}

void CPaintManagerUI::Invalidate() {
    SIZE s = GetClientSize();
    Invalidate(RECT{0, 0, s.cx, s.cy});
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
    // An empty rectangle still posts a paint while a layout is pending, so NeedUpdate on a client
    // of zero size is not lost.
    if (IsRectEmptyUI(rc) && !m_bUpdateNeeded) return;
    // Any invalidation drops the remembered answers about controls painted alone, since what
    // changed may now cover one of them.
    m_paintedLast.clear();
    UnionRectUI(m_rcDirty, m_rcDirty, rc);
    // m_bPaintPending keeps a single UIMSG_PAINT queued however many invalidations come before
    // Paint clears it.
    if (!m_bPaintPending && m_hWndPaint) {
        m_bPaintPending = true;
        win::PostMessageW(m_hWndPaint, UIMSG_PAINT, 0, 0);
    }
}

void CPaintManagerUI::InvalidateAlone(CControlUI* control) {
    if (!control) return;
    // Listed once; TakeAloneControls later decides whether the control is painted by itself or its
    // area joins the dirty rectangle.
    if (std::find(m_aloneDirty.begin(), m_aloneDirty.end(), control) == m_aloneDirty.end())
        m_aloneDirty.push_back(control);
    if (!m_bPaintPending && m_hWndPaint) {
        m_bPaintPending = true;
        win::PostMessageW(m_hWndPaint, UIMSG_PAINT, 0, 0);
    }
}

SIZE CPaintManagerUI::GetClientSize() const {
    // Without a window, the initial size is used as the client size.
    if (m_pWindow) return m_pWindow->GetClientSize();
    return m_szInitWindowSize;
}

// The initial size is kept unscaled and scaled by the current DPI each time it is read.
SIZE CPaintManagerUI::GetInitSize() { return m_dpi.Scale(m_szInitWindowSize); }
void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = {cx, cy};
    // The window is resized only before a tree is attached; after that only the stored value
    // changes.
    if (m_pRoot == nullptr && m_pWindow) {
        RECT r = m_pWindow->GetWindowRect();
        SIZE s = GetInitSize();
        m_pWindow->SetWindowRect({r.left, r.top, r.left + s.cx, r.top + s.cy});
    }
}
void CPaintManagerUI::SetMinInfo(int cx, int cy) {
    m_szMinWindow = {cx, cy};
    ApplySizeLimits();
}
void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
    m_szMaxWindow = {cx, cy};
    ApplySizeLimits();
}
void CPaintManagerUI::ApplySizeLimits() {
    // Limits are kept unscaled and scaled on each apply, so SetDPI can apply them again at the new
    // DPI.
    if (m_pWindow) m_pWindow->SetSizeLimits(m_dpi.Scale(m_szMinWindow), m_dpi.Scale(m_szMaxWindow));
}
RECT CPaintManagerUI::GetSizeBox() { return m_dpi.Scale(m_rcSizeBox); }
RECT CPaintManagerUI::GetCaptionRect() { return m_dpi.Scale(m_rcCaption); }

void CPaintManagerUI::SetScreenWndUpdate(bool bUpdate) {
    m_bScreenUpdate = bUpdate;
    // Turning updates back on repaints the whole client, since Paint does nothing while they are
    // off.
    if (bUpdate) Invalidate();
}

namespace {

// The manager PaintWhileHidden paints on this thread.
thread_local CPaintManagerUI* paintingHidden = nullptr;

}  // namespace

void PaintWhileHidden(CPaintManagerUI& manager) {
    // The outer value is saved and restored, so a nested call for another manager leaves the outer
    // one in place when it returns.
    CPaintManagerUI* const outer = paintingHidden;
    paintingHidden = &manager;
    manager.Paint();
    paintingHidden = outer;
}

void CPaintManagerUI::Paint() {
    // Cleared first, so any invalidation during this paint posts a new message.
    m_bPaintPending = false;
    // m_bInPaint stops a Paint reached from notifications or callbacks inside this one.
    if (!m_bScreenUpdate || !m_pRoot || m_bInPaint) return;
    // A hidden window is skipped unless PaintWhileHidden is painting this manager.
    if (m_pWindow && !m_pWindow->IsVisible() && paintingHidden != this) return;  // painted when shown
    SIZE size = GetClientSize();
    if (size.cx <= 0 || size.cy <= 0) return;
    m_bInPaint = true;
    RECT client{0, 0, size.cx, size.cy};
    // Layout repeats while something during it asks for another, at most four passes; the first
    // pass also sends WINDOWINIT, whose handlers may change the tree.
    for (int pass = 0; pass < 4 && (m_bUpdateNeeded || m_bFirstLayout); ++pass) {
        m_bUpdateNeeded = false;
        m_pRoot->SetPos(client, false);
        // Each layout pass makes the whole client dirty.
        m_rcDirty = client;
        if (m_bFirstLayout) {
            m_bFirstLayout = false;
            SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
            // A WINDOWINIT handler took the root away; nothing is left to paint.
            if (!m_pRoot) {
                m_bInPaint = false;
                return;
            }
        }
    }
    // A first focus asked for by AttachDialog or SetFocusNeeded is given here, after layout and
    // WINDOWINIT have run.
    if (m_bFocusNeeded) {
        m_bFocusNeeded = false;
        SetFirstFocus();
    }
    // The window's own picture where it keeps one (shown without a copy),
    // else one of ours; a new picture holds nothing yet.
    if (cairo_surface_t* given = m_pWindow ? m_pWindow->PaintSurface(size.cx, size.cy) : nullptr) {
        // Each call hands over a reference: a different surface replaces ours and is painted
        // whole, while the same surface again has that extra reference dropped.
        if (given != m_picture) {
            if (m_picture) cairo_surface_destroy(m_picture);
            m_picture = given;
            m_rcDirty = client;
        } else {
            cairo_surface_destroy(given);
        }
        // Marked as not ours, so a later switch back to our own picture allocates one instead of
        // reusing the window's.
        m_bOwnPicture = false;
    } else if (!m_picture || !m_bOwnPicture || cairo_image_surface_get_width(m_picture) != size.cx ||
               cairo_image_surface_get_height(m_picture) != size.cy) {
        // Our own picture is rebuilt when missing, last borrowed from the window, or of another
        // size; a resize from 800x600 to 1024x600 makes a new surface and dirties the whole
        // client.
        if (m_picture) cairo_surface_destroy(m_picture);
        m_picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
        m_bOwnPicture = true;
        m_rcDirty = client;
    }
    PaintInvalid(client);
    // Probe entries are collected only while the backend window asks for them, after this paint's
    // layout and drawing.
    if (m_pWindow && m_pWindow->GetBackendWindow() && m_pWindow->GetBackendWindow()->WantsProbe())
        m_pWindow->GetBackendWindow()->SetProbe(CollectProbeEntries(m_pRoot, client));
    m_rcDirty = RECT{};
    m_bInPaint = false;
    // What waited for this paint may ask for another.
    for (std::function<void()>& done : std::exchange(m_afterPaint, {})) done();
}

namespace {

// Whether nothing the window paints after `control` (a later sibling of it
// or of an ancestor, an ancestor's scroll bar) lies over `area`.
bool PaintedLast(CControlUI* control, CControlUI* root, const RECT& area) {
    // Walks from the control up to the root; at each level only siblings after the current node
    // count, since earlier ones are painted beneath it.
    for (CControlUI* node = control; node != root; node = node->GetParent()) {
        auto* parent = static_cast<CContainerUI*>(node->GetParent()->GetInterface(L"Container"));
        // A parent that is not a container gives no order to check, so the answer is no.
        if (!parent) return false;
        RECT overlap;
        // With an index of -1, i starts at 0 and the i > 0 test skips the loop.
        for (int i = parent->GetItemIndex(node) + 1; i > 0 && i < parent->GetCount(); ++i) {
            CControlUI* later = parent->GetItemAt(i);
            if (later && later->IsVisible() && IntersectRectUI(overlap, area, later->GetPos())) return false;
        }
        for (CControlUI* bar : {static_cast<CControlUI*>(parent->GetVerticalScrollBar()),
                                static_cast<CControlUI*>(parent->GetHorizontalScrollBar())})
            if (bar && bar->IsVisible() && IntersectRectUI(overlap, area, bar->GetPos())) return false;
    }
    return true;
}

}  // namespace

std::vector<std::pair<CControlUI*, RECT>> CPaintManagerUI::TakeAloneControls(const RECT& client) {
    std::vector<std::pair<CControlUI*, RECT>> alone;
    // The whole list is taken: each control is either returned to be painted alone or has its
    // shown area merged into m_rcDirty.
    for (CControlUI* control : std::exchange(m_aloneDirty, {})) {
        RECT shown;
        // Skipped: controls now under another manager, those for which ShownRectUI fails, and
        // those wholly outside the client area.
        if (control->GetManager() != this || !ShownRectUI(control, shown, m_pRoot) ||
            !IntersectRectUI(shown, shown, client))
            continue;
        // Whether anything lies over it is looked at once, until something
        // else is invalidated.
        if (m_paintedLast.count(control) ||
            (PaintedLast(control, m_pRoot, shown) && m_paintedLast.insert(control).second))
            alone.emplace_back(control, shown);
        else
            UnionRectUI(m_rcDirty, m_rcDirty, shown);
    }
    return alone;
}

// One paint is one present: the pixels the display was last given are its
// to read until it says so, and none of them is written again before.
void CPaintManagerUI::PaintInvalid(const RECT& client) {
    // Alone controls are taken first because covered ones enlarge m_rcDirty before it is read
    // below.
    const std::vector<std::pair<CControlUI*, RECT>> alone = TakeAloneControls(client);
    RECT dirty{};
    const bool anyDirty = IntersectRectUI(dirty, m_rcDirty, client);
    // Nothing to draw: no wait for the display and no present.
    if (alone.empty() && !anyDirty) return;
    // Waits until the display has read the last presented pixels before drawing into the same
    // picture.
    if (m_pWindow) m_pWindow->WaitUntilPictureRead();
    DirtyRegion painted;
    cairo_t* cr = cairo_create(m_picture);
    for (const auto& [control, shown] : alone) {
        // The dirty area's paint draws it anyway.
        RECT inside;
        // A control wholly inside the dirty area is skipped: shown 10,10-50,30 within dirty
        // 0,0-100,100 gives an intersection equal to shown.
        if (anyDirty && IntersectRectUI(inside, shown, dirty) && EqualRectUI(inside, shown)) continue;
        cairo_save(cr);
        cairo_rectangle(cr, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
        cairo_clip(cr);
        m_bPaintingAlone = true;
        control->DoPaint(cr, shown);
        m_bPaintingAlone = false;
        cairo_restore(cr);
        painted.Add(shown);
    }
    if (anyDirty) {
        cairo_save(cr);
        cairo_rectangle(cr, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
        cairo_clip(cr);
        // The dirty area is cleared to transparent before the tree paints, so ARGB pixels from the
        // last paint do not blend into the new ones.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        m_pRoot->DoPaint(cr, dirty);
        cairo_restore(cr);
        painted.Add(dirty);
    }
    cairo_destroy(cr);
    // Flushed before the present so that cairo's pending drawing is in the pixels the display
    // reads.
    cairo_surface_flush(m_picture);
    if (m_pWindow) m_pWindow->Present(m_picture, painted.Rects());
}

void CPaintManagerUI::AfterNextPaint(std::function<void()> done) {
    m_afterPaint.push_back(std::move(done));
    // Nothing may be invalid: the paint is asked for all the same.
    Invalidate();
}

// ---- the tree -------------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
    // Focus is dropped and the event pointers cleared before the old tree goes, so none of them
    // points into it.
    SetFocus(nullptr, false);
    m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
    // Attaching the current root again keeps it; otherwise the old root is deleted, with m_pRoot
    // null during the delete.
    if (m_pRoot && m_pRoot != pControl) {
        CControlUI* old = m_pRoot;
        m_pRoot = nullptr;
        delete old;
    }
    m_pRoot = pControl;
    // These flags make the next Paint rebuild the name map, lay out, send WINDOWINIT and set the
    // first focus.
    m_bNameMapDirty = true;
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
    if (!pControl) return false;
    // Without a given parent, the control keeps its own parent.
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl) { OnControlDestroyed(pControl); }

// Clears every place the manager keeps a pointer to the control; AddDelayedCleanup and ReapObjects
// come here too.
void CPaintManagerUI::OnControlDestroyed(CControlUI* c) {
    if (!c) return;
    m_bNameMapDirty = true;
    if (m_pEventKey == c) m_pEventKey = nullptr;
    if (m_pEventHover == c) m_pEventHover = nullptr;
    if (m_pToolTipFor == c) UpdateToolTip(false);
    if (m_pEventClick == c) {
        m_pEventClick = nullptr;
        // A control that held the pointer for a click releases the capture as it goes.
        ReleaseCapture();
    }
    if (m_pFocus == c) m_pFocus = nullptr;
    if (m_pRoot == c) m_pRoot = nullptr;
    m_aloneDirty.erase(std::remove(m_aloneDirty.begin(), m_aloneDirty.end(), c), m_aloneDirty.end());
    m_paintedLast.erase(c);
    KillTimer(c);
    for (auto& g : m_mOptionGroup) g.second.erase(std::remove(g.second.begin(), g.second.end(), c), g.second.end());
    // Queued async notifications stay queued but lose their sender, under the same lock SendNotify
    // queues them with.
    std::lock_guard<std::mutex> guard(m_asyncLock);
    for (auto& n : m_aAsyncNotify)
        if (n.pSender == c) n.pSender = nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot) return nullptr;
    // Of the visible, hit-testable controls under the point, the topmost is asked for first.
    return m_pRoot->FindControl(FromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

void CPaintManagerUI::RebuildNameMap() const {
    // The name map and tree set are caches rebuilt lazily from const lookups, hence the
    // const_cast.
    auto* self = const_cast<CPaintManagerUI*>(this);
    self->m_mNameHash.clear();
    self->m_sInTree.clear();
    self->m_bNameMapDirty = false;
    if (!m_pRoot) return;
    // The first control with a name, in tree order, answers for it.
    m_pRoot->FindControl(
        [](CControlUI* c, LPVOID data) -> CControlUI* {
            auto* pm = static_cast<CPaintManagerUI*>(data);
            pm->m_sInTree.insert(c);
            CDuiString n = c->GetName();
            // emplace does not overwrite an existing entry, which is what lets the first control
            // with a name keep it.
            if (!n.IsEmpty()) pm->m_mNameHash.emplace(n, c);
            return nullptr;
        },
        self, UIFIND_ALL | UIFIND_ME_FIRST);
}

bool CPaintManagerUI::IsInTree(const CControlUI* c) const {
    // Membership comes from the same lazily rebuilt walk as the name map.
    if (m_bNameMapDirty) RebuildNameMap();
    return m_sInTree.count(c) > 0;
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR name) const {
    if (!m_pRoot || !name) return nullptr;
    if (m_bNameMapDirty) RebuildNameMap();
    auto it = m_mNameHash.find(name);
    return it == m_mNameHash.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
    if (!parent) parent = m_pRoot;
    if (!parent) return nullptr;
    return parent->FindControl(FromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, LPCTSTR name) const {
    if (!parent) parent = m_pRoot;
    if (!parent || !name) return nullptr;
    // The LPVOID parameter needs the const_cast; FromName only reads the name.
    return parent->FindControl(FromName, const_cast<wchar_t*>(name), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, LPCTSTR cls, int index) {
    if (!parent) parent = m_pRoot;
    if (!parent) return nullptr;
    // index counts down inside FromClass through the pointer to s.
    ClassSearch s{cls, index};
    return parent->FindControl(FromClass, &s, UIFIND_ALL);
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR name, CControlUI* c) {
    // operator[] creates the group on first use.
    auto& g = m_mOptionGroup[name];
    if (std::find(g.begin(), g.end(), c) != g.end()) return false;
    g.push_back(c);
    return true;
}

CStdPtrArray* CPaintManagerUI::GetOptionGroup(LPCTSTR name) {
    auto it = m_mOptionGroup.find(name);
    return it == m_mOptionGroup.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR name, CControlUI* c) {
    auto it = m_mOptionGroup.find(name);
    if (it == m_mOptionGroup.end()) return;
    auto& g = it->second;
    g.erase(std::remove(g.begin(), g.end(), c), g.end());
    // An emptied group is dropped, so GetOptionGroup then returns null for its name.
    if (g.empty()) m_mOptionGroup.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() { m_mOptionGroup.clear(); }

// ---- focus and capture -----------------------------------------------------

void CPaintManagerUI::SetFocus(CControlUI* pControl, bool) {
    // Asking for the focused control again does nothing; null clears the focus.
    if (pControl == m_pFocus) return;
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        // m_pFocus is cleared before the kill-focus event, so its handlers see no focus; the
        // event's pSender is the control taking the focus, or null.
        m_pFocus = nullptr;
        TEventUI e;
        e.Type = UIEVENT_KILLFOCUS;
        e.pSender = pControl;
        e.dwTimestamp = win::GetTickCount();
        DispatchEvent(old, e);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    // Only a visible, enabled control of this manager takes the focus; any other request leaves
    // none.
    if (pControl && pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
        m_pFocus = pControl;
        TEventUI e;
        e.Type = UIEVENT_SETFOCUS;
        e.pSender = pControl;
        e.dwTimestamp = win::GetTickCount();
        DispatchEvent(pControl, e);
        // The set-focus notification goes out only if no handler of the event moved the focus
        // elsewhere.
        if (m_pFocus == pControl) SendNotify(pControl, DUI_MSGTYPE_SETFOCUS);
    }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl) {
    // Null asks for a first focus at the next paint; a control is focused at once and cancels any
    // such request.
    m_bFocusNeeded = pControl == nullptr;
    if (pControl) SetFocus(pControl);
}

bool CPaintManagerUI::SetNextTabControl(bool bForward) {
    if (!m_pRoot) return false;
    std::vector<CControlUI*> order;
    // Tab order is the order the walk visits enabled, visible tab stops, each control before its
    // children.
    m_pRoot->FindControl(FromTabStop, &order, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
    if (order.empty()) return false;
    auto it = std::find(order.begin(), order.end(), m_pFocus);
    size_t next = 0;
    // With no focused tab stop, forward starts at the first and backward at the last; otherwise
    // the index wraps: with 3 stops and the focus at 0, backward gives (0 + 3 - 1) % 3 = 2.
    if (it == order.end())
        next = bForward ? 0 : order.size() - 1;
    else {
        size_t i = static_cast<size_t>(it - order.begin());
        next = bForward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    SetFocus(order[next]);
    return true;
}

void CPaintManagerUI::SetCapture() {
    m_bMouseCapture = true;
    if (m_pWindow) m_pWindow->SetCaptureMouse(true);
}

void CPaintManagerUI::ReleaseCapture() {
    // Only a capture this manager set is released.
    if (!m_bMouseCapture) return;
    m_bMouseCapture = false;
    if (m_pWindow) m_pWindow->SetCaptureMouse(false);
}

// ---- timers -----------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
    if (!pControl || !m_hWndPaint) return false;
    UINT_PTR winId = 0;
    {
        std::lock_guard<std::mutex> guard(m_timerLock);
        // Setting a (control, id) pair again reuses its window timer id and revives it, so the
        // window timer just restarts with the new interval.
        for (auto& t : m_aTimers)
            if (t.pSender == pControl && t.nLocalID == nTimerID) {
                t.bKilled = false;
                winId = t.uWinTimer;
            }
        if (!winId) {
            // Ids are handed out atomically from the shared counter, so no two managers get the
            // same one.
            winId = g_nextTimerId++;
            m_aTimers.push_back({pControl, nTimerID, winId, false});
        }
    }
    // The window timer is set outside the lock.
    return win::SetTimer(m_hWndPaint, winId, uElapse, nullptr) != 0;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
    UINT_PTR winId = 0;
    {
        std::lock_guard<std::mutex> guard(m_timerLock);
        for (auto it = m_aTimers.begin(); it != m_aTimers.end(); ++it)
            if (it->pSender == pControl && it->nLocalID == nTimerID) {
                winId = it->uWinTimer;
                m_aTimers.erase(it);
                break;
            }
    }
    // The window timer is killed outside the lock; false means the pair had no timer.
    if (winId && m_hWndPaint) win::KillTimer(m_hWndPaint, winId);
    return winId != 0;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) {
    std::vector<UINT_PTR> ids;
    {
        std::lock_guard<std::mutex> guard(m_timerLock);
        for (auto it = m_aTimers.begin(); it != m_aTimers.end();) {
            if (it->pSender == pControl) {
                ids.push_back(it->uWinTimer);
                it = m_aTimers.erase(it);
            } else
                ++it;
        }
    }
    for (UINT_PTR id : ids)
        if (m_hWndPaint) win::KillTimer(m_hWndPaint, id);
}

// Maps a window timer id back to its control and local id; entries marked killed are ignored.
CControlUI* CPaintManagerUI::TimerOwner(WPARAM winTimer, UINT* localId) {
    std::lock_guard<std::mutex> guard(m_timerLock);
    for (auto& t : m_aTimers)
        if (t.uWinTimer == winTimer && !t.bKilled) {
            if (localId) *localId = t.nLocalID;
            return t.pSender;
        }
    return nullptr;
}

void CPaintManagerUI::RemoveAllTimers() {
    // Ids are gathered under the lock and killed after releasing it.
    std::vector<UINT_PTR> ids;
    {
        std::lock_guard<std::mutex> guard(m_timerLock);
        for (auto& t : m_aTimers) ids.push_back(t.uWinTimer);
        m_aTimers.clear();
    }
    for (UINT_PTR id : ids)
        if (m_hWndPaint) win::KillTimer(m_hWndPaint, id);
}

// ---- notifications -----------------------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* p) { return AddOnce(m_aNotifiers, p); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* p) { return RemoveOnce(m_aNotifiers, p); }

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR type, WPARAM wParam, LPARAM lParam, bool bAsync) {
    TNotifyUI msg;
    msg.pSender = pControl;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, bAsync);
}

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
    Msg.ptMouse = m_ptLastMousePos;
    Msg.dwTimestamp = win::GetTickCount();
    if (Msg.pSender && Msg.sVirtualWnd.IsEmpty()) Msg.sVirtualWnd = Msg.pSender->GetVirtualWnd();
    // Synchronous sends go straight to the notifiers; async ones are queued under the lock and a
    // UIMSG_ASYNC_NOTIFY is posted to the window.
    if (!bAsync) {
        DeliverNotify(Msg);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_asyncLock);
        m_aAsyncNotify.push_back(Msg);
    }
    if (m_hWndPaint) win::PostMessageW(m_hWndPaint, UIMSG_ASYNC_NOTIFY, 0, 0);
}

void CPaintManagerUI::DeliverNotify(TNotifyUI& Msg) {
    // m_nEventDepth counts nested dispatches, raised here as in DispatchEvent.
    ++m_nEventDepth;
    // A copy: notifiers may add or remove notifiers while being called.
    std::vector<INotifyUI*> notifiers = m_aNotifiers;
    for (INotifyUI* n : notifiers)
        if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), n) != m_aNotifiers.end()) n->Notify(Msg);
    --m_nEventDepth;
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* p, bool ahead) {
    if (!AddOnce(m_aPreMessageFilters, p)) return false;
    // ahead rotates the filter just appended to the front, so it runs before those added earlier.
    if (ahead) std::rotate(m_aPreMessageFilters.begin(), m_aPreMessageFilters.end() - 1, m_aPreMessageFilters.end());
    return true;
}
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* p) { return RemoveOnce(m_aPreMessageFilters, p); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* p) { return AddOnce(m_aMessageFilters, p); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* p) { return RemoveOnce(m_aMessageFilters, p); }

bool CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl) {
    if (!pControl) return false;
    // The control is detached and cleared from every pointer now but deleted only by
    // FlushDelayedCleanup; a UIMSG_ASYNC_NOTIFY is posted to the window.
    pControl->SetManager(this, nullptr, false);
    OnControlDestroyed(pControl);
    m_aDelayedCleanup.push_back(pControl);
    if (m_hWndPaint) win::PostMessageW(m_hWndPaint, UIMSG_ASYNC_NOTIFY, 0, 0);
    return true;
}

void CPaintManagerUI::FlushDelayedCleanup() {
    // Deleting may queue more controls; each round takes the current list, until a round leaves it
    // empty.
    while (!m_aDelayedCleanup.empty()) {
        std::vector<CControlUI*> list;
        list.swap(m_aDelayedCleanup);
        for (CControlUI* c : list) delete c;
    }
}

// ---- DPI ----------------------------------------------------------------------

void CPaintManagerUI::ResetDPIAssets() {
    RebuildFonts();
    RemoveAllImages();
    NeedUpdate();
}

void CPaintManagerUI::SetDPI(int iDPI) {
    // The DPI is compared as m_dpi holds it after SetScale; if it did not change, nothing is done.
    int old = m_dpi.GetDPI();
    m_dpi.SetScale(iDPI);
    int now = m_dpi.GetDPI();
    if (old == now) return;
    ResetDPIAssets();
    if (m_pWindow) {
        RECT r = m_pWindow->GetWindowRect();
        // The window keeps its top-left and scales by now/old, multiplying first: 800 px wide
        // going from 96 to 144 becomes 800 * 144 / 96 = 1200.
        int w = (r.right - r.left) * now / old, h = (r.bottom - r.top) * now / old;
        // The limits follow the DPI before the window takes its new size.
        ApplySizeLimits();
        m_pWindow->SetWindowRect({r.left, r.top, r.left + w, r.top + h});
    }
    NeedUpdate();
}

void CPaintManagerUI::SetAllDPI(int iDPI) {
    // A DPI of zero or less is stored as 96, the value managers created later take.
    Shared().allDPI = iDPI > 0 ? iDPI : 96;
    for (CPaintManagerUI* pm : Shared().managers) pm->SetDPI(iDPI);
}

int CPaintManagerUI::GetAllDPI() { return Shared().allDPI; }

// Releases storage with plain operator delete, running no destructor.
void CPaintManagerUI::DeletePtr(void* ptr) { operator delete(ptr); }

std::vector<CPaintManagerUI*> CPaintManagerUI::GetPaintManagers() { return Shared().managers; }

CPaintManagerUI* CPaintManagerUI::GetPaintManager(LPCTSTR name) {
    // A null name matches a manager with an empty name; the first match in the list wins.
    for (CPaintManagerUI* pm : Shared().managers)
        if (pm->m_sName == (name ? name : L"")) return pm;
    return nullptr;
}

void CPaintManagerUI::Term() {
    // Frees shared fonts and default attributes and puts the shared colour settings back to their
    // start values; the manager list is left as it is.
    Shared().sharedDefaultAttrs.clear();
    for (auto& f : Shared().sharedFonts) FreeFont(f.second);
    Shared().sharedFonts.clear();
    FreeFont(Shared().sharedDefaultFont);
    Shared().sharedDefaultSet = false;
    Shared().useHSL = false;
    Shared().hue = 180;
    Shared().saturation = 100;
    Shared().lightness = 100;
}

// ---- messages -------------------------------------------------------------------

void CPaintManagerUI::DispatchEvent(CControlUI* pControl, TEventUI& event) {
    if (!pControl) return;
    ++m_nEventDepth;
    pControl->Event(event);
    --m_nEventDepth;
}

bool CPaintManagerUI::TranslateMessage(const win::MSG* msg) {
    if (!msg || !msg->hwnd) return false;
    // A message goes to the first manager whose window it names; the filter's result value is not
    // kept.
    for (CPaintManagerUI* pm : Shared().managers) {
        if (pm->m_hWndPaint != msg->hwnd) continue;
        LRESULT res = 0;
        return pm->PreMessageHandler(msg->message, msg->wParam, msg->lParam, res);
    }
    return false;
}

void CPaintManagerUI::MessageLoop() {
    win::MSG msg;
    while (win::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A message a manager's pre-handler takes is neither translated nor dispatched.
        if (TranslateMessage(&msg)) continue;
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // A copy, so filters may add or remove filters while they are called.
    std::vector<IMessageFilterUI*> filters = m_aPreMessageFilters;
    for (IMessageFilterUI* f : filters) {
        bool handled = false;
        LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = r;
            return true;
        }
    }
    // Tab not taken by a filter moves the focus, backward while Shift is held, and is reported
    // handled even when there is no tab stop.
    if (uMsg == WM_KEYDOWN && wParam == kVkTab) {
        SetNextTabControl(!IsKeyDownUI(kVkShift));
        return true;
    }
    return false;
}

}  // namespace DuiLib
