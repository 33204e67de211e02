/*
 * Binds each CWindowWnd to an OS window handle, through which messages are sent, posted and
 * dispatched, and to a display-backend window that shows it and reports input. Create makes the
 * handle; __WndProc's WM_NCCREATE stores the object in the handle's user data and builds the
 * backend window. Later messages go to HandleMessage, and WM_NCDESTROY detaches both before
 * OnFinalMessage. Backend events arrive in OnBackendEvent and become Win32-style messages, while
 * m_rcWindow mirrors the backend rectangle and m_lastPicture keeps the last picture for redrawing
 * on show and expose. ShowModal runs its own loop and blocks other windows through counted
 * CInputHold objects.
 */
#include "platform/ui/window.h"

#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/ui/icon_picture.h"
#include "platform/ui/input_state.h"
#include "platform/ui/owner_chain.h"
#include "platform/ui/resource_manager.h"
#include "platform/ui/paint_manager.h"

#include <cstdlib>
#include <map>
#include <string>

using namespace win;

namespace DuiLib {

namespace {

// Each UI thread serves the display backend's descriptor in its message wait.
void EnsureBackendSource() {
    // The flag is per thread, so each UI thread registers the backend descriptor once. It is set
    // before the check on the descriptor, so a negative descriptor is never retried on that
    // thread.
    thread_local bool registered = false;
    if (registered) return;
    registered = true;
    IDisplayBackend& backend = GetDisplayBackend();
    int fd = backend.GetEventFd();
    if (fd >= 0)
        AddMessageSource(
            fd, [] { GetDisplayBackend().ProcessEvents(); }, [] { return GetDisplayBackend().HasBufferedEvents(); });
}

// Each coordinate keeps only its low 16 bits. A negative value such as -5 is packed as 0xFFFB, so
// receivers must sign-extend the words.
LPARAM MakePoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The class cursors by window class name (UI thread only, as classes are).
std::map<std::wstring, std::shared_ptr<const BackendCursorImage>>& ClassCursors() {
    // A function-local static, created on first use and shared by every window whose class has the
    // same name.
    static std::map<std::wstring, std::shared_ptr<const BackendCursorImage>> cursors;
    return cursors;
}

// Each listed id maps to a named backend cursor; any other id, including 0, gives the arrow.
BackendCursor CursorFor(int id) {
    switch (id) {
        case 32513:
            return BackendCursor::IBeam;
        case 32514:
            return BackendCursor::Wait;
        case 32515:
            return BackendCursor::Cross;
        case 32516:
            return BackendCursor::UpArrow;
        case 32640:
            return BackendCursor::Size;
        case 32641:
            return BackendCursor::Icon;
        case 32642:
            return BackendCursor::SizeNWSE;
        case 32643:
            return BackendCursor::SizeNESW;
        case 32644:
            return BackendCursor::SizeWE;
        case 32645:
            return BackendCursor::SizeNS;
        case 32646:
            return BackendCursor::SizeAll;
        case 32648:
            return BackendCursor::No;
        case 32649:
            return BackendCursor::Hand;
        case 32650:
            return BackendCursor::AppStarting;
        case 32651:
            return BackendCursor::Help;
        default:
            return BackendCursor::Arrow;
    }
}

}  // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        // The object goes first: detach it so that no message reaches it.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        // With the user data cleared, __WndProc no longer finds this object, so the WM_NCDESTROY
        // cleanup and OnFinalMessage do not run for it. The backend and picture are therefore
        // released here instead.
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        DestroyWindow(h);
    }
    m_backend.reset();
    if (m_lastPicture) cairo_surface_destroy(m_lastPicture);
}

// Reads the user data without checking which procedure the window has; it yields null once the
// object has been detached.
CWindowWnd* CWindowWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    return reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

CWindowWnd* CWindowWnd::FromLiveHandle(HWND hWnd) {
    if (!hWnd || !IsWindow(hWnd)) return nullptr;
    // Rejects handles whose procedure is not __WndProc, so windows of other kinds never have their
    // user data taken for a CWindowWnd.
    if (GetWindowLongPtrW(hWnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&CWindowWnd::__WndProc)) return nullptr;
    return FromHandle(hWnd);
}

std::vector<HWND> CWindowWnd::ThreadWindows() {
    std::vector<HWND> ours;
    for (HWND h : GetThreadWindows(GetCurrentThreadId())) {
        // Windows being torn down, whose user data is already cleared, are left out even though
        // the thread still owns the handle.
        if (GetWindowLongPtrW(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWindowWnd::__WndProc) && FromHandle(h))
            ours.push_back(h);
    }
    return ours;
}

HWND CWindowWnd::Create(HWND parent, LPCTSTR name, DWORD style, DWORD exStyle, const RECT rc, HMENU menu) {
    return Create(parent, name, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, menu);
}

// The menu is ignored; CW_USEDEFAULT positions become 0, and default or negative sizes become 0.
// m_rcCreate and m_hOwner must be set before CreateWindowHandle, because WM_NCCREATE calls
// CreateBackend, which reads them.
HWND CWindowWnd::Create(HWND parent, LPCTSTR name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy, HMENU) {
    if (x == UI_CW_USEDEFAULT) x = 0;
    if (y == UI_CW_USEDEFAULT) y = 0;
    if (cx == UI_CW_USEDEFAULT || cx < 0) cx = 0;
    if (cy == UI_CW_USEDEFAULT || cy < 0) cy = 0;
    m_rcCreate = {x, y, x + cx, y + cy};
    m_hOwner = parent;
    // Registered before the first window exists, so the thread's message wait already serves
    // backend events when the window appears.
    EnsureBackendSource();
    // The style bits are applied only after creation because Enable and ShowWindow need the
    // backend window built during WM_NCCREATE.
    HWND h = CreateWindowHandle(__WndProc, name, parent, this, style, exStyle);
    if (!h) return nullptr;
    if (style & UI_WS_DISABLED) Enable(false);
    if (style & UI_WS_VISIBLE) ShowWindow(true, true);
    // Returns m_hWnd, which WM_NCCREATE set, rather than h.
    return m_hWnd;
}

HWND CWindowWnd::CreateDuiWindow(HWND parent, LPCTSTR name, DWORD style, DWORD exStyle) {
    return Create(parent, name, style, exStyle, 0, 0, 0, 0, nullptr);
}

void CWindowWnd::CreateBackend(LPCTSTR name, DWORD style, DWORD exStyle) {
    BackendWindowParams p;
    // The backend owner is the owner's backend window only when the owner handle belongs to a
    // CWindowWnd; otherwise the window has no backend owner.
    p.title = name ? name : L"";
    p.rect = {m_rcCreate.left, m_rcCreate.top, m_rcCreate.right, m_rcCreate.bottom};
    CWindowWnd* owner = FromHandle(m_hOwner);
    p.owner = owner ? owner->GetBackendWindow() : nullptr;
    p.toolWindow = (exStyle & UI_WS_EX_TOOLWINDOW) != 0;
    // A popup is a tool window with WS_POPUP that lacks at least one of the UI_WS_CAPTION bits.
    p.popup = p.toolWindow && (style & UI_WS_POPUP) && (style & UI_WS_CAPTION) != UI_WS_CAPTION;
    p.topMost = (exStyle & UI_WS_EX_TOPMOST) != 0;
    p.noActivate = (exStyle & UI_WS_EX_NOACTIVATE) != 0;
    m_rcWindow = m_rcCreate;
    // The DPI is remembered so that OnDisplayChanged can tell whether it changed and scale the
    // size from the old value.
    m_dpi = GetDisplayBackend().GetDpi();
    m_backend = GetDisplayBackend().CreateWindow(p, this);
}

LRESULT CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    // The create parameters carry the CWindowWnd given to CreateWindowHandle. The handle and the
    // user data are stored before CreateBackend so that FromHandle works for every later message,
    // including any the backend causes.
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(cs->lpCreateParams);
        if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
        self->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->CreateBackend(cs->lpszName, cs->style, cs->dwExStyle);
    } else {
        self = FromHandle(hWnd);
    }
    if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // The handler runs first with the object intact, then the handle and backend are detached.
    // OnFinalMessage comes last because it may delete the object, which is why r is saved
    // beforehand and self is not touched after the call.
    if (uMsg == WM_NCDESTROY) {
        LRESULT r = self->HandleMessage(uMsg, wParam, lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        self->m_backend.reset();
        if (self->m_lastPicture) {
            cairo_surface_destroy(self->m_lastPicture);
            self->m_lastPicture = nullptr;
        }
        self->m_hWnd = nullptr;
        self->OnFinalMessage(hWnd);  // may delete the object
        return r;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefaultHandler(uMsg, wParam, lParam);
}

LRESULT CWindowWnd::DefaultHandler(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_SYSCOMMAND) {
        // The low four bits of a system command are masked off. SC_CLOSE turns into a sent
        // WM_CLOSE, and any other command is consumed and returns 0 without reaching
        // DefWindowProcW.
        switch (wParam & 0xFFF0) {
            case SC_CLOSE:
                SendMessage(WM_CLOSE);
                return 0;
            case SC_MINIMIZE:
                ShowCmd(SW_MINIMIZE);
                return 0;
            case SC_MAXIMIZE:
                ShowCmd(SW_MAXIMIZE);
                return 0;
            case SC_RESTORE:
                ShowCmd(SW_RESTORE);
                return 0;
            default:
                return 0;
        }
    }
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (!m_backend) return;
    // Taking focus maps to SW_SHOWNORMAL; otherwise the window is shown without activation.
    ShowCmd(bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::ShowCmd(int cmd) {
    if (!m_backend) return;
    bool wasVisible = IsVisible();
    // These commands leave the window without a normal showing, so they do not get the picture
    // handed over in advance.
    const bool hides = cmd == SW_HIDE || cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
    if (!wasVisible && !hides && m_lastPicture) {
        // The backend holds the picture before the window appears: it is
        // mapped with it, not blank until the next paint.
        SIZE s = GetClientSize();
        m_backend->Present(m_lastPicture, {0, 0, s.cx, s.cy});
    }
    switch (cmd) {
        case SW_HIDE:
            m_backend->Show(BackendShowCommand::Hide);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            m_backend->Show(BackendShowCommand::Minimize);
            break;
        case SW_SHOWMAXIMIZED:
            m_backend->Show(BackendShowCommand::Maximize);
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            m_backend->Show(BackendShowCommand::ShowNoActivate);
            break;
        case SW_RESTORE:
            m_backend->Show(BackendShowCommand::Restore);
            break;
        // Any other command, such as SW_SHOWNORMAL, restores a minimized or maximized window and
        // otherwise shows it.
        default:
            if (IsIconic() || IsZoomed())
                m_backend->Show(BackendShowCommand::Restore);
            else
                m_backend->Show(BackendShowCommand::Show);
            break;
    }
    // Without a handle no messages can go out, so the backend change above is all that happens.
    if (!m_hWnd) return;
    bool visible = IsVisible();
    // WM_SHOWWINDOW is sent only when visibility actually changed. A minimized window still counts
    // as visible here.
    if (visible != wasVisible) SendMessage(WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (visible) {
        // The earlier presentation only ran for hidden windows, so an already visible window gets
        // the picture again here. Then UIMSG_PAINT is queued for a fresh paint.
        if (m_lastPicture && wasVisible) {
            SIZE s = GetClientSize();
            m_backend->Present(m_lastPicture, {0, 0, s.cx, s.cy});
        }
        PostMessage(UIMSG_PAINT);
    }
}

HWND CWindowWnd::FocusedThreadWindow() {
    IBackendWindow* focused = GetDisplayBackend().FocusedWindow();
    if (focused == nullptr) return nullptr;
    for (HWND h : ThreadWindows())
        if (FromHandle(h)->GetBackendWindow() == focused) return h;
    return nullptr;
}

bool CWindowWnd::IsOwnedBy(HWND owner) const {
    // Starts at this window's owner and steps to each owner's m_hOwner. A handle that is not a
    // live CWindowWnd yields no further owner.
    return OwnerChainHas(m_hOwner, owner, [](HWND h) -> HWND {
        const CWindowWnd* w = FromLiveHandle(h);
        return w != nullptr ? w->m_hOwner : nullptr;
    });
}

UINT CWindowWnd::ShowModal() {
    // Without a handle there is nothing to show, and 0 is returned at once.
    if (!m_hWnd) return 0;
    HWND owner = m_hOwner;
    // Where the focus goes back when the window ends: the program's window
    // that had it as the window opened.
    const HWND focusedBefore = FocusedThreadWindow();
    // Modal for the whole program: every other window of the thread but
    // those this one owns takes no input while it is up, and none takes the
    // focus from it (the backend refuses their requests, however late they
    // come). The holds are counted: a file dialog or another modal window
    // that holds a window too keeps it held when this one ends.
    std::vector<CInputHold> holds;
    for (HWND h : ThreadWindows()) {
        CWindowWnd* other = FromHandle(h);
        // Windows this one owns stay usable, so its own popups keep working while it is modal.
        if (h != m_hWnd && !other->IsOwnedBy(m_hWnd)) holds.emplace_back(other);
    }
    // The handle is kept instead of this, because the window can be destroyed, and the object
    // deleted, while the loop runs; every later use checks it again through FromLiveHandle.
    HWND self = m_hWnd;
    const auto endModal = [&holds, self] {
        // endModal runs at the first WM_CLOSE and again after the loop. Clearing an empty vector
        // and lifting modality twice have no further effect.
        holds.clear();
        if (CWindowWnd* w = FromLiveHandle(self); w != nullptr && w->m_backend) w->m_backend->SetModal(false);
    };
    if (m_backend) m_backend->SetModal(true);
    ShowWindow(true, true);
    UINT result = 0;
    bool haveResult = false;
    MSG msg;
    bool quit = false;
    // A WM_CLOSE does not end the loop by itself; it ends when the window is destroyed or the
    // queue returns WM_QUIT or an error.
    while (IsWindow(self)) {
        BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 on error; only WM_QUIT is remembered so that it
        // can be passed on.
        if (r <= 0) {
            quit = r == 0;
            break;
        }
        if (msg.hwnd == self && msg.message == WM_CLOSE) {
            // The result is the wParam of the first posted WM_CLOSE, which Close fills with its
            // code; later closes do not overwrite it.
            if (!haveResult) {
                result = static_cast<UINT>(msg.wParam);
                haveResult = true;
            }
            // The other windows come back before the window goes, as the
            // user expects.
            endModal();
        }
        // The paint managers see each message first; a message they consume is neither translated
        // nor dispatched.
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    endModal();
    // The focus goes back where it was, else to the owner. A window still
    // held by another (a file dialog) hands it on to what holds it.
    CWindowWnd* back = FromLiveHandle(focusedBefore);
    // Falls back to the owner when the earlier window is gone, hidden or minimized.
    if (back == nullptr || !back->IsVisible() || back->IsIconic()) back = FromLiveHandle(owner);
    if (back != nullptr) back->Activate();
    // WM_QUIT was taken out of the queue here, so it is posted again with its exit code.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));  // let the outer loop end too
    return result;
}

void CWindowWnd::Close(UINT nRet) {
    if (!m_hWnd || !IsWindow(m_hWnd)) return;
    // Posted, not sent, so that ShowModal's loop sees the WM_CLOSE and takes nRet as its result.
    PostMessage(WM_CLOSE, nRet, 0);
}

void CWindowWnd::CenterWindow() {
    if (!m_backend) return;
    RECT area;
    CWindowWnd* owner = FromHandle(m_hOwner);
    // Centers over a visible, non-minimized owner, otherwise over the work area. The result is
    // then kept inside the work area in both cases.
    if (owner && owner->IsVisible() && !owner->IsIconic()) {
        area = owner->GetWindowRect();
    } else {
        BackendRect w = GetDisplayBackend().GetWorkArea();
        area = {w.left, w.top, w.right, w.bottom};
    }
    int w = m_rcWindow.right - m_rcWindow.left, h = m_rcWindow.bottom - m_rcWindow.top;
    // For example, an owner at {100,100,900,700} and a 400 by 300 window give x = (100+900-400)/2
    // = 300 and y = (100+700-300)/2 = 250.
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    BackendRect screen = GetDisplayBackend().GetWorkArea();
    if (x + w > screen.right) x = screen.right - w;
    if (y + h > screen.bottom) y = screen.bottom - h;
    // Left and top are clamped last, so a window larger than the work area ends up at its top-left
    // corner.
    if (x < screen.left) x = screen.left;
    if (y < screen.top) y = screen.top;
    SetWindowRect({x, y, x + w, y + h});
}

void CWindowWnd::SetIcon(UINT nRes) {
    if (!m_backend) return;
    cairo_surface_t* icon = LoadIconPictureUI(nRes);
    if (!icon) {
        // Without the picture the window still gets an icon of its own.
        icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
        cairo_t* cr = cairo_create(icon);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    m_backend->SetIcon(icon);
    // Only this function's reference is dropped; the surface lives on only if the backend took
    // one.
    cairo_surface_destroy(icon);
}

// A negative dimension keeps the current one. The top-left stays fixed, and the whole window
// rectangle is resized.
void CWindowWnd::ResizeClient(int cx, int cy) {
    RECT r = m_rcWindow;
    if (cx >= 0) r.right = r.left + cx;
    if (cy >= 0) r.bottom = r.top + cy;
    SetWindowRect(r);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // With no handle nothing is delivered, and 0 is returned.
    return m_hWnd ? SendMessageW(m_hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? PostMessageW(m_hWnd, uMsg, wParam, lParam) : 0;
}

void CWindowWnd::SetWindowRect(const RECT& rc) {
    RECT old = m_rcWindow;
    // The rectangle is clamped to the size limits, and then a negative width or height is
    // collapsed to zero.
    BackendRect limited =
        ClampToSizeLimits({rc.left, rc.top, rc.right, rc.bottom}, {m_szMin.cx, m_szMin.cy}, {m_szMax.cx, m_szMax.cy});
    m_rcWindow = {limited.left, limited.top, limited.right, limited.bottom};
    if (m_rcWindow.right < m_rcWindow.left) m_rcWindow.right = m_rcWindow.left;
    if (m_rcWindow.bottom < m_rcWindow.top) m_rcWindow.bottom = m_rcWindow.top;
    // The backend is moved even without a handle; only the messages need one.
    if (m_backend) m_backend->SetRect({m_rcWindow.left, m_rcWindow.top, m_rcWindow.right, m_rcWindow.bottom});
    if (!m_hWnd) return;
    // WM_MOVE goes out only when the top-left changed. WM_SIZE goes out only when the size differs
    // from the old rectangle's size.
    if (old.left != m_rcWindow.left || old.top != m_rcWindow.top)
        SendMessage(WM_MOVE, 0, MakePoint(m_rcWindow.left, m_rcWindow.top));
    SIZE s = GetClientSize();
    if (old.right - old.left != s.cx || old.bottom - old.top != s.cy)
        SendMessage(WM_SIZE, IsZoomed() ? UI_SIZE_MAXIMIZED : UI_SIZE_RESTORED, MakePoint(s.cx, s.cy));
}

// Anything but Hidden counts as visible, including minimized; without a backend all three queries
// answer false.
bool CWindowWnd::IsVisible() const { return m_backend && m_backend->GetShowState() != BackendShowState::Hidden; }
bool CWindowWnd::IsIconic() const { return m_backend && m_backend->GetShowState() == BackendShowState::Minimized; }
bool CWindowWnd::IsZoomed() const { return m_backend && m_backend->GetShowState() == BackendShowState::Maximized; }

void CWindowWnd::Enable(bool bEnable) {
    // EnabledChangedFrom compares IsEnabled before and after, so the backend and WM_ENABLE hear
    // only of real changes.
    if (m_bEnabled == bEnable) return;
    const bool was = IsEnabled();
    m_bEnabled = bEnable;
    EnabledChangedFrom(was);
}

void CWindowWnd::AddInputHold() {
    const bool was = IsEnabled();
    // Holds are counted, so nested modal windows each add one and release only their own.
    ++m_nInputHolds;
    EnabledChangedFrom(was);
}

void CWindowWnd::ReleaseInputHold() {
    // A release with no holds outstanding is ignored, so the count never wraps below zero.
    if (m_nInputHolds == 0) return;
    const bool was = IsEnabled();
    --m_nInputHolds;
    EnabledChangedFrom(was);
}

void CWindowWnd::EnabledChangedFrom(bool bWasEnabled) {
    const bool enabled = IsEnabled();
    if (enabled == bWasEnabled) return;
    if (m_backend) m_backend->SetEnabled(enabled);
    if (m_hWnd) SendMessage(WM_ENABLE, enabled ? 1 : 0, 0);
}

CInputHold::CInputHold(CWindowWnd* window) {
    // A null window or one without a handle gives an empty hold whose release does nothing.
    if (window == nullptr || window->GetHWND() == nullptr) return;
    window->AddInputHold();
    // The handle is kept rather than the pointer, so a release after the window was destroyed
    // finds no live object and skips it.
    m_hWnd = window->GetHWND();
}

CInputHold& CInputHold::operator=(CInputHold&& other) noexcept {
    if (this != &other) {
        // The current hold is released before the other one is taken over, and the source is
        // emptied so that only one object releases it. Self-assignment changes nothing.
        Release();
        m_hWnd = other.m_hWnd;
        other.m_hWnd = nullptr;
    }
    return *this;
}

void CInputHold::Release() {
    if (m_hWnd == nullptr) return;
    if (CWindowWnd* window = CWindowWnd::FromLiveHandle(m_hWnd)) window->ReleaseInputHold();
    m_hWnd = nullptr;
}

void CWindowWnd::Activate() {
    if (m_backend) m_backend->Activate();
}
void CWindowWnd::SetTopMost(bool b) {
    if (m_backend) m_backend->SetTopMost(b);
}
void CWindowWnd::SetTitle(LPCTSTR t) {
    if (m_backend) m_backend->SetTitle(t ? t : L"");
    if (m_hWnd) SetWindowTextW(m_hWnd, t);
}
void CWindowWnd::SetCaptureMouse(bool b) {
    if (m_backend) m_backend->SetCapture(b);
}
void CWindowWnd::SetCursorShape(int id) {
    if (!m_backend) return;
    // Id 0 prefers the class cursor; without one it falls through to CursorFor(0), the arrow.
    std::shared_ptr<const BackendCursorImage> own = id == 0 ? GetClassCursor() : nullptr;
    if (own)
        m_backend->SetCursorImage(*own);
    else
        m_backend->SetCursor(CursorFor(id));
}

void CWindowWnd::SetClassCursor(std::shared_ptr<const BackendCursorImage> cursor) {
    const LPCTSTR name = GetWindowClassName();
    // A window without a class name cannot have a class cursor.
    if (!name) return;
    // The cursor is stored by class name, so every window of that class uses it, but only this
    // window's shape is refreshed now. A null cursor removes the entry.
    if (cursor)
        ClassCursors()[name] = std::move(cursor);
    else
        ClassCursors().erase(name);
    SetCursorShape(0);
}

std::shared_ptr<const BackendCursorImage> CWindowWnd::GetClassCursor() const {
    const LPCTSTR name = GetWindowClassName();
    if (!name) return nullptr;
    auto it = ClassCursors().find(name);
    return it == ClassCursors().end() ? nullptr : it->second;
}
void CWindowWnd::BeginMove() {
    if (m_backend) m_backend->BeginMove();
}
void CWindowWnd::BeginResize(BackendResizeEdge edge) {
    // Resizing is refused while the window is maximized or minimized.
    if (m_backend && !IsZoomed() && !IsIconic()) m_backend->BeginResize(edge);
}
void CWindowWnd::SetRoundCorner(int cx, int cy) {
    if (m_backend) m_backend->SetRoundCorner(cx, cy);
}

void CWindowWnd::SetSizeLimits(SIZE minimum, SIZE maximum) {
    // Non-positive limits are stored as 0.
    m_szMin = {minimum.cx > 0 ? minimum.cx : 0, minimum.cy > 0 ? minimum.cy : 0};
    m_szMax = {maximum.cx > 0 ? maximum.cx : 0, maximum.cy > 0 ? maximum.cy : 0};
    // The backend brings its window within the limits and reports the new
    // size as a Resized event, which updates m_rcWindow and sends WM_SIZE.
    if (m_backend) m_backend->SetSizeLimits({m_szMin.cx, m_szMin.cy}, {m_szMax.cx, m_szMax.cy});
    RECT r = m_rcWindow;
    BackendRect limited =
        ClampToSizeLimits({r.left, r.top, r.right, r.bottom}, {m_szMin.cx, m_szMin.cy}, {m_szMax.cx, m_szMax.cy});
    // The unclamped rectangle is passed on because SetWindowRect clamps it itself, updating
    // m_rcWindow and sending the messages at once.
    if (limited.right != r.right || limited.bottom != r.bottom) SetWindowRect(r);
}

void CWindowWnd::Present(cairo_surface_t* picture, const RECT& dirty) { Present(picture, std::vector<RECT>{dirty}); }

void CWindowWnd::Present(cairo_surface_t* picture, const std::vector<RECT>& dirty) {
    // A null picture or an empty dirty list is ignored entirely and is not retained.
    if (!picture || dirty.empty()) return;
    // The reference is swapped only for a different surface, so presenting the same picture again
    // does not destroy it.
    if (picture != m_lastPicture) {
        if (m_lastPicture) cairo_surface_destroy(m_lastPicture);
        m_lastPicture = cairo_surface_reference(picture);
    }
    // The picture is retained even while the window is hidden or has no backend, so ShowCmd and
    // Expose can present it later.
    if (!m_backend || !IsVisible()) return;
    std::vector<BackendRect> rects;
    rects.reserve(dirty.size());
    for (const RECT& r : dirty) rects.push_back({r.left, r.top, r.right, r.bottom});
    m_backend->Present(picture, rects);
}

void CWindowWnd::SendMouse(UINT uMsg, const BackendEvent& e) {
    // The modifiers are stored first so that MouseKeyStateUI reports them in wParam.
    SetModifiersUI(e.modifiers);
    SendMessage(uMsg, MouseKeyStateUI(), MakePoint(e.x, e.y));
}

void CWindowWnd::OnBackendEvent(const BackendEvent& e) {
    if (!m_hWnd) return;
    HWND self = m_hWnd;
    bool input = e.type == BackendEventType::MouseMove || e.type == BackendEventType::ButtonDown ||
                 e.type == BackendEventType::ButtonUp || e.type == BackendEventType::Wheel ||
                 e.type == BackendEventType::KeyDown || e.type == BackendEventType::KeyUp ||
                 e.type == BackendEventType::Char;
    // Input is dropped while the window is disabled, which also covers windows held by a modal
    // window.
    if (input && !IsEnabled()) return;
    // A zero event time is replaced by the current tick count.
    DWORD now = e.time ? e.time : GetTickCount();
    switch (e.type) {
        case BackendEventType::MouseMove:
            SendMouse(WM_MOUSEMOVE, e);
            break;
        case BackendEventType::MouseLeave:
            SendMessage(WM_MOUSELEAVE);
            break;
        case BackendEventType::ButtonDown: {
            // A double click needs the same button, a previous press that was not itself a double,
            // no more than 500 ms, and no more than 4 pixels on each axis. For example, presses at
            // (10,10) at 1000 ms and at (12,13) at 1300 ms make a double; a third press at 1500 ms
            // does not.
            bool dbl = e.button == m_lastClickButton && !m_lastWasDouble && now - m_lastClickTime <= 500 &&
                       std::abs(e.x - m_lastClickPt.x) <= 4 && std::abs(e.y - m_lastClickPt.y) <= 4;
            m_lastWasDouble = dbl;
            m_lastClickTime = now;
            m_lastClickPt = {e.x, e.y};
            m_lastClickButton = e.button;
            BackendEvent withButton = e;
            if (e.button == BackendButton::Left) {
                // The pressed button's bit is added to the modifiers, and on release it is
                // removed. Other buttons send nothing but still update the click state.
                withButton.modifiers |= kBackendLeftButton;
                SendMouse(dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, withButton);
            } else if (e.button == BackendButton::Right) {
                withButton.modifiers |= kBackendRightButton;
                SendMouse(dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, withButton);
            } else if (e.button == BackendButton::Middle) {
                withButton.modifiers |= kBackendMiddleButton;
                SendMouse(dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN, withButton);
            }
            break;
        }
        case BackendEventType::ButtonUp: {
            BackendEvent without = e;
            if (e.button == BackendButton::Left) {
                without.modifiers &= ~kBackendLeftButton;
                SendMouse(WM_LBUTTONUP, without);
            } else if (e.button == BackendButton::Right) {
                without.modifiers &= ~kBackendRightButton;
                SendMouse(WM_RBUTTONUP, without);
            } else if (e.button == BackendButton::Middle) {
                without.modifiers &= ~kBackendMiddleButton;
                SendMouse(WM_MBUTTONUP, without);
            }
            break;
        }
        case BackendEventType::Wheel: {
            SetModifiersUI(e.modifiers);
            WPARAM w = MAKEWPARAM(MouseKeyStateUI(), static_cast<WORD>(static_cast<short>(e.wheelDelta)));
            // The delta goes into the high word as a signed short. The point is converted to
            // screen coordinates by adding the window's top-left.
            SendMessage(WM_MOUSEWHEEL, w, MakePoint(m_rcWindow.left + e.x, m_rcWindow.top + e.y));
            break;
        }
        case BackendEventType::KeyDown:
        case BackendEventType::KeyUp: {
            SetModifiersUI(e.modifiers);
            bool down = e.type == BackendEventType::KeyDown;
            // The key state is updated as the event arrives, before the posted message is handled.
            SetKeyDownUI(e.virtualKey, down);
            // The repeat count is 1 and the scan code goes in bits 16 to 23. Bit 30 marks repeats
            // and releases, and bit 31 marks releases. For example, a repeated press with scan
            // code 0x1E gives 0x401E0001.
            LPARAM lp = 1 | (static_cast<LPARAM>(e.scanCode & 0xFF) << 16);
            if (e.repeat || !down) lp |= 1L << 30;
            if (!down) lp |= 1L << 31;
            MSG msg;
            msg.hwnd = self;
            msg.message = down ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = e.virtualKey;
            msg.lParam = lp;
            msg.time = now;
            // Keys go through the queue so that the loop's pre-translation
            // (Tab, Enter and Escape handling) sees them.
            PostMessageW(self, msg.message, msg.wParam, msg.lParam);
            break;
        }
        case BackendEventType::Char:
            // Characters are posted too, so they keep their order behind the posted key messages.
            PostMessageW(self, WM_CHAR, static_cast<WPARAM>(e.character), 1);
            break;
        case BackendEventType::Expose:
            // Exposed areas are redrawn from the retained picture without a repaint.
            if (m_backend && m_lastPicture) m_backend->Present(m_lastPicture, e.rect);
            break;
        case BackendEventType::Moved:
            // Only the position changes; the size is kept, and WM_MOVE is sent only when the
            // position differs.
            if (e.x != m_rcWindow.left || e.y != m_rcWindow.top) {
                int w = m_rcWindow.right - m_rcWindow.left, h = m_rcWindow.bottom - m_rcWindow.top;
                m_rcWindow = {e.x, e.y, e.x + w, e.y + h};
                SendMessage(WM_MOVE, 0, MakePoint(e.x, e.y));
            }
            break;
        case BackendEventType::Resized:
            if (e.width != m_rcWindow.right - m_rcWindow.left || e.height != m_rcWindow.bottom - m_rcWindow.top) {
                m_rcWindow.right = m_rcWindow.left + e.width;
                m_rcWindow.bottom = m_rcWindow.top + e.height;
                SendMessage(WM_SIZE, IsZoomed() ? UI_SIZE_MAXIMIZED : UI_SIZE_RESTORED, MakePoint(e.width, e.height));
            }
            break;
        case BackendEventType::StateChanged: {
            // Each state change reports the current client size; Hidden sends nothing.
            SIZE s = GetClientSize();
            if (e.state == BackendShowState::Minimized)
                SendMessage(WM_SIZE, UI_SIZE_MINIMIZED, MakePoint(s.cx, s.cy));
            else if (e.state == BackendShowState::Maximized)
                SendMessage(WM_SIZE, UI_SIZE_MAXIMIZED, MakePoint(s.cx, s.cy));
            else if (e.state == BackendShowState::Normal)
                SendMessage(WM_SIZE, UI_SIZE_RESTORED, MakePoint(s.cx, s.cy));
            break;
        }
        case BackendEventType::CloseRequest:
            // A close request becomes SC_CLOSE, which DefaultHandler turns into WM_CLOSE unless
            // HandleMessage takes it first.
            SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case BackendEventType::Activated:
            SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case BackendEventType::Deactivated:
            SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
            // The WM_ACTIVATE handler may destroy the window, so the saved handle is checked
            // before WM_KILLFOCUS.
            if (IsWindow(self)) SendMessage(WM_KILLFOCUS, 0, 0);
            break;
        case BackendEventType::DisplayChanged:
            OnDisplayChanged(e);
            break;
    }
}

void CWindowWnd::OnDisplayChanged(const BackendEvent& e) {
    HWND self = m_hWnd;
    IDisplayBackend& display = GetDisplayBackend();
    int width = e.width, height = e.height;
    // A missing size falls back to the screen rectangle, and a missing depth to 32 bits.
    if (width <= 0 || height <= 0) {
        BackendRect screen = display.GetScreenRect();
        width = screen.Width();
        height = screen.Height();
    }
    WPARAM bits = static_cast<WPARAM>(e.bitsPerPixel > 0 ? e.bitsPerPixel : 32);
    SendMessage(WM_DISPLAYCHANGE, bits, MakePoint(width, height));
    // The WM_DISPLAYCHANGE handler may destroy the window.
    if (!IsWindow(self)) return;
    int dpi = display.GetDpi();
    // An unknown or unchanged DPI ends the call here.
    if (dpi <= 0 || dpi == m_dpi) return;
    int old = m_dpi;
    m_dpi = dpi;
    // The suggested place keeps the top-left corner and scales the size.
    RECT suggested = m_rcWindow;
    // Rounds to the nearest value and uses a 64-bit intermediate. For example, a width of 800
    // going from 96 to 144 DPI gives (800*144+48)/96 = 1200.
    auto scale = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * dpi + old / 2) / old); };
    suggested.right = suggested.left + scale(m_rcWindow.right - m_rcWindow.left);
    suggested.bottom = suggested.top + scale(m_rcWindow.bottom - m_rcWindow.top);
    // Both words carry the new DPI. The lParam points at a local rectangle that is valid only
    // during the send.
    SendMessage(WM_DPICHANGED, MAKEWPARAM(static_cast<WORD>(dpi), static_cast<WORD>(dpi)),
                reinterpret_cast<LPARAM>(&suggested));
}

}  // namespace DuiLib
