#pragma once

// The key-assignment page of the main window on real keyboard and mouse
// pages, bound by the real scan to emulated devices on the in-process sim
// bus: the window, the device and its two profiles, and what the tests of
// the key page do on it (pick a key's function, switch the profile, unplug
// and plug the device, make macros and give them to keys) and read from it
// (the page's key list, the device's key map and what a key plays on the
// device, the profile file, the save buttons).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "devices/corvane_mouse_device.h"
#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/key_position_table.h"
#include "link/base/key_list_entry.h"
#include "link/base/key_tables.h"
#include "link/device/device_option_ui.h"
#include "link/device/key_list_edit.h"
#include "pages/device_profile_ui.h"
#include "pages/key_set_control_ui.h"
#include "pages/macro_control_ui.h"
#include "platform/files/folders.h"
#include "platform/ui/combo.h"
#include "platform/ui/list.h"
#include "platform/ui/resource_manager.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/link/profile_test_files.h"
#include "tests/link/sim_channel.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/emulator.h"
#include "tools/devsim/keyboard_model.h"

namespace keyeditortest {

using namespace DuiLib;
using discoverytest::DiscoveryTest;
using discoverytest::DiscoveryWnd;
using tavrik::devsim::Emulator;
using tavrik::devsim::ProductKind;
namespace fs = std::filesystem;

inline constexpr int kKeysTab = 2;
inline constexpr int kMacrosTab = 3;
inline constexpr KeyFunction kKeyS{0x20, 0x00, 0x16};
inline constexpr KeyFunction kKeyC{0x20, 0x00, 0x06};
inline constexpr KeyFunction kKeyD{0x20, 0x00, 0x07};
// The mouse's second button (right by default), given the first row of the
// mouse-button list (left).
inline constexpr int kMouseButton = 1;

inline int PositionOf(KeyFunction function) {
    const auto at = std::find(KeyPositionTable.begin(), KeyPositionTable.end(), function);
    return at == KeyPositionTable.end() ? -1 : int(at - KeyPositionTable.begin());
}

// The main window with its real pages, key and macro commands and device-UI
// state; every question is answered yes, and the reset's audio defaults are
// left alone (the sound server is no part of this).
class KeyEditorWnd : public DiscoveryWnd {
public:
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return CMainWnd::CreateControl(pstrClass); }
    void SetDeviceUiEnabled(bool lockSelector, bool enabled) override {
        CMainWnd::SetDeviceUiEnabled(lockSelector, enabled);
    }
    bool IsDeviceUiEnabled() override { return CMainWnd::IsDeviceUiEnabled(); }
    void OnStopRecordClick() override { CMainWnd::OnStopRecordClick(); }
    int ShowMainMessage(const wchar_t* key, int, int) override {
        asked.push_back(key);
        return 1;
    }
    void RestoreAudioDefaults() override {}
    using CMainWnd::ToggleLightingControl;

    std::vector<std::wstring> asked;
};

// What replaces the profile under the key page, and whether the page stays
// open on the selected key after it.
struct Change {
    const char* name;
    std::function<void(KeyEditorWnd&)> run;
    bool editorOpen;
};

class KeyEditorAcrossProfiles : public DiscoveryTest {
protected:
    void Start(ProductKind kind) {
        PlugAndOpen(kind);
        if (HasFatalFailure()) return;
        // A second profile, as shipped; the first one is the device's.
        ASSERT_TRUE(bar_->NewProfile());
        SwitchTo(0);
        page_->SelectFunctionTab(kKeysTab);
        // The key map of the shipped key list, as the switch wrote it.
        shippedMap_ = KeyMap();
    }

    // The device of `kind` plugged in (a receiver's device in reach), and the
    // program opened on it, in English.
    void PlugAndOpen(ProductKind kind) {
        ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"lan_en.xml"));
        device_ = &sim_.Plug(kind);
        if (device_->Product().receiver) device_->SetLinked(true);
        OpenProgram();
    }
    // The main window, its pages bound to the plugged device and connected,
    // as the program starts.
    void OpenProgram() {
        wnd_ = new KeyEditorWnd;
        // The test connects the page itself.
        page_ = BindWithoutClocks(wnd_);
        if (device_->Product().receiver) {
            // A receiver's entry shows, and its page connects, once its
            // connect timer has seen the link.
            CDeviceOptionUI* entry = DeviceEntry();
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(entry->GetDevice(), nullptr);
            // Before the connect: the arrival's write reads them on its thread.
            entry->GetDevice()->CommandChannel().m_timeouts = timeouts_;
            entry->DeviceTimerProc(TIMER_OPTION_CONNECT);
            ASSERT_TRUE(FinishOwnWorkOf(entry));
            wnd_->GetPaintManager()->KillTimer(entry);
            page_ = wnd_->GetCurrentDevice();
            ASSERT_NE(page_, nullptr);
        } else {
            ASSERT_NE(page_, nullptr);
            page_->CommandChannel().m_timeouts = timeouts_;
            ASSERT_TRUE(tavrik::test::ConnectThroughWorker(*page_));
        }
        FinishArrivalWrite();
        if (HasFatalFailure()) return;
        // What the connect tells the main window.
        mainwndtest::Pump();
        StopLights();
        keys_ = wnd_->KeySetPageOf(page_);
        ASSERT_NE(keys_, nullptr);
        bar_ = page_->GetProfileBar();
        ASSERT_NE(bar_, nullptr);
    }
    // The page's reply waits, set once none of the page's own transactions,
    // which read them on its worker, is under way or waits to be applied.
    void SetTimeouts(const ProtocolTimeouts& timeouts) {
        if (CDeviceOptionUI* entry = page_->GetDeviceOption()) {
            ASSERT_TRUE(FinishOwnWorkOf(entry));
        }
        page_->CommandChannel().m_timeouts = timeouts;
    }
    // The device answers the requests `late` names `late.delayMs` late (as
    // many as its count, of its command or of any), until AnswerAtOnce.
    void AnswerLate(const tavrik::devsim::Fault& late) {
        device_->Inject(late);
        replyDelay_ = std::max(replyDelay_, std::chrono::milliseconds(late.delayMs));
    }
    void AnswerAtOnce() {
        device_->ClearFaults();
        replyDelay_ = {};
    }
    // The bound of a wait for one step of the program with the device (a
    // connect, an arrival's write, the own work of a timer): `marginMs` for
    // the program's part, and the delay of each reply such a step can wait for.
    int DeviceBoundMs(int marginMs = kStepMarginMs) const {
        using std::chrono::milliseconds;
        return int(tavrik::test::DeviceWait(milliseconds(marginMs), kMostStepExchanges, replyDelay_).count());
    }
    // What the entry's timers asked of the device is over and applied.
    bool FinishOwnWorkOf(CDeviceOptionUI* entry) { return mainwndtest::FinishDeviceQueue(entry, DeviceBoundMs()); }
    // The lighting would repaint the page all the time; keys are watched here.
    void StopLights() {
        if (auto* keyboard = dynamic_cast<CCorvaneKeyboardDevice*>(page_)) keyboard->StopLightThreads();
        if (auto* mouse = dynamic_cast<CCorvaneMouseDevice*>(page_)) mouse->StopLightThread();
    }
    // The device's entry in the device list.
    CDeviceOptionUI* DeviceEntry() {
        const ProductKind kind = device_->Product().kind;
        const bool keyboard = kind == ProductKind::KeyboardCable || kind == ProductKind::KeyboardReceiver;
        return Entry(keyboard ? discoverytest::kKeyboardEntry : discoverytest::kMouseEntry);
    }

    void SwitchTo(int index) {
        static_cast<CComboUI*>(bar_->FindSubControl(L"device_profile_combo"))->SelectItem1(index, false, false);
        wnd_->ApplySelectedProfile();
        // The switch writes the device beside the window.
        if (CDeviceOptionUI* entry = page_->GetDeviceOption()) {
            ASSERT_TRUE(FinishOwnWorkOf(entry));
        }
    }

    // The commands given the device, which write it beside the window, ended.
    // A command may first wait out a reply its device still owes a request
    // left unanswered before it: one reply's wait at most.
    void FinishCommands() {
        if (CDeviceOptionUI* entry = page_->GetDeviceOption()) {
            const ProtocolTimeouts& waits = page_->CommandChannel().m_timeouts;
            const int owed = tavrik::test::WaitBoundMs(int(std::max(waits.wiredRead, waits.receiverRead)));
            EXPECT_TRUE(mainwndtest::FinishDeviceQueue(entry, DeviceBoundMs() + owed));
        }
    }
    // Save to device, and its write, which runs beside the window, ended.
    void SaveToDevice() {
        wnd_->SaveKeyAssignments();
        FinishCommands();
    }

    std::vector<KeyListEntry> KeyList() { return page_->KeyEdits()->Page(); }
    std::vector<KeyFunction> KeyMap() {
        // Keyboard and mouse keep their key map alike: 3 bytes per device key.
        auto lock = device_->Lock();
        return tavrik::devsim::ViewKeyMap(device_->Memory());
    }
    // The key's entry of "KeyList" in a profile file.
    Json::Value SavedKey(const fs::path& file, int key) {
        return profile_test::ReadJson(file)["Device"][0]["KeyList"][Json::ArrayIndex(key)];
    }
    fs::path ProfileFile() { return win::ToFsPath(page_->GetProfilePath().str()); }
    bool SavedAsDefault(int key) {
        const Json::Value saved = SavedKey(ProfileFile(), key);
        return saved["Assignment"].isInt() && saved["Assignment"] == saved["DefaultAssignment"];
    }
    // Two keys the user edits: S and D of the keyboard, the mouse's second
    // and third buttons.
    std::pair<int, int> EditedKeys() {
        if (page_->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard) return {PositionOf(kKeyS), PositionOf(kKeyD)};
        return {kMouseButton, kMouseButton + 1};
    }

    bool Enabled(const wchar_t* name) {
        CControlUI* c = page_->FindSubControl(name);
        return c != nullptr && c->IsEnabled();
    }
    // The device is unplugged (unless it is gone already), plugged in again
    // and connected.
    void UnplugAndPlugAgain() {
        PullOut();
        if (HasFatalFailure()) return;
        PlugBackIn();
        if (HasFatalFailure()) return;
        Connect();
    }
    // The device is unplugged (unless it is gone already) and the scan sees
    // it gone.
    void PullOut() {
        device_->Unplug();
        ScanPass();
        ASSERT_FALSE(page_->CommandChannel().IsOpen());
    }
    // The device is plugged in again: the scan attaches it and arms its
    // connect.
    void PlugBackIn() {
        device_->Replug();
        ScanPass();
        CDeviceOptionUI* entry = page_->GetDeviceOption();
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->TimerPeriod(TIMER_OPTION_CONNECT), 0u);
    }
    // What the entry's connect timer does when it fires, and what it tells
    // the main window once the arrival's write is over.
    void Connect() {
        StartConnect();
        if (HasFatalFailure()) return;
        FinishArrivalWrite();
        if (HasFatalFailure()) return;
        StopLights();
    }
    // The connect timer fires, and its reads beside the window are over: the
    // window is free again as the arrival's write starts.
    void StartConnect() {
        CDeviceOptionUI* entry = page_->GetDeviceOption();
        ASSERT_NE(entry, nullptr);
        // Own work a timer started meanwhile (a status poll) would put the
        // connect off.
        ASSERT_TRUE(FinishOwnWorkOf(entry));
        entry->DeviceTimerProc(TIMER_OPTION_CONNECT);
        ASSERT_EQ(entry->TimerPeriod(TIMER_OPTION_CONNECT), 0u) << "the connect was put off";
        const size_t before = device_->Record().size();
        ASSERT_TRUE(FinishOwnWorkOf(entry)) << "the connect's reads did not end; the device had "
                                            << device_->Record().size() - before << " requests of it";
    }
    // The arrival's write of keys, which runs beside the window, is over:
    // the entry ends it (its timer may have been killed with the entry's
    // others, and so may the one that brings back the connect's own work
    // that starts it) and the main window hears of it.
    // `marginMs` is the program's part of the bound.
    void FinishArrivalWrite(int marginMs = kStepMarginMs) { FinishArrivalWriteOf(page_, marginMs); }
    // The same for another page than the test's (a second device's).
    void FinishArrivalWriteOf(CCorvaneUSBDevice* page, int marginMs = kStepMarginMs) {
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(mainwndtest::PumpUntil(
            [page] {
                if (CDeviceOptionUI* entry = page->GetDeviceOption())
                    entry->DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
                page->EndArrivalKeyWrite();
                return !page->ChannelBusyInBackground();
            },
            DeviceBoundMs(marginMs)))
            << "the arrival's write of keys did not end";
        mainwndtest::Pump();
    }
    bool AnyButton() {
        return Enabled(L"key_butt_keysave") || Enabled(L"key_butt_keycancel") || Enabled(L"key_butt_prosave");
    }
    bool EditorOpen() {
        CControlUI* layout = page_->FindSubControl(L"keyset_layout");
        return layout != nullptr && layout->IsVisible();
    }
    int ShownCategory() { return keys_->GetFunctionItemCategory(keys_->GetFunctionIndex()); }

    // The user picks a category in the function list (its item select
    // applies at once, as the list's notification does).
    void ChooseCategory(int category) {
        keys_->SelectFunctionItem(keys_->FindFunctionItem(category));
        wnd_->OnKeyFunctionSelected();
        wnd_->ApplyKeyAssignment();
    }
    // The picker's key of that name.
    int PickerKey(const wchar_t* name) {
        for (int n = 0; n < CKeySetControlUI::kPickerKeyCount; ++n) {
            CControlUI* option = page_->FindSubControl((L"keyboard_key_" + std::to_wstring(n)).c_str());
            if (option != nullptr && option->GetUserData() == name) return n;
        }
        return -1;
    }
    // The user gives `key` "Keyboard key / <name>" on the key page: applied
    // at once, not saved.
    void Pick(int key, const wchar_t* name) {
        wnd_->OnDeviceKeyClick(key);
        ASSERT_EQ(page_->GetSelectedKey(), key);
        ChooseCategory(kCategoryKeyboardKey);
        const int picker = PickerKey(name);
        ASSERT_GE(picker, 0) << name;
        wnd_->SelectKeySetKey(page_, picker);
        wnd_->ApplyKeyAssignment();
        ASSERT_TRUE(Enabled(L"key_butt_keycancel"));
        ASSERT_FALSE(wnd_->IsDeviceUiEnabled());
    }
    // What the page says the key does: the keyboard key's tip, the mouse
    // button's row of the button list.
    std::wstring Shown(int key) {
        if (page_->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard) {
            const auto& buttons = page_->GetKeyButtons();
            return size_t(key) < buttons.size() && buttons[size_t(key)] ? buttons[size_t(key)]->GetUserToolText().str()
                                                                        : L"";
        }
        auto* list = static_cast<CListUI*>(page_->FindSubControl(L"device_setkeyinfo_list")->GetInterface(L"List"));
        auto* row = list && key < list->GetCount()
                        ? static_cast<CContainerUI*>(list->GetItemAt(key)->GetInterface(L"Container"))
                        : nullptr;
        return row && row->GetItemAt(1) ? row->GetItemAt(1)->GetText().str() : L"";
    }

    // After the change: the page shows the key as the profile now current has
    // it, or is closed; nothing waits to be applied or saved; and an apply and
    // a save anyway leave the key, the device's key map and the profile file
    // as the profile has them.
    void ExpectNothingOfTheEditLeft(const Change& change, int key, const fs::path& leftBehind) {
        EXPECT_FALSE(Enabled(L"key_butt_keysave"));
        EXPECT_FALSE(Enabled(L"key_butt_keycancel"));
        EXPECT_FALSE(Enabled(L"key_butt_prosave"));
        EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
        ASSERT_GT(KeyList().size(), size_t(key));
        const KeyListEntry now = KeyList()[size_t(key)];
        EXPECT_EQ(now.current.function, now.defaults.function);
        EXPECT_EQ(EditorOpen(), change.editorOpen);
        if (change.editorOpen) {
            EXPECT_EQ(keys_->GetStoredEntry(), now);
            EXPECT_EQ(ShownCategory(), kCategoryDefault);
        }

        wnd_->ApplyKeyAssignment();
        SaveToDevice();
        EXPECT_EQ(KeyList()[size_t(key)], now);
        EXPECT_EQ(KeyMap(), shippedMap_);
        const Json::Value saved = SavedKey(ProfileFile(), key);
        EXPECT_EQ(saved["Assignment"], saved["DefaultAssignment"]) << ProfileFile();
        const Json::Value before = SavedKey(leftBehind, key);
        EXPECT_EQ(before["Assignment"], before["DefaultAssignment"]) << leftBehind;
    }

    const std::vector<Change> changes_ = {
        {"switch to the other profile", [this](KeyEditorWnd&) { SwitchTo(1); }, true},
        {"restore the defaults",
         [this](KeyEditorWnd& w) {
             w.ConfirmRestoreDefaults();
             FinishCommands();
         },
         true},
        {"reset",
         [this](KeyEditorWnd& w) {
             w.OnResetProfile();
             FinishCommands();
         },
         false},
    };

    Emulator* device_ = nullptr;
    KeyEditorWnd* wnd_ = nullptr;
    CCorvaneUSBDevice* page_ = nullptr;
    CKeySetControlUI* keys_ = nullptr;
    CDeviceProfileUI* bar_ = nullptr;
    std::vector<KeyFunction> shippedMap_;
    // The waits of the page's channel, from its connect.
    ProtocolTimeouts timeouts_ = tavrik::test::FastTimeouts();
    // How late the device answers the requests AnswerLate named.
    std::chrono::milliseconds replyDelay_{0};
    // The program's part of a step's bound.
    static constexpr int kStepMarginMs = 5000;
    // The most transactions one step makes with the device: a cable
    // keyboard's connect, its 25, is the longest.
    static constexpr int kMostStepExchanges = 40;
};

// The key page with macros: made on the Macros tab, given to keys, and
// what a key plays on the device.
class MacroKeys : public KeyEditorAcrossProfiles {
protected:
    using Events = std::vector<std::array<std::uint8_t, 4>>;
    // What the device does on a key: its function and, for a macro, the
    // events of the table's macro that the function names (the number is
    // the device's own).
    struct Plays {
        KeyFunction function;
        Events events;
        bool operator==(const Plays&) const = default;
        friend void PrintTo(const Plays& plays, std::ostream* out) {
            *out << int(plays.function.code) << ' ' << int(plays.function.param1) << ' ' << int(plays.function.param2)
                 << ", " << plays.events.size() << " events";
            for (const auto& event : plays.events)
                for (std::uint8_t byte : event) *out << ' ' << int(byte);
        }
    };

    // `count` macros, each with a step of its own, so that the device's
    // table tells them apart.
    void MakeMacros(int count) {
        const std::function<void(CMainWnd&)> steps[] = {[](CMainWnd& w) { w.InsertLeftDownAction(); },
                                                        [](CMainWnd& w) { w.InsertRightDownAction(); },
                                                        [](CMainWnd& w) { w.InsertMiddleDownAction(); }};
        ASSERT_LE(size_t(count), std::size(steps));
        CMacroControlUI* macros = wnd_->MacroPageOf(page_);
        ASSERT_NE(macros, nullptr);
        wnd_->SelectFunctionTab(kMacrosTab);
        for (int n = 0; n < count; ++n) {
            wnd_->OnAddMacro();
            SelectMacro(n);
            steps[n](*wnd_);
            wnd_->SaveMacro();
        }
        ASSERT_EQ(page_->GetMacroNames().size(), size_t(count));
        wnd_->SelectFunctionTab(kKeysTab);
    }
    void SelectMacro(int n) {
        CMacroControlUI* macros = wnd_->MacroPageOf(page_);
        static_cast<CListUI*>(macros->FindSubControl(L"macro_name_list"))->SelectItem(n);
        wnd_->OnMacroSelected();
        ASSERT_EQ(macros->GetSelectedMacroIndex(), n);
    }
    // On the Keys tab `key` is given macro `macro`, played once (applied).
    void PlayMacro(int key, int macro) {
        wnd_->OnDeviceKeyClick(key);
        ASSERT_EQ(page_->GetSelectedKey(), key);
        ChooseCategory(kCategoryMacro);
        keys_->SelectMacroItem(macro);
        wnd_->ApplyKeyAssignment();
        const KeyFunction chosen = KeyList()[size_t(key)].current.function;
        ASSERT_TRUE(IsMacroFunction(chosen.code) && chosen.param1 == macro) << key;
    }

    Plays DevicePlays(int key) {
        // The key's place in the device's key map: where the key map of the
        // shipped list has its default.
        const auto at = std::find(shippedMap_.begin(), shippedMap_.end(), KeyList()[size_t(key)].defaults.function);
        EXPECT_NE(at, shippedMap_.end()) << key;
        if (at == shippedMap_.end()) return {};
        auto lock = device_->Lock();
        Plays plays{tavrik::devsim::ViewKeyMap(device_->Memory())[size_t(at - shippedMap_.begin())], {}};
        if (IsMacroFunction(plays.function.code)) {
            const auto table = tavrik::devsim::ViewMacros(device_->Memory());
            if (table && plays.function.param1 < table->macros.size())
                plays.events = table->macros[plays.function.param1];
            plays.function.param1 = 0;
        }
        return plays;
    }
};

}  // namespace keyeditortest
