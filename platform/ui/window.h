#pragma once

// CWindowWnd: a top-level window. The OS layer gives it a handle, a queue
// and the message routing; the display backend gives it a place on the
// screen. Backend input and window events become the usual window messages
// (WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN, WM_SIZE, ...) sent to the
// window's own procedure, so that subclasses see one stream of messages.

#include "platform/os/message_queue.h"
#include "platform/os/window.h"
#include "platform/ui/display_backend.h"
#include "platform/ui/ui_types.h"

#include <memory>
#include <vector>

namespace DuiLib {

using HMENU = void*;

// Window styles of Create (the usual WS_ values; only those that change
// behaviour here are acted on: WS_VISIBLE, WS_POPUP, WS_CAPTION,
// WS_EX_TOOLWINDOW, WS_EX_TOPMOST, WS_EX_NOACTIVATE).
inline constexpr DWORD UI_WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD UI_WS_POPUP = 0x80000000;
inline constexpr DWORD UI_WS_CHILD = 0x40000000;
inline constexpr DWORD UI_WS_MINIMIZE = 0x20000000;
inline constexpr DWORD UI_WS_VISIBLE = 0x10000000;
inline constexpr DWORD UI_WS_DISABLED = 0x08000000;
inline constexpr DWORD UI_WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD UI_WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD UI_WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD UI_WS_CAPTION = 0x00C00000;
inline constexpr DWORD UI_WS_BORDER = 0x00800000;
inline constexpr DWORD UI_WS_SYSMENU = 0x00080000;
inline constexpr DWORD UI_WS_THICKFRAME = 0x00040000;
inline constexpr DWORD UI_WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD UI_WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD UI_WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD UI_WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD UI_WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD UI_WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD UI_WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD UI_WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD UI_WS_EX_NOACTIVATE = 0x08000000;
inline constexpr UINT UI_CS_DBLCLKS = 0x0008;
inline constexpr int UI_CW_USEDEFAULT = static_cast<int>(0x80000000);
inline constexpr UINT IDOK = 1;
inline constexpr UINT IDCANCEL = 2;
inline constexpr UINT IDYES = 6;
inline constexpr UINT IDNO = 7;

// Messages the UI layer uses between its own parts (not for the program).
inline constexpr UINT UIMSG_ASYNC_NOTIFY = 0x7FE0;
inline constexpr UINT UIMSG_PAINT = 0x7FE1;
inline constexpr UINT UIMSG_MENU_CLOSE = 0x7FE2;

// WM_SIZE kinds.
inline constexpr WPARAM UI_SIZE_RESTORED = 0;
inline constexpr WPARAM UI_SIZE_MINIMIZED = 1;
inline constexpr WPARAM UI_SIZE_MAXIMIZED = 2;

class CWindowWnd : public IBackendWindowSink {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWindowWnd* FromHandle(HWND hWnd);
    // The window of this class that `hWnd` is while it exists, on the
    // calling thread; null for a handle that is gone or not of this class.
    static CWindowWnd* FromLiveHandle(HWND hWnd);
    // The windows of the calling thread that are windows of this class, in
    // creation order (a thread may hold other windows, whose handles are
    // not for FromHandle).
    static std::vector<HWND> ThreadWindows();

    bool RegisterWindowClass() { return true; }
    bool RegisterSuperclass() { return true; }

    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
                HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = UI_CW_USEDEFAULT,
                int y = UI_CW_USEDEFAULT, int cx = UI_CW_USEDEFAULT, int cy = UI_CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle = 0, DWORD dwExStyle = 0);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window modally: holds every other window of the thread but
    // those it owns (AddInputHold) and keeps the keyboard focus from them
    // (IBackendWindow::SetModal), runs a message loop (timers and messages
    // sent from other threads are served) until the window is destroyed,
    // gives the focus back to the window the user worked in when the window
    // opened (FocusedThreadWindow; else to the owner), and returns the first
    // close code taken from the queue (see Close).
    UINT ShowModal();
    // The window of this class on the calling thread that the user works in,
    // as the events served so far tell: the last one activated, or the one
    // the user last clicked or typed in where that came later; null once the
    // focus went to another program. Not the display's focus: a click moves
    // the focus to its window, but a window manager may give it late, or
    // leave it on another where it served an earlier request of the
    // program's just after the click.
    static HWND FocusedThreadWindow();
    // Whether `owner` owns this window, directly or through other windows.
    bool IsOwnedBy(HWND owner) const;
    // Posts WM_CLOSE with the code as wParam.
    void Close(UINT nRet = IDOK);
    void CenterWindow();
    void SetIcon(UINT nRes);
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Geometry and state (screen coordinates; the client area is the whole
    // window, as skinned windows draw their own frame).
    RECT GetWindowRect() const { return m_rcWindow; }
    SIZE GetClientSize() const { return {m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top}; }
    void SetWindowRect(const RECT& rc);
    bool IsVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    // Whether the window takes input: it is enabled and nothing holds it.
    bool IsEnabled() const { return m_bEnabled && m_nInputHolds == 0; }
    void Enable(bool bEnable);
    // A modal holder (a modal window, another program's file dialog) holds
    // the windows it blocks: a held window takes no input. The holds are
    // counted, so that one holder's end (a modal window opened and closed
    // meanwhile) leaves the window held by the others; it takes input again
    // once the last has ended. CInputHold keeps one for a scope.
    void AddInputHold();
    void ReleaseInputHold();
    int GetInputHolds() const { return m_nInputHolds; }
    void ShowCmd(int nCmdShow);
    void Activate();
    void SetTopMost(bool bTopMost);
    void SetTitle(LPCTSTR pstrTitle);
    void SetCaptureMouse(bool bCapture);
    // Shows a standard cursor (an IDC_ number); 0 is the window's own: the
    // class cursor when its class has one, else the arrow.
    void SetCursorShape(int nCursor);
    // The cursor of every window of this window's class (GetWindowClassName)
    // where no control asks for another; null gives them the arrow again.
    // This window shows it at once.
    void SetClassCursor(std::shared_ptr<const BackendCursorImage> cursor);
    std::shared_ptr<const BackendCursorImage> GetClassCursor() const;
    void BeginMove();
    // Starts a resize drag of one edge or corner (the skin's size box).
    void BeginResize(BackendResizeEdge edge);
    void SetRoundCorner(int cx, int cy);
    // Smallest and largest window size (0 in a dimension = no limit). The
    // window is brought within them now and kept there by every resize.
    void SetSizeLimits(SIZE minimum, SIZE maximum);
    SIZE GetMinSize() const { return m_szMin; }
    SIZE GetMaxSize() const { return m_szMax; }
    // Shows the dirty parts of the picture that the paint manager drew, all
    // at once.
    void Present(cairo_surface_t* picture, const RECT& dirty);
    void Present(cairo_surface_t* picture, const std::vector<RECT>& dirty);
    // The backend's picture to paint into, or null, and the wait before its
    // pixels are written (see IBackendWindow).
    cairo_surface_t* PaintSurface(int width, int height) {
        return m_backend ? m_backend->PaintSurface(width, height) : nullptr;
    }
    void WaitUntilPictureRead() {
        if (m_backend) m_backend->WaitUntilPictureRead();
    }
    IBackendWindow* GetBackendWindow() const { return m_backend.get(); }
    HWND GetOwner() const { return m_hOwner; }

    void OnBackendEvent(const BackendEvent& event) override;

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual LPCTSTR GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);
    // Default handling of what no one else handled.
    LRESULT DefaultHandler(UINT uMsg, WPARAM wParam, LPARAM lParam);

    static LRESULT __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    bool m_bSubclassed = false;

private:
    void CreateBackend(LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle);
    void SendMouse(UINT uMsg, const BackendEvent& event);
    void OnDisplayChanged(const BackendEvent& event);
    // Tells the backend and the window when whether it takes input changed.
    void EnabledChangedFrom(bool bWasEnabled);

    std::unique_ptr<IBackendWindow> m_backend;
    RECT m_rcWindow{};
    RECT m_rcCreate{};
    HWND m_hOwner = nullptr;
    bool m_bNoActivate = false;  // never takes the focus (UI_WS_EX_NOACTIVATE)
    bool m_bEnabled = true;
    int m_nInputHolds = 0;
    SIZE m_szMin{};
    SIZE m_szMax{};
    int m_dpi = 96;  // the display's DPI as this window last heard it
    cairo_surface_t* m_lastPicture = nullptr;
    DWORD m_lastClickTime = 0;
    POINT m_lastClickPt{};
    BackendButton m_lastClickButton = BackendButton::None;
    bool m_lastWasDouble = false;
};

// One hold (CWindowWnd::AddInputHold) on a window, for as long as it is kept
// or until Release. A window that is gone by then ended its holds itself.
class CInputHold {
public:
    CInputHold() = default;
    explicit CInputHold(CWindowWnd* window);
    ~CInputHold() { Release(); }
    CInputHold(CInputHold&& other) noexcept : m_hWnd(other.m_hWnd) { other.m_hWnd = nullptr; }
    CInputHold& operator=(CInputHold&& other) noexcept;
    CInputHold(const CInputHold&) = delete;
    CInputHold& operator=(const CInputHold&) = delete;

    void Release();
    bool IsHeld() const { return m_hWnd != nullptr; }

private:
    HWND m_hWnd = nullptr;
};

}  // namespace DuiLib
