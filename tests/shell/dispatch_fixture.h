/*
 * Declares the dispatch test fixture. FakePage is a device that logs commits, block writes and tab
 * changes. DispatchRecorder is a main window whose overridden operations append "Name()" or
 * "Name(n)" to one call list instead of running. DispatchTest owns the recorder and the current
 * page, lets a test pick the device type, and sends notifications from skin controls or from free
 * buttons it keeps alive. Scripted message answers, results queued per operation and a settable
 * frame limit steer the handlers' branches, and the test then compares the call list.
 */
#pragma once

// Set-up of the dispatch tests: the main window built from the program's
// skin on a headless display, with every operation that the notification
// handlers reach recorded instead of run, a current device of a chosen kind,
// and scripted answers to the messages the handlers ask.

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "link/device/corvane_usb_device.h"
#include "tests/shell/main_wnd_fixture.h"

namespace dispatchtest {

using namespace DuiLib;

// A device page that records the steps the dispatch runs on it.
class FakePage : public CCorvaneUSBDevice {
public:
    // A keyboard type gets 104 keys and any other type 8.
    FakePage(int type, std::vector<std::string>* log) : log_(log) {
        SetDeviceType(type, 0);
        SetKeyCount(type == kTypeKeyboard ? 104 : 8);
    }
    // Logs "Commit" into the window's call list, so its order against the window's calls can be
    // checked.
    void SaveProfile() override { log_->push_back("Commit"); }
    DeviceTask ProfileBlockWrite(int profile, int firstByte, int flag, int width, int height,
                                 std::function<void(int)> written) override;
    void SelectFunctionTab(int code) override;

private:
    // Not owned: it is the recorder's call list, so the page must not log once the window is
    // deleted, which TearDown does before it resets the page.
    std::vector<std::string>* log_;
};

// The name of a page operation as the recorder writes it.
std::string OperationName(PageOperation operation);

// Each operation overridden here records its call instead of running it, so the notification
// handlers can be driven and their choices compared as strings.
class DispatchRecorder : public CMainWnd {
public:
    // One ordered log, shared with FakePage; entries look like "OnAddProfile()" or
    // "SelectScreenPage(2)".
    std::vector<std::string> calls;
    // Not owned; DispatchTest::UseDevice sets it to its page or to null.
    CCorvaneUSBDevice* currentDevice = nullptr;
    // Answers of ShowMainMessage in order (then 0), and results of page
    // operations by operation (else 0).
    std::deque<int> messageAnswers;
    // A vector rather than a map, so several results can be queued for one operation and used in
    // the order they were added.
    std::vector<std::pair<PageOperation, int>> operationResults;
    // Returned by GetFrameLimit for any page; a test can change it before sending a notification.
    int frameLimit = 40;

    void Clear() { calls.clear(); }
    // Counts exact matches, e.g. Count("Commit") after two saves gives 2.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    using CMainWnd::m_nRecording;

    CCorvaneUSBDevice* GetCurrentDevice() override { return currentDevice; }
    int ShowMainMessage(const wchar_t* text, int textIsKey, int buttonMode) override;
    int RunPageOperation(CCorvaneUSBDevice* page, PageOperation operation, int index) override;
    int GetFrameLimit(CCorvaneUSBDevice*) override { return frameLimit; }
    void SelectKeySetKey(CCorvaneUSBDevice* page, int key) override;
    void SelectProfileBarTab(CCorvaneUSBDevice* page, int tab) override;
    void ShowMacroActionMenu(TNotifyUI& msg) override;
    void ApplyKeySelectionLight(CControlUI* panel) override;
    void ApplyMouseKeySelectionLight(CControlUI* panel) override;
    void OnMacroMoveX(bool left) override { Record("OnMacroMoveX", left); }
    void OnMacroMoveY(bool up) override { Record("OnMacroMoveY", up); }
    void ShowSettingsWindow(bool centred) override { Record("ShowSettingsWindow", centred); }

// Each TAVRIK_RECORD0 line overrides a no-argument virtual and records "name()"; each
// TAVRIK_RECORD1 line overrides an int-taking one and records "name(value)". Because of override,
// a name that matches no base virtual does not compile.
#define TAVRIK_RECORD0(name) \
    void name() override { Record(#name); }
#define TAVRIK_RECORD1(name) \
    void name(int value) override { Record(#name, value); }
    TAVRIK_RECORD0(OnWindowInit)
    TAVRIK_RECORD0(ConfirmRestoreDefaults)
    TAVRIK_RECORD0(OnAddProfile)
    TAVRIK_RECORD0(OnDeleteProfile)
    TAVRIK_RECORD0(OnExportProfile)
    TAVRIK_RECORD0(OnImportProfile)
    TAVRIK_RECORD0(OnCopyProfile)
    TAVRIK_RECORD0(OnResetProfile)
    TAVRIK_RECORD0(OnSaveProfileName)
    TAVRIK_RECORD0(ApplyKeyAssignment)
    TAVRIK_RECORD0(ShowDefaultKeyAssignment)
    TAVRIK_RECORD0(CancelKeyAssignment)
    TAVRIK_RECORD0(SaveKeyAssignments)
    TAVRIK_RECORD0(OnStartRecordClick)
    TAVRIK_RECORD0(OnStopRecordClick)
    TAVRIK_RECORD0(OnAddMacro)
    TAVRIK_RECORD0(OnDeleteMacro)
    TAVRIK_RECORD0(OnRenameMacro)
    TAVRIK_RECORD0(SaveMacro)
    TAVRIK_RECORD0(CancelMacroEdit)
    TAVRIK_RECORD0(OnExportMacro)
    TAVRIK_RECORD0(OnImportMacro)
    TAVRIK_RECORD0(MoveMacroActionUp)
    TAVRIK_RECORD0(MoveMacroActionDown)
    TAVRIK_RECORD0(MoveMacroActionToTop)
    TAVRIK_RECORD0(MoveMacroActionToBottom)
    TAVRIK_RECORD0(DeleteMacroAction)
    TAVRIK_RECORD0(DeleteAllMacroActions)
    TAVRIK_RECORD0(OnSaveShootData)
    TAVRIK_RECORD0(OnResetShootData)
    TAVRIK_RECORD0(OnImportShootData)
    TAVRIK_RECORD0(OnExportShootData)
    TAVRIK_RECORD0(OnSameModeClick)
    TAVRIK_RECORD0(OnSaveCustomEq)
    TAVRIK_RECORD0(OnDeleteCustomEq)
    TAVRIK_RECORD0(ToggleProfileMenu)
    TAVRIK_RECORD0(SelectPrevDevice)
    TAVRIK_RECORD0(SelectNextDevice)
    TAVRIK_RECORD0(ClearAudioBackground)
    TAVRIK_RECORD0(ShowMusicWindow)
    TAVRIK_RECORD0(ImportScreenPicture)
    TAVRIK_RECORD0(ImportScreenAnimation)
    TAVRIK_RECORD0(ExportScreenPicture)
    TAVRIK_RECORD0(ExportScreenVideo)
    TAVRIK_RECORD0(PickScreenPenColor)
    TAVRIK_RECORD0(PickScreenBackgroundColor)
    TAVRIK_RECORD0(ShowScreenEditor)
    TAVRIK_RECORD0(CloseScreenEditor)
    TAVRIK_RECORD0(HideScreenEditor)
    TAVRIK_RECORD0(ShowScreenFramesPage)
    TAVRIK_RECORD0(ShowSkinPicker)
    TAVRIK_RECORD0(ClearFloatingWindows)
    TAVRIK_RECORD0(CloseChildWindows)
    TAVRIK_RECORD0(OnLightModeSelected)
    TAVRIK_RECORD0(OnCustomModeSelected)
    TAVRIK_RECORD0(OnKeyFunctionSelected)
    TAVRIK_RECORD0(OnMacroRepeatSelected)
    TAVRIK_RECORD0(OnMacroSelected)
    TAVRIK_RECORD0(OnCustomEqSelected)
    TAVRIK_RECORD0(OnZZCCModeSelected)
    TAVRIK_RECORD0(ApplyAudioLightSetting)
    TAVRIK_RECORD0(ReapplyAudioLightSetting)
    TAVRIK_RECORD0(OnPaletteColorChanged)
    TAVRIK_RECORD0(OnAudioPaletteColor)
    TAVRIK_RECORD0(OnDeviceSelected)
    TAVRIK_RECORD0(OnSevenColorCheck)
    TAVRIK_RECORD0(OnBulletXCheck)
    TAVRIK_RECORD0(OnBulletYCheck)
    TAVRIK_RECORD0(OnMagicVoiceToggle)
    TAVRIK_RECORD0(OnMicInToggle)
    TAVRIK_RECORD0(OnMicMonitorToggle)
    TAVRIK_RECORD0(OnBrightnessChanged)
    TAVRIK_RECORD0(OnSpeedChanged)
    TAVRIK_RECORD0(OnMicInVolume)
    TAVRIK_RECORD0(OnMicMonitorVolume)
    TAVRIK_RECORD0(OnKeyShakeChanged)
    TAVRIK_RECORD0(OnRedEdit)
    TAVRIK_RECORD0(OnGreenEdit)
    TAVRIK_RECORD0(OnBlueEdit)
    TAVRIK_RECORD0(SaveBullet)
    TAVRIK_RECORD0(FitToScreen)
    TAVRIK_RECORD0(ApplySelectedProfile)
    TAVRIK_RECORD1(OnDeviceKeyClick)
    TAVRIK_RECORD1(OnColorOptionClick)
    TAVRIK_RECORD1(OnAudioColorOption)
    TAVRIK_RECORD1(OpenSystemSettings)
    TAVRIK_RECORD1(PickDpiColor)
    TAVRIK_RECORD1(OnBulletStep)
    TAVRIK_RECORD1(OnCustomColorButton)
    TAVRIK_RECORD1(OnMouseSettingOption)
    TAVRIK_RECORD1(OnGunSelected)
    TAVRIK_RECORD1(OnBulletSelected)
    TAVRIK_RECORD1(OnMagicVoiceSelected)
    TAVRIK_RECORD1(OnEqPresetSelected)
    TAVRIK_RECORD1(OnModifierCheck)
    TAVRIK_RECORD1(SelectScreenPage)
    TAVRIK_RECORD1(OnDirectionCheck)
    TAVRIK_RECORD1(OnEqBandChanged)
    TAVRIK_RECORD1(OnAudioEditColor)
    TAVRIK_RECORD1(SetKeyCaptureHook)
#undef TAVRIK_RECORD0
#undef TAVRIK_RECORD1

    void Record(const char* name) { calls.push_back(std::string(name) + "()"); }
    // Booleans from the macro-move and settings overrides arrive here as 1 or 0, e.g.
    // "OnMacroMoveX(1)".
    void Record(const char* name, int value) { calls.push_back(std::string(name) + "(" + std::to_string(value) + ")"); }
};

class DispatchTest : public mainwndtest::MainWndTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The current device: 0 none, else a page of that type.
    void UseDevice(int type);
    // A notification of `type` from a control named `name`: the skin's own
    // control of that name when `fromSkin`, else a free control.
    void Send(const std::wstring& type, const std::wstring& name, bool fromSkin = false);
    // Sends `type` from a control the test already holds, such as one found in the skin or made by
    // AddControl.
    void SendFrom(CControlUI* sender, const std::wstring& type);
    CControlUI* Find(const wchar_t* name) { return wnd_->GetPaintManager()->FindControl(name); }
    // Adds a control to the window's root.
    template <class T>
    T* AddControl(const std::wstring& name) {
        // The skin's root is taken as a container, which then owns the new control, so the test
        // must not delete it.
        auto* control = new T;
        control->SetName(name.c_str());
        static_cast<CContainerUI*>(wnd_->GetPaintManager()->GetRoot())->Add(control);
        return control;
    }

    // Owned: created in SetUp and deleted in TearDown after its window is destroyed.
    DispatchRecorder* wnd_ = nullptr;
    // The current device's page; reset in TearDown only after the window is gone.
    std::unique_ptr<FakePage> page_;
    // Free controls made by Send, kept alive until TearDown.
    std::vector<std::unique_ptr<CControlUI>> senders_;
};

}  // namespace dispatchtest
