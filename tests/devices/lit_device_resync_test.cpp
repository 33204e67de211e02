// The mouse pad's and the headset's own change of their lighting (the pad's
// button), read back when the device reports it: on pages built from the
// shipped skins with their lighting page, bound to their emulated devices,
// the page, its lighting page and its profile file take what the device
// holds, nothing is written back by the read, and the next change made on
// the page starts from the device's lighting.
#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <string>

#include "link/device_packet.h"
#include "link/basic_profiledata.h"
#include "pages/light_control_ui.h"
#include "platform/files/utf8.h"
#include "platform/ui/dialog_builder.h"
#include "platform/ui/edit.h"
#include "tests/devices/lit_device_test_support.h"
#include "tests/shell/device_ui_fixture.h"
#include "tests/support/own_steps.h"

namespace {

using namespace devtest;
using devicestest::ChangeLightOnTheDevice;
using devicestest::Commands;
using devicestest::KindName;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;
namespace fs = std::filesystem;

// The modes of the pad's and the headset's list (their codes are index + 1).
constexpr uint8_t kWave = 0;
constexpr uint8_t kStatic = 3;
constexpr uint8_t kStaticCode = 4;
// A code neither list holds.
constexpr uint8_t kUnlistedCode = 0x77;
// The swatch the user clicks afterwards.
constexpr int kSwatch = 2;
// Where a command report's data starts.
constexpr size_t kWriteData = 8;

// The page's window as the main window builds it: the lighting page from its
// template, the panels these tests do not look at stood in for.
class LitPageWindow : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        if (DuiCompareNoCase(pstrClass, CCorvaneMousePadDevice::kClassName) == 0) return new CCorvaneMousePadDevice();
        if (DuiCompareNoCase(pstrClass, CCorvaneHS6533Device::kClassName) == 0) {
            auto* headset = new CCorvaneHS6533Device();
            // No audio chip: the headset's lighting is what is looked at.
            headset->SetAudioLibraryPath(L"/nonexistent/libtavrik-no-chip.so");
            return headset;
        }
        if (DuiCompareNoCase(pstrClass, L"LightSetControlUI") == 0) {
            CDialogBuilder builder;
            return builder.Create(CLightControlUI::kSkinFile, nullptr, nullptr, &pm(), nullptr);
        }
        for (const wchar_t* stand :
             {L"DeviceProfileUI", L"Voice6533SetControlUI", L"MagicSetControlUI", L"VirtualSetControlUI"})
            if (DuiCompareNoCase(pstrClass, stand) == 0) return new CContainerUI();
        return SkinWindow::CreateControl(pstrClass);
    }
};

class LitResync : public DeviceUiTest, public ::testing::WithParamInterface<ProductKind> {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        CControlFactory::GetInstance()->RegistControl(CLightControlUI::kClassName, &CLightControlUI::CreateInstance);
        const bool headset = GetParam() == ProductKind::Headset;
        const int row = headset ? kDeviceKindHeadset : kDeviceKindMousePad;
        const fs::path skin = fs::path(TAVRIK_SOURCE_DIR) / "skin" / "XML";
        const std::string pageFile = headset ? "hs6533device.xml" : "mousepaddevice.xml";
        for (const auto& [folder, file] :
             {std::pair<std::string, std::string>{"DeviceXml", pageFile},
              std::pair<std::string, std::string>{"CustomControlXML", "LightControl.xml"}}) {
            fs::create_directories(dir_.Path() / "XML" / folder);
            fs::copy_file(skin / folder / file, dir_.Path() / "XML" / folder / file,
                          fs::copy_options::overwrite_existing);
        }
        window_ = new LitPageWindow(win::FromUtf8(R"(<Window size="900,700"><VerticalLayout>
            <Include source="XML\DeviceXml\)" + pageFile +
                                                  R"("/></VerticalLayout></Window>)"));
        windows_.push_back(window_);
        window_->Create(nullptr, L"lit page test", UI_WS_POPUP | UI_WS_VISIBLE, 0, 0, 0, 900, 700);
        Pump();
        page_ = window_->Find<CCorvaneLitDevice>(headset ? L"hs6533_device_page" : L"mousepad_device_page");
        ASSERT_NE(page_, nullptr);
        page_->SetDeviceName(DeviceOptionTable[row].kindName.c_str());
        fs::remove_all(win::ToFsPath(page_->GetUserDataFolder().GetData()));
        page_->SetProfileId(L"profile_1");
        page_->SetLightListName(DeviceModelTable[row].lightListName.c_str());
        page_->SetDeviceIndex(DeviceOptionTable[row].lightNameIndex);
        page_->SetLedCount(DeviceModelTable[row].ledCount);
        page_->SetPageXml(DeviceModelTable[row].pageSkin.c_str());
        page_->InitPage();
        light_ = page_->GetLightControl();
        ASSERT_NE(light_, nullptr);

        device_ = &sim_.Plug(GetParam());
        page_->CommandChannel().m_timeouts = tavrik::test::FastTimeouts();
        ASSERT_TRUE(tavrik::test::OpenCommandChannel(page_->CommandChannel(), *device_));
        ASSERT_TRUE(tavrik::test::ConnectThroughWorker(*page_));
        page_->StopLightThread();
        device_->ClearRecord();
    }
    void TearDown() override {
        if (page_) {
            page_->StopLightThread();
            tavrik::test::CloseCommandChannel(page_->CommandChannel());
        }
        DeviceUiTest::TearDown();
    }

    // What the page's lighting page shows.
    struct Shown {
        int mode, brightness, speed;
        std::wstring red, green, blue;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* out) {
            *out << "mode " << s.mode << ", brightness " << s.brightness << ", speed " << s.speed << ", colour "
                 << win::ToUtf8(s.red) << " " << win::ToUtf8(s.green) << " " << win::ToUtf8(s.blue);
        }
    };
    Shown OnThePage() {
        return {light_->GetLightMode(),         light_->GetBrightness(),          light_->GetSpeed(),
                light_->GetRedText().GetData(), light_->GetGreenText().GetData(), light_->GetBlueText().GetData()};
    }
    static Shown ShownOf(const LightSetting& s) {
        return {
            s.mode, s.brightness, s.speed, std::to_wstring(s.red), std::to_wstring(s.green), std::to_wstring(s.blue)};
    }

    // The lighting the profile file holds.
    LightSetting Saved() {
        CBasicProfiledata document;
        document.LoadProfile(page_->GetProfilePath());
        return document.GetLightInfo();
    }

    // What a click on a swatch of the lighting page does (the main window's
    // command): the page's lighting in the swatch's colour, one colour,
    // committed to the page, the profile and the device.
    void ClickSwatch(int n) {
        const DWORD colour = light_->GetColorOption(n);
        LightSetting s = page_->CurrentLightSetting();
        s.red = uint8_t(colour >> 16);
        s.green = uint8_t(colour >> 8);
        s.blue = uint8_t(colour);
        s.colorful = 0;
        page_->CommitLighting(s);
    }
    // The block the device received in the one write since its record was cleared.
    HeadsetLightBlock OnlyWrite() {
        const auto writes = device_->Requests(CMD_WRITE_PARAMS);
        EXPECT_EQ(writes.size(), 1u);
        HeadsetLightBlock block{};
        if (writes.empty() || writes.back().bytes.size() < kWriteData + block.size()) return block;
        std::copy_n(writes.back().bytes.begin() + kWriteData, block.size(), block.begin());
        return block;
    }

    tavrik::devsim::SimFixture sim_;
    tavrik::devsim::Emulator* device_ = nullptr;
    LitPageWindow* window_ = nullptr;
    CCorvaneLitDevice* page_ = nullptr;
    CLightControlUI* light_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, LitResync, ::testing::Values(ProductKind::Headset, ProductKind::MousePad),
                         [](const auto& info) { return KindName(info.param); });

TEST_P(LitResync, TheDevicesOwnChangeBecomesThePagesAndTheNextChangeStartsFromIt) {
    const LightSetting before = page_->CurrentLightSetting();
    // The profile's lighting: the shipped default, wave in several colours at brightness 4.
    ASSERT_EQ(before.mode, kWave);
    ASSERT_EQ(before.brightness, 4);
    ASSERT_EQ(OnThePage(), ShownOf(before));
    const std::array<uint8_t, 3> deviceColour = {12, 34, 56};

    struct Case {
        const char* name;
        uint8_t code;
        bool answers;
        uint8_t mode;  // the page's mode afterwards
    };
    const Case cases[] = {
        {"a listed mode", kStaticCode, true, kStatic},
        {"a mode the page does not list", kUnlistedCode, true, kWave},
        {"a read that is not answered", kStaticCode, false, kWave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the profile's lighting, on the page and on the device.
        page_->SetLightSetting(before);
        page_->SaveProfile();
        page_->ApplyLightProfile();
        page_->RefreshPage(1);
        page_->WriteCurrentProfileBlock();

        ChangeLightOnTheDevice(*device_, c.code, 1, 3, deviceColour);
        device_->ClearRecord();
        if (!c.answers) device_->Inject({FaultKind::NoReply, 100, CMD_READ_PARAMS});
        ASSERT_TRUE(tavrik::test::ResyncThroughWorker(*page_));

        // The read wrote nothing.
        for (uint8_t command : Commands(*device_)) EXPECT_NE(command, CMD_WRITE_PARAMS);
        LightSetting wanted = before;
        if (c.answers) {
            wanted.mode = c.mode;
            wanted.brightness = 1;
            wanted.speed = 2;
            wanted.colorful = 0;
            wanted.red = deviceColour[0];
            wanted.green = deviceColour[1];
            wanted.blue = deviceColour[2];
        }
        EXPECT_EQ(page_->CurrentLightSetting(), wanted);
        EXPECT_EQ(OnThePage(), ShownOf(wanted));
        EXPECT_EQ(light_->IsSevenColor(), wanted.colorful != 0);
        EXPECT_EQ(Saved(), wanted);
        // The preview runs the page's mode.
        EXPECT_EQ(page_->GetLightBlock()[light_block::kMode], wanted.mode);

        // The user's next change on the page keeps the rest of the lighting.
        device_->ClearRecord();
        ClickSwatch(kSwatch);
        const DWORD swatch = light_->GetColorOption(kSwatch);
        const HeadsetLightBlock written = OnlyWrite();
        EXPECT_EQ(written[light_block::kMode], page_->GetModeValues().at(wanted.mode));
        EXPECT_EQ(written[light_block::kBrightness], wanted.brightness);
        EXPECT_EQ(written[light_block::kSpeed], 5 - wanted.speed);
        EXPECT_EQ(written[light_block::kColorful], 0);
        EXPECT_EQ(written[light_block::kRed], uint8_t(swatch >> 16));
        EXPECT_EQ(written[light_block::kGreen], uint8_t(swatch >> 8));
        EXPECT_EQ(written[light_block::kBlue], uint8_t(swatch));
    }
}

// The user is typing in a colour field when the device's change arrives:
// the field keeps what was typed, the others show the device's lighting.
TEST_P(LitResync, AColourFieldBeingTypedInKeepsItsTextAcrossTheRead) {
    CControlUI* green = light_->FindSubControl(L"deng_edit_G");
    ASSERT_NE(green, nullptr);
    window_->pm().SetFocus(green);
    static_cast<CEditUI*>(green->GetInterface(L"Edit"))->SetSelAll();
    for (wchar_t ch : std::wstring(L"41")) {
        BackendEvent e;
        e.type = BackendEventType::Char;
        e.character = static_cast<char32_t>(ch);
        display_->Inject(Surface(window_), e);
    }
    Pump();
    ASSERT_TRUE(green->IsFocused());
    ASSERT_EQ(green->GetText().str(), L"41");

    ChangeLightOnTheDevice(*device_, kStaticCode, 1, 3, {12, 34, 56});
    ASSERT_TRUE(tavrik::test::ResyncThroughWorker(*page_));
    EXPECT_EQ(light_->GetLightMode(), kStatic);
    EXPECT_EQ(light_->GetRedText().str(), L"12");
    EXPECT_EQ(green->GetText().str(), L"41");
    EXPECT_EQ(light_->GetBlueText().str(), L"56");
    EXPECT_EQ(page_->CurrentLightSetting().green, 34);
}

}  // namespace
