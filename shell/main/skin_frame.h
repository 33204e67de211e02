#pragma once

// CSkinFrame: the popup under the main window's skin button in which the
// user picks the main window's background: a picture or a colour of the
// skin "skin.xml", a reset to the default picture, or a picture file of the
// user's choice. It tells the skin observer's receivers and records list
// pictures and the reset in "main.ini"; nothing reads that file back.
//
// The popup never takes the focus and closes when the focus moves elsewhere.
// The keys go on to its owner, whose key filters it joins, ahead of the
// owner's own, while it is open: they act in the popup only (Escape presses
// its close button; Return no button of the owner). "My picture…" closes it
// as its file dialog opens. An owner has one popup at a time: a press on the
// anchor while it is open closes it, as a drop list's button does, and its
// click opens none. It deletes itself when its window is destroyed.

#include <string>
#include <vector>

#include "platform/ui/UIlib.h"

class CSkinFrame : public DuiLib::CWindowWnd, public DuiLib::INotifyUI, public DuiLib::IMessageFilterUI {
public:
    // Creates and shows a popup at once, under `anchor` (a control of the
    // owner window) when one is given; null when its window cannot be made.
    // The owner's popup that is open already is brought forward instead.
    static CSkinFrame* Open(DuiLib::HWND owner, DuiLib::CControlUI* anchor);

    void Notify(DuiLib::TNotifyUI& msg) override;
    // The owner's keys, all taken: Escape presses the popup's cancel button
    // and the others go to the popup's focused control. The owner's presses
    // on the anchor, taken too.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    DuiLib::CPaintManagerUI* GetPaintManager() { return &m_pm; }

    // "main.ini" in the per-user settings folder.
    static std::wstring MainIniPath();

    inline static const wchar_t* const kResetImage = L"common/background.png";

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"UISkinFrame"; }
    DuiLib::UINT GetClassStyle() const override { return DuiLib::UI_CS_DBLCLKS; }
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

private:
    CSkinFrame(DuiLib::HWND owner, DuiLib::CControlUI* anchor);
    ~CSkinFrame() override;
    // The popups that exist, closing ones too.
    static std::vector<CSkinFrame*>& Frames();
    DuiLib::LRESULT OnCreate();
    void CloseFrame();
    void PlaceUnderButton();
    void OnSkinClick(DuiLib::CControlUI* sender);
    // The owner's paint manager while it is there, or null.
    DuiLib::CPaintManagerUI* OwnerPaintManager() const;
    // Closes the popup, then runs the custom-picture dialog; not a member
    // of the popup is used after the first step.
    void ChooseCustomPicture();
    void ShowTab(int page);
    void MarkOwnerBackground();
    // Marks the offered picture `image`, or with no image the colour
    // `color`, as the chosen one; false when none of them is.
    bool MarkChoice(const std::wstring& image, DuiLib::DWORD color);
    static void WriteMainIni(int flags, const std::wstring& image);

    DuiLib::CPaintManagerUI m_pm;
    DuiLib::HWND m_hOwner = nullptr;
    DuiLib::CControlUI* m_pAnchor = nullptr;
    // Its close is asked for: no longer the owner's open popup.
    bool m_closing = false;
};
