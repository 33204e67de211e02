// The keyboard page's screen upload against the emulated keyboard: the order
// of its commands, the frames the keyboard holds afterwards, the refusals
// before anything is sent, and failures in the middle of the transfer.
#include <atomic>
#include <fstream>
#include <sstream>

#include "link/json_file_util.h"
#include "shell/controls/message_boxes.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/shell/device_ui_fixture.h"
#include "tests/support/temp_home.h"

namespace {

using namespace devtest;
using namespace kbtest;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;
namespace sim = tavrik::devsim;
namespace fs = std::filesystem;

// Each frame takes 65536 bytes in the upload image: 240 x 135 cells at two bytes each make 64800,
// and the 736 bytes after them are the 0xFF pad that ExpectFrameOnKeyboard and the dump test
// check.
constexpr size_t kPadded = 65536;

// The combo starts on its second item, so a fresh page is in screen mode 1; the edit's text 150 is
// the interval that UploadAllFrames reads.
const char* const kScreenSkin = R"(<Window size="800,600"><VerticalLayout>
  <CorvaneKeyboardDevice name="page">
    <HorizontalLayout name="screen_view_tab"/>
    <Edit name="frame_interval_time_edit" text="150"/>
    <Combo name="screen_mode_combo_Select">
      <ListLabelElement text="small"/><ListLabelElement text="large" selected="true"/>
    </Combo>
  </CorvaneKeyboardDevice></VerticalLayout></Window>)";

// The colour the test paints into cell (c, r) of frame f.
ScreenCell Painted(int f, int c, int r) {
    // The values wrap in uint8_t and differ per frame, so a frame sent in the wrong slot fails the
    // pixel checks. For example, Painted(2, 10, 20) gives red 110, green 102 and blue (10^20)+2 =
    // 32.
    return {uint8_t(c * 3 + f * 40), uint8_t(r * 5 + f), uint8_t((c ^ r) + f), 1};
}
uint16_t Rgb565(const ScreenCell& cell) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue and ignores the flag. For example,
    // {110, 102, 32} gives 104<<8 | 100<<3 | 4 = 0x6B24.
    return uint16_t((cell.red & 0xF8) << 8 | (cell.green & 0xFC) << 3 | cell.blue >> 3);
}

class ScreenUpload : public DeviceUiTest {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        RegisterCorvaneKeyboardDevice();
    }
    void TearDown() override {
        // A test that never connected leaves page_ null; otherwise the channel is closed before
        // the base fixture tears the window down.
        if (page_ != nullptr) tavrik::test::CloseCommandChannel(page_->CommandChannel());
        DeviceUiTest::TearDown();
    }

    // A page on the emulated keyboard with `frames` painted frames. The
    // keyboard's frame maximum is set before the page reads its tables.
    CCorvaneKeyboardDevice* Connect(ProductKind kind, int frames, uint8_t deviceMaximum = 80) {
        kb_ = &sim_.Plug(kind);
        {
            auto lock = kb_->Lock();
            // This runs under the emulator's lock and before ReadTablesThroughWorker, so the page
            // reads this maximum. The refusal test passes 2 here.
            kb_->Memory().info[35] = deviceMaximum;
        }
        main_ = Open(kScreenSkin, 800, 600);
        page_ = main_->Find<CCorvaneKeyboardDevice>(L"page");
        EXPECT_NE(page_, nullptr);
        if (page_ == nullptr) return nullptr;
        SetUpPage(*page_);
        page_->CommandChannel().m_timeouts = FastTimeouts();
        EXPECT_TRUE(tavrik::test::OpenCommandChannel(page_->CommandChannel(), *kb_));
        EXPECT_EQ(ReadTablesThroughWorker(*page_), 1);
        if (kind == ProductKind::KeyboardCable) {
            // Only the cable product gets this block write; for the receiver it is skipped.
            EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(*page_, 0, 0, 1, 0, 0), 1);  // the page's block copy
        }

        // An empty Frame array is saved first, so LoadFrames starts from a known document. The
        // frame counts read back from the saved document then come only from the uploads.
        Json::Value empty;
        empty["Frame"] = Json::Value(Json::arrayValue);
        EXPECT_TRUE(CJsonFileUtil::SaveJson(page_->GetUserDataFolder() + L"ScreenFrame.json", empty));
        page_->LoadFrames();
        // The loop starts at 1 because the count check below expects the loaded document to give
        // one frame. AddFrame returns 0 on success.
        for (int i = 1; i < frames; ++i) EXPECT_EQ(page_->AddFrame(), 0);
        EXPECT_EQ(page_->GetFrameCount(), frames);
        for (int f = 0; f < frames; ++f) {
            CScreenViewControlUI* frame = page_->GetFrame(f);
            EXPECT_NE(frame, nullptr);
            if (frame == nullptr) continue;
            for (int r = 0; r < 135; ++r)
                for (int c = 0; c < 240; ++c) frame->Cell(c, r) = Painted(f, c, r);
        }
        // The record is cleared so that Commands and Requests in the tests see only what the
        // upload sends.
        kb_->ClearRecord();
        return page_;
    }

    void SelectScreenMode(int mode) {
        auto* combo = main_->Find<CComboUI>(L"screen_mode_combo_Select");
        ASSERT_NE(combo, nullptr);
        // The item is selected without notification, and the handler is then called directly, so
        // the mode is in place before the assertion.
        combo->SelectItem(mode, false);
        page_->OnScreenModeSelected();
        ASSERT_EQ(page_->GetScreenMode(), mode);
    }

    // Frame f of the keyboard's screen is frame `painted` of the page, pixel
    // for pixel, followed by a pad of 0xFF.
    void ExpectFrameOnKeyboard(int f, int painted) {
        auto lock = kb_->Lock();
        const auto& m = kb_->Memory();
        // 240 x 135 cells at two bytes each is 64800 bytes, the image without its pad.
        ASSERT_EQ(sim::ViewScreenFrame(m, f).size(), 240u * 135 * 2) << "frame " << f;
        for (int r = 0; r < 135; ++r)
            for (int c = 0; c < 240; ++c)
                ASSERT_EQ(sim::ViewScreenPixel(m, f, r, c), Rgb565(Painted(painted, c, r)))
                    << "frame " << f << " row " << r << " column " << c;
        EXPECT_TRUE(sim::ScreenPadIsFilled(m, f));
    }

    // The document is read back from disk each time, so it shows what the page has written.
    Json::Value SavedDocument() { return CJsonFileUtil::LoadJson(page_->GetUserDataFolder() + L"ScreenFrame.json"); }

    // After any upload: nothing left switched on, no progress window.
    void ExpectIdle() {
        EXPECT_EQ(page_->IsScreenUploading(), 0);
        EXPECT_EQ(page_->CommandChannel().m_restricted.load(), 0);
        EXPECT_FALSE(page_->CommandChannel().IsLongWait());
        EXPECT_EQ(GetProgressWindowHwnd(), nullptr);
    }

    // It is declared before the simulator, so it is built first and destroyed last.
    tavrik::test::TempHome home_;
    tavrik::devsim::SimFixture sim_;
    Emulator* kb_ = nullptr;
    SkinWindow* main_ = nullptr;
    CCorvaneKeyboardDevice* page_ = nullptr;
};

// The setup runs from the two CMD_BEGINs to CMD_SCREEN_BEGIN, the data packets follow, and a
// closing CMD_END ends it. The first test's counts imply 56-byte packets, which makes 1171 packets
// per frame.
std::vector<uint8_t> ExpectedOrder(size_t frames) {
    std::vector<uint8_t> order = {CMD_BEGIN, CMD_BEGIN, 0x06, CMD_END, CMD_SCREEN_BEGIN};
    Packets(order, CMD_SCREEN_DATA, frames * kPadded, kWiredChunkSize);
    order.push_back(CMD_END);
    return order;
}

TEST_F(ScreenUpload, CurrentFrameReachesTheKeyboardInOrder) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 3), nullptr);
    // The stored interval, 230, differs from the edit's 150, so the check below shows which of the
    // two a single-frame upload uses.
    page_->SetFrameIntervalValue(230);
    page_->SelectFrame(2);
    ASSERT_EQ(page_->GetCurrentFrame(), 2);

    EXPECT_EQ(page_->UploadCurrentFrame(), 1);
    EXPECT_EQ(Commands(*kb_), ExpectedOrder(1));
    const auto block = kb_->Requests(0x06);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_EQ(block[0].bytes[8 + 34], 1);  // one frame
    // A single frame carries the page's stored interval.
    EXPECT_EQ(block[0].bytes[8 + 43] | block[0].bytes[8 + 44] << 8, 230);
    const auto data = kb_->Requests(CMD_SCREEN_DATA);
    // 65536 / 56 gives 1170 full packets and 16 bytes left over, which makes the 1171st packet.
    ASSERT_EQ(data.size(), 1171u);
    // 1170 x 56 = 65520, the offset of that short last packet.
    EXPECT_EQ(data.back().Offset(), 65520u);
    EXPECT_EQ(data.back().bytes[4], 16);
    // Keyboard slot 0 receives the page's selected frame 2.
    ExpectFrameOnKeyboard(0, 2);
    ExpectIdle();
    // Frame 2 saved; into an empty document it becomes its first entry.
    EXPECT_EQ(SavedDocument()["Frame"].size(), 1u);
}

TEST_F(ScreenUpload, AllFramesReachTheKeyboardWithTheEditsInterval) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 3), nullptr);
    auto* edit = main_->Find<CEditUI>(L"frame_interval_time_edit");
    ASSERT_NE(edit, nullptr);
    // Intervals from the edit's text: 150 passes unchanged, while 20 and -5 both reach the
    // keyboard as 60.
    const struct {
        const wchar_t* text;
        int interval;
    } cases[] = {{L"150", 150}, {L"20", 60}, {L"-5", 60}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << win::ToUtf8(k.text));
        edit->SetText(k.text);
        // The record is cleared per case so that each case's command order stands alone.
        kb_->ClearRecord();
        EXPECT_EQ(page_->UploadAllFrames(), 1);
        EXPECT_EQ(Commands(*kb_), ExpectedOrder(3));
        const auto block = kb_->Requests(0x06);
        ASSERT_EQ(block.size(), 1u);
        EXPECT_EQ(block[0].bytes[8 + 34], 3);
        // This lock lasts to the end of the loop body, so it is released before the next case's
        // upload needs the emulator.
        auto lock = kb_->Lock();
        EXPECT_EQ(sim::ViewScreenInterval(kb_->Memory()), k.interval);
    }
    for (int f = 0; f < 3; ++f) ExpectFrameOnKeyboard(f, f);
    ExpectIdle();
    EXPECT_EQ(SavedDocument()["Frame"].size(), 3u);
}

TEST_F(ScreenUpload, OtherCommandsAreRefusedWhileTheFramesGo) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 1), nullptr);
    // The starting values cannot be produced by the calls in the hook, so a hook that never fired
    // shows up in the checks.
    std::atomic<int> clock{-100}, restricted{-1}, uploading{-1};
    std::atomic<bool> window{false};
    kb_->SetCommandHook([&](Emulator&, const uint8_t* r, uint8_t*) {
        // Only two offset bytes are read here, which is enough because 56 x 100 = 5600. The check
        // fires once, on the 101st data packet of the single frame.
        if (r[3] == CMD_SCREEN_DATA && (r[5] | r[6] << 8) == 56 * 100) {
            // Both calls are made from inside the transfer: the clock write should return 0, and
            // the colour stream should reach the keyboard not at all (see the command order
            // check).
            clock = page_->WriteClock(0);
            const uint8_t colours[3] = {1, 2, 3};
            page_->CommandChannel().StreamColors(colours, 3);
            restricted = page_->CommandChannel().m_restricted.load();
            uploading = page_->IsScreenUploading();
            window = GetProgressWindowHwnd() != nullptr;
        }
        return false;
    });
    EXPECT_EQ(page_->UploadAllFrames(), 1);
    kb_->SetCommandHook(nullptr);
    EXPECT_EQ(clock.load(), 0);
    EXPECT_EQ(restricted.load(), 1);
    EXPECT_EQ(uploading.load(), 1);
    EXPECT_TRUE(window.load());
    EXPECT_EQ(Commands(*kb_), ExpectedOrder(1));  // nothing else reached the keyboard
    ExpectIdle();
    // The same call returns 1 once the upload has ended, so the restriction is lifted.
    EXPECT_EQ(page_->WriteClock(0), 1);  // and afterwards they go again
}

TEST_F(ScreenUpload, AProgressWindowClosedEarlyLeavesTheUiAnsweringUntilTheUploadEnds) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 2), nullptr);
    const win::HWND mainWindow = main_->GetHWND();
    std::atomic<bool> closed{false};
    std::atomic<int> answered{-1};
    kb_->SetCommandHook([&](Emulator&, const uint8_t* r, uint8_t*) {
        if (r[3] != CMD_SCREEN_DATA) return false;
        // Three offset bytes are read, because the second frame's offsets pass 65535. For example,
        // 56 x 1500 = 84000 falls in frame 1.
        const uint32_t offset = r[5] | r[6] << 8 | r[7] << 16;
        if (offset == 56 * 100) {
            // The user closes the progress window in the middle of the upload.
            closed = win::PostMessageW(GetProgressWindowHwnd(), win::WM_CLOSE, 0, 0) != 0;
        } else if (offset == 56 * 1500) {
            // The UI thread serves its messages while the frames still go.
            win::DWORD_PTR result = 0;
            // SendMessageTimeoutW returns nonzero only if the main window's thread handles WM_NULL
            // within 5 s, and the test expects 1.
            answered = int(win::SendMessageTimeoutW(mainWindow, win::WM_NULL, 0, 0, win::SMTO_NORMAL, 5000, &result));
        }
        return false;
    });
    EXPECT_EQ(page_->UploadAllFrames(), 1);
    kb_->SetCommandHook(nullptr);
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(Commands(*kb_), ExpectedOrder(2));
    // Closing the progress window neither ends the transfer nor damages the last frame.
    ExpectFrameOnKeyboard(1, 1);
    ExpectIdle();
}

TEST_F(ScreenUpload, APageWithoutAFrameStripSendsNothing) {
    // Connect is not used because this skin has no screen_view_tab for frames. Without it, both
    // uploads return 0 and the dump returns false.
    kb_ = &sim_.Plug(ProductKind::KeyboardCable);
    main_ =
        Open(R"(<Window size="400,300"><VerticalLayout><CorvaneKeyboardDevice name="page"/></VerticalLayout></Window>)",
             400, 300);
    page_ = main_->Find<CCorvaneKeyboardDevice>(L"page");
    ASSERT_NE(page_, nullptr);
    SetUpPage(*page_);
    page_->CommandChannel().m_timeouts = FastTimeouts();
    ASSERT_TRUE(tavrik::test::OpenCommandChannel(page_->CommandChannel(), *kb_));
    ASSERT_EQ(ReadTablesThroughWorker(*page_), 1);
    kb_->ClearRecord();
    EXPECT_EQ(page_->UploadAllFrames(), 0);
    EXPECT_EQ(page_->UploadCurrentFrame(), 0);
    EXPECT_FALSE(page_->DumpUploadImage());
    EXPECT_FALSE(fs::exists(UserFolder(*page_) / "data.txt"));
    EXPECT_TRUE(Commands(*kb_).empty());
    ExpectIdle();
}

TEST_F(ScreenUpload, ReceiverRefusesBothUploads) {
    ASSERT_NE(Connect(ProductKind::KeyboardReceiver, 2), nullptr);
    // The receiver gets -1 from both uploads, and no command is sent.
    EXPECT_EQ(page_->UploadCurrentFrame(), -1);
    EXPECT_EQ(page_->UploadAllFrames(), -1);
    EXPECT_TRUE(Commands(*kb_).empty());
    ExpectIdle();
}

TEST_F(ScreenUpload, MoreFramesThanTheKeyboardTakesAreRefusedInEveryMode) {
    // A maximum of 2 against 3 frames makes both modes return -2 before anything is sent.
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 3, 2), nullptr);
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        SelectScreenMode(mode);
        EXPECT_EQ(page_->UploadAllFrames(), -2);
    }
    EXPECT_TRUE(Commands(*kb_).empty());
    ExpectIdle();
}

// Starts an upload that an injected fault on its first data packet ends at
// once; -1 when it got that far.
int UploadUntilTheFirstPacket(CCorvaneKeyboardDevice& page, Emulator& kb) {
    kb.ClearRecord();
    // The record is cleared first, so that Requests counts only this attempt. The fault ends the
    // upload at its first data packet, after the setup commands have gone.
    kb.Inject({FaultKind::Status, 1, CMD_SCREEN_DATA, 0, 0, 0xFF});
    return page.UploadAllFrames();
}

TEST_F(ScreenUpload, LongAnimationsWaitForTheUsersConsentInModeOne) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 51), nullptr);
    // 51 frames in mode 1 with the long wait off returns -3 and sends nothing.
    EXPECT_EQ(page_->UploadAllFrames(), -3);
    EXPECT_TRUE(Commands(*kb_).empty());

    // Accepted, and in mode 0 without asking, the upload runs.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        SelectScreenMode(mode);
        // The long wait is switched on only in mode 1. ExpectIdle then checks that the upload
        // switches it off again, even though it ended in failure.
        page_->CommandChannel().SetLongWait(mode == 1);
        EXPECT_EQ(UploadUntilTheFirstPacket(*page_, *kb_), -1);
        EXPECT_EQ(kb_->Requests(CMD_SCREEN_BEGIN).size(), 1u);
        const auto block = kb_->Requests(0x06);
        ASSERT_EQ(block.size(), 1u);
        EXPECT_EQ(block[0].bytes[8 + 34], 51);
        ExpectIdle();
    }

    // 50 frames go in mode 1 without the question.
    SelectScreenMode(1);
    // After the mode 0 case the long wait is off. At 50 frames mode 1 still uploads, so the
    // question is asked only above 50.
    ASSERT_EQ(page_->DeleteFrame(), 0);
    ASSERT_EQ(page_->GetFrameCount(), 50);
    EXPECT_EQ(UploadUntilTheFirstPacket(*page_, *kb_), -1);
    EXPECT_EQ(kb_->Requests(CMD_SCREEN_BEGIN).size(), 1u);
    ExpectIdle();
}

TEST_F(ScreenUpload, FailuresInTheTransferAreReportedAndTheFramesSaved) {
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"status on packet 1", {FaultKind::Status, 1, CMD_SCREEN_DATA, 1, 0, 0xFF}},
        {"status on packet 3000", {FaultKind::Status, 1, CMD_SCREEN_DATA, 3000, 0, 0xFE}},
        {"refused block write", {FaultKind::Status, 1, 0x06, 0, 0, 0xFF}},
        {"refused screen begin", {FaultKind::Status, 1, CMD_SCREEN_BEGIN, 0, 0, 0xFF}},
        {"unplugged on packet 10", {FaultKind::Unplug, 1, CMD_SCREEN_DATA, 10, 0, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case on a keyboard of its own.
        if (page_ != nullptr) tavrik::test::CloseCommandChannel(page_->CommandChannel());
        ASSERT_NE(Connect(ProductKind::KeyboardCable, 3), nullptr);
        // The saved document is removed, so the check of three entries below shows that the failed
        // upload still saved the frames.
        fs::remove(UserFolder(*page_) / "ScreenFrame.json");
        kb_->Inject(k.fault);
        EXPECT_EQ(page_->UploadAllFrames(), -1);
        ExpectIdle();
        EXPECT_EQ(SavedDocument()["Frame"].size(), 3u);
        // For every status fault, even one refusing the block write or CMD_SCREEN_BEGIN, the last
        // command recorded is CMD_END. The unplug case is left out of this check.
        if (k.fault.kind != FaultKind::Unplug) {
            EXPECT_EQ(Commands(*kb_).back(), CMD_END);
        }
    }
}

TEST_F(ScreenUpload, AnUploadThatEndsAtOnceStillClosesItsWindow) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 2), nullptr);
    // With the channel closed, both uploads return -1 at once. The frames are still saved, nothing
    // is sent, and ExpectIdle checks that the progress window has gone.
    tavrik::test::CloseCommandChannel(page_->CommandChannel());
    EXPECT_EQ(page_->UploadAllFrames(), -1);
    EXPECT_EQ(page_->UploadCurrentFrame(), -1);
    ExpectIdle();
    EXPECT_EQ(SavedDocument()["Frame"].size(), 2u);
    EXPECT_TRUE(Commands(*kb_).empty());
}

TEST_F(ScreenUpload, DumpWritesTheImageAsHexText) {
    ASSERT_NE(Connect(ProductKind::KeyboardCable, 2), nullptr);
    ASSERT_TRUE(page_->DumpUploadImage());
    std::ifstream in(UserFolder(*page_) / "data.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // There are two hex characters per byte, and 2 frames x 65536 bytes gives 262144 characters.
    ASSERT_EQ(s.size(), 2 * 2 * kPadded);
    for (int f = 0; f < 2; ++f) {
        // Rows 0, 67 and 134 and columns 0 and 239 sample the corners and the middle rows of each
        // frame.
        for (int r = 0; r < 135; r += 67)
            for (int c = 0; c < 240; c += 239) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04x", Rgb565(Painted(f, c, r)));
                // Each pixel appears as four lowercase hex digits, high byte first. For example,
                // frame 1 cell (0, 0) is {40, 1, 1}, which gives "2800".
                EXPECT_EQ(s.substr(2 * (size_t(f) * kPadded + 2 * size_t(r * 240 + c)), 4), hex) << f << r << c;
            }
        // The pad is 65536 - 64800 = 736 bytes, or 1472 characters that must all be 'f'.
        const std::string pad = s.substr(2 * (size_t(f) * kPadded + 64800), 2 * (kPadded - 64800));
        EXPECT_EQ(pad.find_first_not_of('f'), std::string::npos) << f;
    }
    // Dumping the image sends nothing to the keyboard.
    EXPECT_TRUE(Commands(*kb_).empty());
}

}  // namespace
