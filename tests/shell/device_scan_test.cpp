// The scan pass on the in-process sim bus: which paths are matched and
// claimed, identical devices, collections whose usages differ, the order of
// a pass, a failing enumeration and a command channel that cannot be opened.

#include <algorithm>

#include "link/base/product_ids.h"
#include "platform/hid/hid_api.h"
#include "platform/os/handle.h"
#include "tests/shell/discovery_fixture.h"

namespace discoverytest {
namespace {

// Every field comes from the path text alone; usage page and usage stay at their defaults until a
// caller sets them, so IsSupportedInterface is judged on the ids the path carries.
HidDeviceSlot CandidateFrom(const std::wstring& path) {
    HidDeviceSlot c;
    c.vendorId = ParseVidFromPath(path.c_str());
    c.productId = ParsePidFromPath(path.c_str());
    c.collection = ParseCollectionFromPath(path.c_str());
    c.interfaceNumber = ParseInterfaceFromPath(path.c_str());
    c.devicePath = path;
    return c;
}

using DeviceScanTest = DiscoveryTest;

TEST_F(DeviceScanTest, PathsAreMatchedByTheirIdsAndClaimedWithTheirUsages) {
    Open();
    struct Case {
        const char* name;
        std::wstring path;
        bool matched;
        std::uint16_t usagePage, usage;
        // Index of the slot row the claim should take; the case's usage page and usage, not the
        // path, decide which row that is.
        int claimedSlot;  // -1: not claimed
    };
    const std::wstring kb = L"\\\\?\\hid#vid_3151&pid_4010&mi_01&col04#7&1#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::wstring kbUpper = L"\\\\?\\HID#VID_3151&PID_4010&MI_01&COL03#7&1#{4D1E55B2}";
    const std::wstring pad = L"\\\\?\\hid#vid_3151&pid_6010&mi_01&col04#9&1#{4d1e55b2}";
    const std::wstring bluetooth = L"\\\\?\\hid#{00001124-0000-1000-8000-00805f9b34fb}_dev&mi_03#8&1#{4d1e55b2}";
    const std::wstring vendorZero = L"\\\\?\\hid#something&mi_03#8&2#{4d1e55b2}";
    const std::wstring other = L"\\\\?\\hid#vid_046d&pid_c52b&mi_01&col04#1&1#{4d1e55b2}";
    const Case cases[] = {
        {"keyboard control collection", kb, true, 0xFF1C, 0x92, 0},
        {"upper-case keys, consumer collection", kbUpper, true, 0x0C, 0x01, 1},
        {"mouse pad control collection", pad, true, 0xFF1C, 0x92, 8},
        {"same path, usage of no row", kb, true, 0xFF00, 0x01, -1},
        {"Bluetooth-style path", bluetooth, false, 0x0C, 0x01, -1},
        {"vendor 0 with &mi_03 (the headset's row)", vendorZero, false, 0x0C, 0x01, -1},
        {"another maker's device", other, false, 0xFF1C, 0x92, -1},
    };
    // For each case the path is first matched by ids, then given the case's usages and offered to
    // ClaimSlot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the table before each case undoes the previous claim. Without it, the fourth
        // case would fail: the first case already claimed slot 0 with the same keyboard path, so
        // IsSupportedInterface would no longer find a free row for it.
        window_->Slots().assign(std::begin(SupportedDeviceTable), std::end(SupportedDeviceTable));
        HidDeviceSlot candidate = CandidateFrom(c.path);
        EXPECT_EQ(window_->IsSupportedInterface(candidate), c.matched);
        candidate.usagePage = c.usagePage;
        candidate.usage = c.usage;
        int slot = -1;
        // ClaimSlot reports whether a row took the candidate and writes that row's index into
        // slot. Ids alone are not enough: the fourth case matches by ids yet claims nothing,
        // because no row has usage page 0xFF00 with usage 0x01.
        EXPECT_EQ(window_->ClaimSlot(candidate, slot), c.claimedSlot >= 0);
        if (c.claimedSlot >= 0) {
            EXPECT_EQ(slot, c.claimedSlot);
            EXPECT_EQ(window_->Slots()[slot].connected, 1);
            EXPECT_EQ(window_->Slots()[slot].devicePath, c.path);
            // Claimed: no free slot with those ids is left.
            EXPECT_FALSE(window_->IsSupportedInterface(candidate));
        }
    }
}

// Only rows with a nonzero vendor id count toward AllSlotsConnected, so the vendor-0 rows left
// free never make a pass think something is still missing.
TEST_F(DeviceScanTest, TheHeadsetRowNeitherKeepsTheScanGoingNorIsEverClaimed) {
    Open();
    auto& slots = window_->Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        // Vendor-0 rows stay unbound here, yet AllSlotsConnected below is still true.
        if (slots[i].vendorId == 0) continue;
        slots[i].connected = 1;
        slots[i].devicePath = L"bound";
    }
    EXPECT_TRUE(window_->AllSlotsConnected());
    // Freeing one real row, here row 3, is enough to make the set incomplete again.
    slots[3].connected = 0;
    slots[3].devicePath.clear();
    EXPECT_FALSE(window_->AllSlotsConnected());
}

TEST_F(DeviceScanTest, TableLookups) {
    Open();
    // A row lookup returns the row index, or -1 when no row fits all four arguments, as with the
    // mouse product under a third argument of 6.
    EXPECT_EQ(window_->FindSupportedDeviceRow(kSupportedVendorId, kPidKeyboardReceiver, 9, 255), 3);
    EXPECT_EQ(window_->FindSupportedDeviceRow(kSupportedVendorId, kPidMouseCable, 2, 0), 4);
    EXPECT_EQ(window_->FindSupportedDeviceRow(kSupportedVendorId, kPidMouseCable, 6, 0), -1);
    EXPECT_EQ(window_->FindDeviceOptionRow(kSupportedVendorId, kPidKeyboardCable, 1, 0), 1);
    EXPECT_EQ(window_->FindDeviceOptionRow(kSupportedVendorId, kPidMouseReceiver, 6, 0), -1);
    // A zero vendor and product still find a row here, so FindDeviceOptionRow does not require ids
    // for every row.
    EXPECT_EQ(window_->FindDeviceOptionRow(0, 0, 7, 0), 3);
}

TEST_F(DeviceScanTest, OnePassBindsBothCollectionsOfKeyboardAndMouseAndShowsBoth) {
    sim_.Plug(ProductKind::KeyboardCable);
    sim_.Plug(ProductKind::MouseCable);
    Open();
    ScanPass();
    // Sorted because this test fixes only which slots a pass binds, not their order: 0 and 1 for
    // the keyboard, 4 and 5 for the mouse.
    std::vector<std::string> bound = window_->BoundAndLost();
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(bound, (std::vector<std::string>{"bound 0", "bound 1", "bound 4", "bound 5"}));
    EXPECT_EQ(ShownEntries(), (std::vector<int>{kMouseEntry, kKeyboardEntry}));
    EXPECT_NE(CurrentEntry(), -1);
    EXPECT_TRUE(PageOf(kKeyboardEntry)->CommandChannel().IsOpen());
    EXPECT_TRUE(PageOf(kKeyboardEntry)->EventChannel().IsOpen());
    EXPECT_TRUE(PageOf(kMouseEntry)->CommandChannel().IsOpen());
    // A second pass finds everything bound and present.
    window_->calls.clear();
    ScanPass();
    EXPECT_TRUE(window_->BoundAndLost().empty());
}

// While a slot is free a pass tells the bound paths present from its listing
// of the interfaces; with every slot bound it opens them. Either way the
// second keyboard is bound in the pass that finds the first one gone.
TEST_F(DeviceScanTest, ASecondIdenticalKeyboardWaitsUntilTheFirstGoes) {
    // A pointer so that each stage's second keyboard becomes the next stage's first, the one to be
    // unplugged.
    Emulator* first = &sim_.Plug(ProductKind::KeyboardCable);
    Open();
    const struct {
        const char* name;
        std::vector<ProductKind> plugged;  // before the stage's first pass
        bool allBound;
    } stages[] = {
        {"slots free", {}, false},
        {"every slot bound",
         {ProductKind::KeyboardReceiver, ProductKind::MouseCable, ProductKind::MouseReceiver, ProductKind::MousePad},
         true},
    };
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.name);
        for (ProductKind kind : stage.plugged) sim_.Plug(kind);
        Emulator& second = sim_.Plug(ProductKind::KeyboardCable);
        ScanPass();
        // Slot 0 keeps the first keyboard's path; the identical second one finds no free row with
        // its ids and waits.
        EXPECT_EQ(window_->Slots()[0].devicePath, first->InterfacePath(4));
        ASSERT_EQ(window_->AllSlotsConnected(), stage.allBound);
        window_->calls.clear();
        ScanPass();
        EXPECT_TRUE(window_->BoundAndLost().empty());

        first->Unplug();
        window_->calls.clear();
        ScanPass();
        std::vector<std::string> order = window_->BoundAndLost();
        ASSERT_EQ(order.size(), 4u);
        // Only the two lost entries must lead, in slot order; the two bound entries after them may
        // come in either order, so only that tail is sorted.
        std::sort(order.begin() + 2, order.end());
        EXPECT_EQ(order, (std::vector<std::string>{"lost 0", "lost 1", "bound 0", "bound 1"}));
        EXPECT_EQ(window_->Slots()[0].devicePath, second.InterfacePath(4));
        EXPECT_EQ(window_->AllSlotsConnected(), stage.allBound);
        EXPECT_TRUE(Entry(kKeyboardEntry)->IsShown());
        EXPECT_TRUE(PageOf(kKeyboardEntry)->CommandChannel().IsOpen());
        first = &second;
    }
}

TEST_F(DeviceScanTest, AnUnplugIsReportedBeforeAnythingElseOfItsPass) {
    Emulator& keyboard = sim_.Plug(ProductKind::KeyboardCable);
    // Created but not yet on the bus, so that the second pass sees both a removal and an arrival.
    Emulator& mouse = sim_.Create(ProductKind::MouseCable);
    Open();
    ScanPass();
    keyboard.Unplug();
    mouse.Plug(sim_.Bus());
    window_->calls.clear();
    ScanPass();
    const std::vector<std::string> order = window_->BoundAndLost();
    ASSERT_EQ(order.size(), 4u);
    // The keyboard's losses head the record even though the mouse arrives in the same pass.
    EXPECT_EQ(order[0], "lost 0");
    EXPECT_EQ(order[1], "lost 1");
    EXPECT_EQ(ShownEntries(), std::vector<int>{kMouseEntry});
    EXPECT_EQ(CurrentEntry(), kMouseEntry);
    EXPECT_FALSE(PageOf(kKeyboardEntry)->CommandChannel().IsOpen());
}

TEST_F(DeviceScanTest, ACollectionWhoseUsagesMatchNoRowIsOpenedButNotClaimed) {
    // A keyboard whose command collection carries another vendor usage page.
    tavrik::hid::SimDeviceDescription description = tavrik::devsim::MakeDeviceDescription(ProductKind::KeyboardCable);
    bool patched = false;
    for (auto& iface : description.interfaces) {
        auto& d = iface.descriptor;
        for (size_t i = 0; i + 2 < d.size(); ++i) {
            // Each occurrence of this three-byte sequence sets the usage page 0xFF1C, which the
            // control rows expect. Changing its middle byte makes the page 0xFF1D, so no row's
            // usages match. patched proves the sequence was found at least once.
            if (d[i] == 0x06 && d[i + 1] == 0x1C && d[i + 2] == 0xFF) {
                d[i + 1] = 0x1D;
                patched = true;
            }
        }
    }
    ASSERT_TRUE(patched);
    sim_.Bus().Plug(description, [](int, win::HIDP_REPORT_TYPE, const std::uint8_t*, std::size_t) {});
    Open();
    ScanPass();
    // A second pass shows that the unclaimed collection is not bound later either.
    ScanPass();
    // Only the consumer collection is bound; the page stays closed and hidden.
    EXPECT_EQ(window_->BoundAndLost(), std::vector<std::string>{"bound 1"});
    // Slot 0 stays free, so the keyboard's entry is never shown.
    EXPECT_EQ(window_->Slots()[0].connected, 0);
    EXPECT_FALSE(PageOf(kKeyboardEntry)->CommandChannel().IsOpen());
    EXPECT_FALSE(Entry(kKeyboardEntry)->IsShown());
}

TEST_F(DeviceScanTest, AFailingEnumerationIsRetriedAtTheNextPass) {
    sim_.Plug(ProductKind::MouseCable);
    Open();
    sim_.Bus().SetListFailure(true);
    // Neither failed listing binds or loses anything; the next pass lists again without waiting
    // for a change.
    ScanPass();
    ScanPass();
    EXPECT_TRUE(window_->BoundAndLost().empty());
    sim_.Bus().SetListFailure(false);
    ScanPass();
    EXPECT_EQ(ShownEntries(), std::vector<int>{kMouseEntry});
}

TEST_F(DeviceScanTest, ACommandChannelThatCannotBeOpenedFreesTheSlotAndIsBoundAtALaterPass) {
    Emulator& mouse = sim_.Plug(ProductKind::MouseCable);
    Open();
    // Another program holds the command collection without sharing writes:
    // the scan may look at it, the page cannot open it for writing.
    win::HANDLE holder = win::CreateFileW(mouse.InterfacePath(4).c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                          win::FILE_SHARE_READ, nullptr, win::OPEN_EXISTING, 0, nullptr);
    // The hold must succeed, or the test would not show a failing open at all.
    ASSERT_NE(holder, win::INVALID_HANDLE_VALUE);
    ScanPass();
    // A failed open of the command channel gives the row back: it is not connected and its path is
    // cleared, so a later pass can claim it again.
    EXPECT_EQ(window_->Slots()[4].connected, 0);
    EXPECT_TRUE(window_->Slots()[4].devicePath.empty());
    EXPECT_FALSE(Entry(kMouseEntry)->IsShown());
    // With no bind, no connect timer is armed for the entry.
    EXPECT_EQ(Entry(kMouseEntry)->TimerPeriod(TIMER_OPTION_CONNECT), 0u);
    EXPECT_FALSE(PageOf(kMouseEntry)->CommandChannel().IsOpen());

    win::CloseHandle(holder);
    window_->calls.clear();
    ScanPass();
    EXPECT_EQ(window_->BoundAndLost(), std::vector<std::string>{"bound 4"});
    EXPECT_TRUE(Entry(kMouseEntry)->IsShown());
    // Once a pass can open the channel, the entry is shown and its connect timer runs at
    // kConnectDelayMs.
    EXPECT_EQ(Entry(kMouseEntry)->TimerPeriod(TIMER_OPTION_CONNECT), CDeviceOptionUI::kConnectDelayMs);
}

}  // namespace
}  // namespace discoverytest
