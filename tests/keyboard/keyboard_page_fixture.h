#pragma once
// The keyboard page on a headless display in a window that stands for the
// main window: built from a skin of the test's own or from the shipped one,
// with the lighting page and the profile bar the main window builds.

#include <filesystem>
#include <string>
#include <vector>

#include "keyboard/corvane_keyboard_device.h"
#include "link/device/keyboard_messages.h"
#include "pages/device_profile_ui.h"
#include "pages/light_control_ui.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/shell/device_ui_fixture.h"

namespace kbtest {

using namespace DuiLib;

// The main window as the page sees it: it notes the messages the page sends
// and how many reports the keyboard had received at that moment.
class MainWindow : public devtest::SkinWindow {
public:
    MainWindow(std::wstring skin, const Emulator* device) : SkinWindow(std::move(skin)), device_(device) {}
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        if (uMsg == WM_START_CLOCK_SYNC || uMsg == WM_DEVICE_STATUS)
            messages.push_back({uMsg, wParam, device_ ? device_->Record().size() : 0});
        return SkinWindow::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    // The lighting page's and profile bar's templates, as the program's main window builds them.
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        const wchar_t* file = DuiCompareNoCase(pstrClass, L"LightSetControlUI") == 0 ? CLightControlUI::kSkinFile
                              : DuiCompareNoCase(pstrClass, L"DeviceProfileUI") == 0 ? CDeviceProfileUI::kSkinFile
                                                                                     : nullptr;
        if (!file) return SkinWindow::CreateControl(pstrClass);
        CDialogBuilder builder;
        return builder.Create(file, nullptr, nullptr, &pm(), nullptr);
    }
    struct Message {
        UINT id;
        WPARAM wParam;
        size_t recordSize;
    };
    std::vector<Message> messages;

private:
    const Emulator* device_;
};

class KeyboardPage : public devtest::DeviceUiTest {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        RegisterCorvaneKeyboardDevice();
        CControlFactory::GetInstance()->RegistControl(L"CLightControlUI", &CLightControlUI::CreateInstance);
        CControlFactory::GetInstance()->RegistControl(CDeviceProfileUI::kClassName, &CDeviceProfileUI::CreateInstance);
    }

    CCorvaneKeyboardDevice* Build(const std::string& xml, const Emulator* device = nullptr,
                                  const wchar_t* name = L"page") {
        main_ = new MainWindow(win::FromUtf8(xml), device);
        windows_.push_back(main_);
        main_->Create(nullptr, L"keyboard test", UI_WS_POPUP | UI_WS_VISIBLE, 0, 0, 0, 800, 600);
        devtest::Pump();
        auto* page = main_->Find<CCorvaneKeyboardDevice>(name);
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        SetUpPage(*page);
        page->SetPageXml(L"XML\\DeviceXml\\keyboarddevice.xml");
        page->SetMainWindow(main_->GetHWND());
        return page;
    }

    // The shipped skin, copied into the test's resource folder.
    CCorvaneKeyboardDevice* BuildShipped(const Emulator* device = nullptr) {
        namespace fs = std::filesystem;
        const fs::path target = dir_.Path() / "XML" / "DeviceXml";
        fs::create_directories(target);
        fs::copy_file(fs::path(TAVRIK_SOURCE_DIR) / "skin" / "XML" / "DeviceXml" / "keyboarddevice.xml",
                      target / "keyboarddevice.xml", fs::copy_options::overwrite_existing);
        const fs::path templates = dir_.Path() / "XML" / "CustomControlXML";
        fs::create_directories(templates);
        for (const char* name : {"LightControl.xml", "DeviceProfile.xml"})
            fs::copy_file(fs::path(TAVRIK_SOURCE_DIR) / "skin" / "XML" / "CustomControlXML" / name, templates / name,
                          fs::copy_options::overwrite_existing);
        // The skin's root is the page itself.
        return Build(R"(<Window size="800,600"><VerticalLayout>
            <Include source="XML\DeviceXml\keyboarddevice.xml"/></VerticalLayout></Window>)",
                     device, L"keyboard_device_page");
    }

    CDeviceKeyButtonUI* Key(const wchar_t* name) { return main_->Find<CDeviceKeyButtonUI>(name); }
    CContainerUI* Layout(int i) {
        return main_->Find<CContainerUI>((L"keyboard_device_key_light_" + std::to_wstring(i)).c_str());
    }

    MainWindow* main_ = nullptr;
};

}  // namespace kbtest
