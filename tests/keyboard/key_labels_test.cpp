// The keys of the keyboard picture: labels through a test language file, the
// selection of a key, and custom colours painted and sent to the emulated
// keyboard.
#include <fstream>
#include <string>

#include "keyboard/key_position_table.h"
#include "link/device_packet.h"
#include "pages/key_search.h"
#include "link/base/key_tables.h"
#include "pages/light_control_ui.h"
#include "pages/macro_files.h"
#include "platform/files/utf8.h"
#include "platform/ui/combo.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/shell/device_ui_fixture.h"

namespace {

using namespace devtest;
using namespace kbtest;

// The skin gives buttons only to positions 0, 1, 55, 62 and 108, so every other position has no
// button. Its combo lists five custom groups, and the two options stand for keys 0 and 125.
const char* const kSkin = R"(<Window size="400,200"><VerticalLayout>
  <CorvaneKeyboardDevice name="page">
    <Label name="text_test" visible="false"/>
    <Container name="keyboard_device_key_light_0">
      <DeviceKeyButton name="key_0" userdata="light_0"/>
      <DeviceKeyButton name="key_1" userdata="light_1"/>
      <DeviceKeyButton name="key_55" userdata="light_55"/>
      <DeviceKeyButton name="key_62" userdata="light_62"/>
      <DeviceKeyButton name="key_108" userdata="light_108"/>
    </Container>
    <LightControl name="LightControlItem">
      <Combo name="light_combo_custommodeSelect">
        <ListLabelElement text="1"/><ListLabelElement text="2"/><ListLabelElement text="3"/>
        <ListLabelElement text="4"/><ListLabelElement text="5"/>
      </Combo>
    </LightControl>
    <Option name="keyboard_key_0"/><Option name="keyboard_key_125"/>
  </CorvaneKeyboardDevice></VerticalLayout></Window>)";

// The test language: every key name reads "T:" + its key.
std::wstring Tr(const wchar_t* key) { return std::wstring(L"T:") + key; }

// Each test starts with a test language loaded and the page open, with every key of the list set
// to its position's default function.
class KeyLabels : public DeviceUiTest {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        RegisterCorvaneKeyboardDevice();
        CControlFactory::GetInstance()->RegistControl(L"CLightControlUI", &CLightControlUI::CreateInstance);
        // The file goes into the fixture's directory, and it must be complete before LoadLanguage
        // reads it.
        std::ofstream lang(dir_.Path() / "lang_test.xml");
        lang << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Language>\n";
        for (size_t i = 0; i < kKeyNameTableCount; ++i)
            lang << "<Text id=\"" << win::ToUtf8(KeyNameAt(i)) << "\" value=\"T:" << win::ToUtf8(KeyNameAt(i))
                 << "\"/>\n";
        // "Off" is the label the tests expect where nothing is assigned. " | " joins a key's
        // default name to its label in the tool text.
        lang << "<Text id=\"close_text\" value=\"Off\"/>\n<Text id=\"Key_Set\" value=\" | \"/>\n</Language>\n";
        // Closing flushes the stream; without it LoadLanguage could read a partial file.
        lang.close();
        ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"lang_test.xml"));

        window_ = Open(kSkin, 400, 200);
        page_ = window_->Find<CCorvaneKeyboardDevice>(L"page");
        ASSERT_NE(page_, nullptr);
        SetUpPage(*page_);
        page_->SetPageXml(L"XML\\DeviceXml\\keyboarddevice.xml");
        // The macros are saved before InitPage reads the folder. The cases below name macro index
        // 1 as "second" and index 0 as "first".
        SaveMacroList(page_->GetUserDataFolder(), {{"first", "g1"}, {"second", "g2"}, {"third", "g3"}});
        page_->InitPage();
        // Each entry's current and default function are both the position's own table function, so
        // the mark starts hidden on every key.
        std::vector<KeyListEntry> keys(kKeyPositionCount);
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i].current.function = keys[i].defaults.function = KeyPositionTable[i];
        page_->KeyEdits()->SetPage(keys);
    }
    void TearDown() override {
        // Dropping the text map keeps the "T:" texts from leaking into later tests.
        CResourceManager::GetInstance()->ResetTextMap();
        DeviceUiTest::TearDown();
    }

    // The translated default name of a position.
    static std::wstring DefaultName(size_t position) {
        // Finds the KeyTable row whose function equals the position's table function and names it
        // through kKeyNameBase plus that row. Without a match the name is empty, and the caller
        // asserts against that.
        for (size_t row = 0; row < kKeyTableCount; ++row)
            if (KeyTable[row].function == KeyPositionTable[position]) return Tr(KeyNameAt(kKeyNameBase + row));
        return L"";
    }
    // Works on a copy of the page's list and writes it back. UpdateKeyLabels is what refreshes the
    // buttons' texts.
    void Assign(size_t position, KeyFunction f) {
        std::vector<KeyListEntry> keys = page_->KeyEdits()->Page();
        keys[position].current.function = f;
        page_->KeyEdits()->SetPage(keys);
        page_->UpdateKeyLabels();
    }
    // Indexes the page's buttons by position, so only positions that have a button in the skin may
    // be asked for.
    CDeviceKeyButtonUI* Button(int position) { return page_->GetKeyButtons()[size_t(position)]; }
    std::wstring Text(int position) { return Button(position)->GetUserToolText().str(); }

    SkinWindow* window_ = nullptr;
    CCorvaneKeyboardDevice* page_ = nullptr;
};

// Names a function through the KeyTable row FindKeyTableRow gives it, in the same way DefaultName
// names a position.
std::wstring KeyName(KeyFunction f) { return Tr(KeyNameAt(kKeyNameBase + size_t(FindKeyTableRow(f)))); }

TEST_F(KeyLabels, FunctionsGiveTheirLabelAndTheMarkShowsWhereTheLabelIsNotTheDefault) {
    struct Case {
        const char* name;
        KeyFunction function;
        std::wstring label;
    };
    // For every case the title stays the position's default name. The text is that name, " | " and
    // the case's label, and the mark is hidden only when the label equals the default.
    const std::wstring esc = DefaultName(0);
    ASSERT_FALSE(esc.empty());
    // The "code 0 key" case expects the same label as code 0x20 with the same key. Left Ctrl + A
    // joins the modifier's name and the key's name with "+". The two macro cases pick from the
    // saved list by the second field, so {0x71, 0, 3} names "first".
    const std::vector<Case> cases = {
        {"own default", KeyPositionTable[0], esc},
        {"key A", {0x20, 0, 0x04}, KeyName({0x20, 0, 0x04})},
        {"nothing assigned", {0x20, 0, 0}, L"Off"},
        {"code 0 key", {0x00, 0, 0x04}, KeyName({0x20, 0, 0x04})},
        {"left Ctrl + A", {0x20, 0x01, 0x04}, KeyName({0x20, 0x01, 0}) + L"+" + KeyName({0x20, 0, 0x04})},
        {"macro 1", {0x70, 1, 0}, L"second"},
        {"macro repeat 0", {0x71, 0, 3}, L"first"},
        {"no label rule", {0x72, 0, 0}, L"Off"},
        {"fire", {0x14, 0, 0}, Tr(KeyNameAt(kFireName))},
        {"wheel down", {0x12, 0, 0x80}, Tr(KeyNameAt(kWheelNameBase + 1))},
        {"wheel up", {0x12, 0, 0x01}, Tr(KeyNameAt(kWheelNameBase))},
        {"swing right", {0x11, 0, 0x81}, Tr(KeyNameAt(kSwingNameBase + 1))},
        {"media", MediaKeyTable[2].function, Tr(KeyNameAt(kMediaNameBase + 2))},
        {"system", SystemKeyTable[1].function, Tr(KeyNameAt(kSystemNameBase + 1))},
        {"shortcut", ShortcutKeyTable[3].function, Tr(KeyNameAt(kShortcutNameBase + 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assign(0, c.function);
        EXPECT_EQ(Button(0)->GetUserToolTitle().str(), esc);
        EXPECT_EQ(Text(0), esc + L" | " + c.label);
        // IsKeySetMarkHidden returns an int: 1 for hidden, 0 for shown.
        EXPECT_EQ(Button(0)->IsKeySetMarkHidden(), c.label == esc ? 1 : 0);
    }
}

TEST_F(KeyLabels, FunctionsWithoutALabelKeepThePreviousOne) {
    // None of these three functions yields a label. Each round first assigns key A, so the text
    // that must survive is key A's.
    for (KeyFunction keep : {KeyFunction{0x70, 5, 0}, KeyFunction{0x15, 1, 2}, KeyFunction{0xB0, 1, 0}}) {
        SCOPED_TRACE(int(keep.code));
        Assign(1, {0x20, 0, 0x04});
        const std::wstring before = Text(1);
        Assign(1, keep);
        EXPECT_EQ(Text(1), before);
    }
}

TEST_F(KeyLabels, TheMarkComparesWithoutCase) {
    const std::wstring esc = DefaultName(0);
    // An upper-cased default still hides the mark, so the comparison ignores case.
    page_->UpdateKeyLabel(0, CDuiString(esc.c_str()).MakeUpper());
    EXPECT_EQ(Button(0)->IsKeySetMarkHidden(), 1);
    page_->UpdateKeyLabel(0, L"other");
    EXPECT_EQ(Button(0)->IsKeySetMarkHidden(), 0);
    // A position without a button is skipped.
    page_->UpdateKeyLabel(2, L"x");
    // Position 500 lies past every button. The test passes as long as these calls return without
    // touching any button.
    page_->UpdateKeyLabel(500, L"x");
}

TEST_F(KeyLabels, SelectKeyTakesKeysOfTheListOnly) {
    auto* option = window_->Find<COptionUI>(L"keyboard_key_125");
    // The option is selected only to show that SelectKey clears it.
    option->Selected(true, false);
    page_->SelectKey(42);
    EXPECT_EQ(page_->GetSelectedKey(), 42);
    EXPECT_FALSE(option->IsSelected());
    // -1, 170 and 400 lie outside the list, so the selection stays at 42.
    for (int outside : {-1, 170, 400}) {
        page_->SelectKey(outside);
        EXPECT_EQ(page_->GetSelectedKey(), 42) << outside;
    }
    // A short key list ends the keys that can be selected.
    page_->KeyEdits()->SetPage(std::vector<KeyListEntry>(10));
    // With ten entries, position 20 is past the list's end and is refused.
    page_->SelectKey(20);
    EXPECT_EQ(page_->GetSelectedKey(), 42);
}

TEST_F(KeyLabels, TheSelectedKeyRecordNeedsASelectedKeyOfTheList) {
    KeyListEntry entry;
    entry.current.function = {0x20, 0, 0x05};
    // With no key selected the record is dropped, so entry 0 keeps its default function.
    page_->SetSelectedKeyRecord(entry);  // nothing selected yet
    EXPECT_EQ(page_->KeyEdits()->Page()[0].current.function, KeyPositionTable[0]);
    page_->SelectKey(3);
    page_->SetSelectedKeyRecord(entry);
    EXPECT_EQ(page_->KeyEdits()->Page()[3], entry);
    // The edit is the page's: the document keeps the saved list until the
    // edit is saved.
    EXPECT_EQ(page_->Document().GetKeyList(), page_->KeyEdits()->Saved());
    // KeepPageAsSaved is what moves the page's list into the document.
    page_->KeyEdits()->KeepPageAsSaved();
    const std::vector<KeyListEntry> saved = page_->Document().GetKeyList();
    ASSERT_GT(saved.size(), 3u);
    EXPECT_EQ(saved[3].current.function, entry.current.function);
}

TEST_F(KeyLabels, TheSecondaryListGoesToTheDocumentsSecondEntry) {
    std::vector<KeyListEntry> keys(3);
    keys[1].current.function = {0x20, 0, 0x06};
    // The secondary list round-trips whole through the document.
    page_->SetSecondaryKeyList(keys);
    EXPECT_EQ(page_->GetSecondaryKeyList(), keys);
}

// --- Custom colours against the emulated keyboard ------------------------------------

class CustomKeyPainting : public KeyLabels {
protected:
    void SetUp() override {
        KeyLabels::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this check stops
        // the device work from running on a half-built page.
        if (HasFatalFailure()) return;
        // The short timeouts are set before the channel opens, so every exchange of the test uses
        // them.
        page_->CommandChannel().m_timeouts = FastTimeouts();
        ASSERT_TRUE(tavrik::test::OpenCommandChannel(page_->CommandChannel(), device_));
        // The position maps used by the painting tests come from this read of the keyboard's
        // tables.
        ASSERT_EQ(ReadTablesThroughWorker(*page_), 1);
        LightSetting light{};
        // The tests treat mode 19 as the one where painting reaches the keyboard. The colour 0x11,
        // 0x22, 0x33 is what a painted key must show.
        light.mode = 19;
        light.red = 0x11;
        light.green = 0x22;
        light.blue = 0x33;
        page_->SetLightSetting(light);
        // Each LED i gets red i, green 1, blue 2 and level 0x80. That lets every LED be told apart
        // in the sent bytes and shows whether painting kept the level.
        for (int i = 0; i < 170; ++i) page_->Leds().SetLedColor(i, PackLedColor({uint8_t(i), 1, 2, 0x80}));
        // The record is cleared so that only the test body's requests are counted.
        device_.ClearRecord();
    }
    void TearDown() override {
        tavrik::test::CloseCommandChannel(page_->CommandChannel());
        KeyLabels::TearDown();
    }
    void ChooseGroup(int group) {
        // Choosing a combo item is how a test picks a custom group.
        window_->Find<CComboUI>(L"light_combo_custommodeSelect")->SelectItem1(group, false, false);
    }
    // The bytes the 0x0B reports carried, in order.
    std::vector<uint8_t> WrittenColors() {
        std::vector<uint8_t> out;
        for (const auto& r : device_.Requests(CMD_WRITE_COLORS))
            out.insert(out.end(), r.bytes.begin() + 8, r.bytes.begin() + 8 + r.Count());
        return out;
    }

    // sim_ is declared before device_, so the fixture exists when device_ is initialised from
    // Plug.
    tavrik::devsim::SimFixture sim_;
    Emulator& device_ = sim_.Plug(ProductKind::KeyboardCable);
};

TEST_F(CustomKeyPainting, PaintingStoresTheGroupAndSendsEveryLedToPageZero) {
    const KeyPositionMaps before = page_->GetPositionMaps();
    ChooseGroup(2);
    page_->PaintCustomKey(55);
    // Painting position 55 also colours position 62, while the neighbouring LED 56 keeps its own
    // red.
    for (int p : {55, 62}) {
        const LedColor led = page_->Leds().GetLed(p);
        EXPECT_EQ(led.r, 0x11);
        EXPECT_EQ(led.g, 0x22);
        EXPECT_EQ(led.b, 0x33);
        EXPECT_EQ(led.brightness, 0x80);  // the level stays
    }
    EXPECT_EQ(page_->Leds().GetLed(56).r, 56);

    std::vector<uint8_t> expected(170 * 3, 0);
    for (int i = 0; i < 170; ++i) {
        // Position i's colour lands at LED slot ledIndex[i], except position 108, which is forced
        // to slot 85. For example, a position mapped to LED 12 fills bytes 36 to 38.
        const int j = i == 108 ? 85 : before.ledIndex[size_t(i)];
        // Slots from 170 up are skipped. So is any position other than 0 that maps to slot 0, so
        // that slot holds position 0's colour.
        if (j >= 170 || (i != 0 && j == 0)) continue;
        const LedColor led = page_->Leds().GetLed(i);
        expected[size_t(3 * j)] = led.r;
        expected[size_t(3 * j + 1)] = led.g;
        expected[size_t(3 * j + 2)] = led.b;
    }
    EXPECT_EQ(WrittenColors(), expected);
    // Every write stays within the first 512 bytes of the colour page.
    for (const auto& r : device_.Requests(CMD_WRITE_COLORS)) EXPECT_LT(r.Offset(), 512u);
    const std::vector<uint8_t> commands = Commands(device_);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), CMD_BEGIN);
    EXPECT_EQ(commands.back(), CMD_END);
    // The page's map is as the keyboard gave it.
    EXPECT_EQ(page_->GetPositionMaps().ledIndex, before.ledIndex);
    // The group's colours are in the profile.
    const std::vector<LedColor> stored = page_->Document().GetCustomLightColors(2, 170);
    // The profile keeps 170 colours for group 2.
    ASSERT_EQ(stored.size(), 170u);
    EXPECT_EQ(stored[62].g, 0x22);
}

TEST_F(CustomKeyPainting, WithoutACustomGroupOnlyThePreviewChanges) {
    // No group is chosen here, so painting changes the preview only and sends nothing.
    page_->PaintCustomKey(3);
    EXPECT_EQ(page_->Leds().GetLed(3).r, 0x11);
    EXPECT_TRUE(device_.Record().empty());
}

TEST_F(CustomKeyPainting, OutsideTheCustomModeOrTheLedsNothingHappens) {
    ChooseGroup(1);
    LightSetting light = page_->GetLightSetting();
    light.mode = 3;
    page_->SetLightSetting(light);
    page_->PaintCustomKey(3);
    // Outside mode 19, LED 3 keeps its own red of 3.
    EXPECT_EQ(page_->Leds().GetLed(3).r, 3);
    light.mode = 19;
    page_->SetLightSetting(light);
    // LED numbers 170 and -1 lie outside the 170 LEDs and are refused.
    page_->PaintCustomKey(170);
    page_->PaintCustomKey(-1);
    EXPECT_TRUE(device_.Record().empty());
}

TEST_F(CustomKeyPainting, SendingLeavesOutAnLedThatDoesNotFitTheColourArea) {
    // The keyboard's LED table gives device key 0 the LED 170.
    {
        // The emulator's memory is changed under its lock. The scope ends before the worker reads
        // the tables again.
        auto lock = device_.Lock();
        device_.Memory().ledMap[0] = 170;
    }
    ASSERT_EQ(ReadTablesThroughWorker(*page_), 1);
    page_->ApplyLightProfile();
    LightSetting light = page_->GetLightSetting();
    light.mode = 19;
    page_->SetLightSetting(light);
    // The profile is applied once more after the switch to mode 19, so the page enters that mode.
    page_->ApplyLightProfile();
    // Entering the mode shows the profile's group; paint every LED again.
    for (int i = 0; i < 170; ++i) page_->Leds().SetLedColor(i, PackLedColor({uint8_t(i), 1, 2, 0x80}));
    device_.ClearRecord();
    const KeyPositionMaps maps = page_->GetPositionMaps();
    int outside = -1;
    for (int i = 0; i < 170; ++i)
        if (maps.ledIndex[size_t(i)] == 170) outside = i;
    ASSERT_GE(outside, 0);
    page_->PostCustomColors();
    // The buffer holds 170 LEDs at three bytes each. The skipped LED leaves no bytes behind, and
    // green and blue stay at 1 and 2 everywhere.
    std::vector<uint8_t> expected(510, 0);
    for (int i = 0; i < 170; ++i) {
        const int j = maps.ledIndex[size_t(i)];
        if (j >= 170) continue;
        expected[size_t(3 * j)] = page_->Leds().GetLed(i).r;
        expected[size_t(3 * j + 1)] = 1;
        expected[size_t(3 * j + 2)] = 2;
    }
    EXPECT_EQ(WrittenColors(), expected);
}

TEST_F(CustomKeyPainting, TheKeyboardKeepsPageZeroAsTheGroupsPage) {
    // The active block names group 3: the write to page 0 lands there too.
    {
        auto lock = device_.Lock();
        // This sets the keyboard's active group to 3, so the write to page 0 is expected to show
        // in page 3 as well.
        device_.Memory().params[25] = 3;
    }
    ChooseGroup(3);
    page_->PaintCustomKey(0);
    auto lock = device_.Lock();
    const auto page0 = tavrik::devsim::ViewColorPage(device_.Memory(), 0);
    const auto page3 = tavrik::devsim::ViewColorPage(device_.Memory(), 3);
    // The first 510 colour bytes of pages 0 and 3 match, while page 2 stays different.
    EXPECT_EQ(std::vector<uint8_t>(page0.begin(), page0.begin() + 510),
              std::vector<uint8_t>(page3.begin(), page3.begin() + 510));
    EXPECT_NE(tavrik::devsim::ViewColorPage(device_.Memory(), 2), page3);
}

}  // namespace
