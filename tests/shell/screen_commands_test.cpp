// The main window's screen file commands with a real keyboard page attached
// to an emulated keyboard: a picture or an animation chosen in the open
// dialog fills the frames, failures show their message, and the save dialogs
// write the canvas and the frames.
#include <filesystem>
#include <fstream>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/screen_media_library.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/files/folders.h"
#include "platform/files/utf8.h"
#include "platform/ui/controls.h"
#include "shell/main/page_operation.h"
#include "shell/controls/process_state.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"

namespace discoverytest {
namespace {

namespace dialogs = tavrik::dialogs;
namespace fs = std::filesystem;

// The main window with its real pages; its messages are recorded.
class ScreenWnd : public DiscoveryWnd {
public:
    std::vector<std::wstring> asked;
    std::vector<int> buttonModes;
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return CMainWnd::CreateControl(pstrClass); }
    int ShowMainMessage(const wchar_t* text, int, int buttonMode) override {
        asked.push_back(text);
        buttonModes.push_back(buttonMode);
        return 0;
    }
};

class ScreenCommandsTest : public DiscoveryTest {
protected:
    void SetUp() override {
        DiscoveryTest::SetUp();
        dialogs_ = std::make_shared<dialogs::ScriptedFileDialogProvider>();
        dialogs::SetFileDialogProvider(dialogs_);
        window_ = wnd_ = new ScreenWnd;
        wnd_->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
        mainwndtest::Pump();
        // The folder name carries the process id, so test processes running side by side never
        // share the pictures and videos written here.
        folder_ = fs::temp_directory_path() / ("tavrik-screen-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The base fixture tears down first; the error_code overload keeps a failed removal of the
        // folder from throwing inside TearDown.
        DiscoveryTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The keyboard attached by the scan, its screen 16 x 8 with one frame.
    CCorvaneKeyboardDevice* AttachKeyboard() {
        // Plugging the cable keyboard alone does not give a page: the scan pass that follows is
        // what makes it the window's current device.
        sim_.Plug(ProductKind::KeyboardCable);
        ScanPass();
        // The cast yields null when the current device is no keyboard page, and each test asserts
        // on that before going on.
        auto* page = dynamic_cast<CCorvaneKeyboardDevice*>(wnd_->GetCurrentDevice());
        if (!page) return nullptr;
        page->StopLightThreads();
        // The 16 x 8 size matches the pictures the tests write, since cv::Mat takes rows first:
        // Mat(8, 16) is 8 high and 16 wide.
        page->SetScreenGeometry(16, 8, 0);
        // The frames are loaded after the size is set; the tests rely on frame 0 existing and on a
        // count of 1.
        page->LoadFrames();
        return page;
    }

    std::shared_ptr<dialogs::ScriptedFileDialogProvider> dialogs_;
    ScreenWnd* wnd_ = nullptr;
    fs::path folder_;
};

TEST_F(ScreenCommandsTest, ChosenPictureFillsTheFrameAndMarksTheScreenChanged) {
    CCorvaneKeyboardDevice* page = AttachKeyboard();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetFrame(0), nullptr);
    // The counter is zeroed so the expected 1 counts only this import.
    ScreenFramesUnsaved = 0;
    const fs::path picture = folder_ / "red.png";
    // OpenCV stores BGR, so Scalar(0, 0, 255) is pure red, which the page reads back as the cell
    // {255, 0, 0, 1}.
    ASSERT_TRUE(cv::imwrite(picture.string(), cv::Mat(8, 16, CV_8UC3, cv::Scalar(0, 0, 255))));
    dialogs_->Choose(picture.string());
    wnd_->ImportScreenPicture();
    EXPECT_TRUE(wnd_->asked.empty());
    // Cell (15, 7) is the last column and the last row, so the whole 16 x 8 picture reached the
    // frame.
    EXPECT_EQ(page->GetFrame(0)->Cell(15, 7), (ScreenCell{255, 0, 0, 1}));
    EXPECT_EQ(ScreenFramesUnsaved.load(), 1);
    ASSERT_FALSE(dialogs_->Requests().empty());
    EXPECT_EQ(dialogs_->Requests().back().kind, dialogs::FileDialogKind::Open);
    ASSERT_EQ(dialogs_->Requests().back().filters.size(), 1u);
    EXPECT_EQ(dialogs_->Requests().back().filters[0].patterns, (std::vector<std::string>{"*.jpg", "*.bmp", "*.png"}));

    // A file that is no picture: the message, nothing changed.
    ScreenFramesUnsaved = 0;
    // The temporary stream writes the text and closes at the end of the statement, before the
    // dialog is scripted to choose the file.
    std::ofstream(folder_ / "broken.png") << "no picture";
    dialogs_->Choose((folder_ / "broken.png").string());
    wnd_->ImportScreenPicture();
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{L"import_erro_text"});
    EXPECT_EQ(wnd_->buttonModes, std::vector<int>{1}) << "confirm and cancel";
    EXPECT_EQ(ScreenFramesUnsaved.load(), 0);
    // A cancelled dialog does nothing.
    dialogs_->Cancel();
    // A cancelled dialog leaves asked at the one message from the broken file: no new message is
    // shown.
    wnd_->ImportScreenPicture();
    EXPECT_EQ(wnd_->asked.size(), 1u);
}

TEST_F(ScreenCommandsTest, TooLongAnimationShowsTheLimitMessage) {
    CCorvaneKeyboardDevice* page = AttachKeyboard();
    ASSERT_NE(page, nullptr);
    const fs::path video = folder_ / "long.avi";
    {
        cv::VideoWriter writer(video.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), 10.0,
                               cv::Size(16, 8), true);
        ASSERT_TRUE(writer.isOpened());
        // 85 frames are written; the page refuses them with the limit message and keeps its single
        // frame.
        for (int k = 0; k < 85; ++k) writer.write(cv::Mat(8, 16, CV_8UC3, cv::Scalar(k, 0, 0)));
    }
    dialogs_->Choose(video.string());
    ScreenFramesUnsaved = 0;
    wnd_->ImportScreenAnimation();
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{L"message_erro_over_text"});
    EXPECT_EQ(wnd_->buttonModes, std::vector<int>{0}) << "the confirm button only";
    EXPECT_EQ(page->GetFrameCount(), 1);
    EXPECT_EQ(ScreenFramesUnsaved.load(), 0) << "nothing was added";
    EXPECT_EQ(dialogs_->Requests().back().filters[0].patterns, (std::vector<std::string>{"*.gif", "*.avi"}));
}

TEST_F(ScreenCommandsTest, SaveDialogsWriteThePictureAndTheVideo) {
    CCorvaneKeyboardDevice* page = AttachKeyboard();
    ASSERT_NE(page, nullptr);
    // Every cell is set to green, which reads the same in RGB and BGR, so the readback at row 7,
    // column 15 needs no channel swap.
    for (ScreenCell& cell : page->GetFrame(0)->Cells()) cell = ScreenCell{0, 255, 0, 1};
    const fs::path picture = folder_ / "frame.png";
    dialogs_->Choose(picture.string());
    wnd_->ExportScreenPicture();
    const cv::Mat read = cv::imread(picture.string());
    ASSERT_EQ(read.cols, 16);
    EXPECT_EQ(read.at<cv::Vec3b>(7, 15), cv::Vec3b(0, 255, 0));
    EXPECT_EQ(dialogs_->Requests().back().kind, dialogs::FileDialogKind::Save);

    const fs::path video = folder_ / "frames.avi";
    dialogs_->Choose(video.string());
    wnd_->ExportScreenVideo();
    // Only a file that opens and yields a first frame is checked, not the frames' content.
    cv::VideoCapture capture(video.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    cv::Mat image;
    EXPECT_TRUE(capture.read(image));
    EXPECT_EQ(dialogs_->Requests().back().filters[0].patterns, (std::vector<std::string>{"*.avi"}));
}

// Without the picture and video plug-in each file command shows why nothing
// was read or written, with the confirm button only.
TEST_F(ScreenCommandsTest, MissingPluginIsShownByEveryFileCommand) {
    CCorvaneKeyboardDevice* page = AttachKeyboard();
    ASSERT_NE(page, nullptr);
    const fs::path picture = folder_ / "red.png";
    ASSERT_TRUE(cv::imwrite(picture.string(), cv::Mat(8, 16, CV_8UC3, cv::Scalar(0, 0, 255))));
    // Pointing the media plug-in at a file that does not exist makes every picture and video
    // command meet the missing plug-in.
    screen_media::SetPath(win::FromUtf8((folder_ / "missing.so").string()));
    struct Command {
        void (CMainWnd::*run)();
        fs::path chosen;
    };
    // The animation import is handed the picture; only the missing plug-in message is expected
    // from it, so the file's type does not matter here.
    const Command commands[] = {{&CMainWnd::ImportScreenPicture, picture},
                                {&CMainWnd::ImportScreenAnimation, picture},
                                {&CMainWnd::ExportScreenPicture, folder_ / "out.png"},
                                {&CMainWnd::ExportScreenVideo, folder_ / "out.avi"}};
    for (const Command& command : commands) {
        // Both lists and the counter are cleared for each command, so each one must show exactly
        // one message with mode 0 and mark nothing unsaved.
        wnd_->asked.clear();
        wnd_->buttonModes.clear();
        ScreenFramesUnsaved = 0;
        dialogs_->Choose(command.chosen.string());
        (wnd_->*command.run)();
        EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{L"screen_media_missing_text"}) << command.chosen;
        EXPECT_EQ(wnd_->buttonModes, std::vector<int>{0});
        EXPECT_EQ(ScreenFramesUnsaved.load(), 0);
    }
    // A default cell shows that neither import reached the frame, and the two absent files show
    // that neither export wrote.
    EXPECT_EQ(page->GetFrame(0)->Cell(15, 7), ScreenCell{});
    EXPECT_FALSE(fs::exists(folder_ / "out.png"));
    EXPECT_FALSE(fs::exists(folder_ / "out.avi"));
    screen_media::SetPath(L"");
}

TEST_F(ScreenCommandsTest, DispatchedFrameOperationsReachThePage) {
    CCorvaneKeyboardDevice* page = AttachKeyboard();
    ASSERT_NE(page, nullptr);
    // Each AddFrame answers 0; two adds on the single loaded frame give 3 frames.
    EXPECT_EQ(wnd_->RunPageOperation(page, PageOperation::AddFrame, 0), 0);
    EXPECT_EQ(wnd_->RunPageOperation(page, PageOperation::AddFrame, 0), 0);
    EXPECT_EQ(page->GetFrameCount(), 3);
    // SelectFrame takes its frame index from the third argument, here the last of the three
    // frames.
    wnd_->RunPageOperation(page, PageOperation::SelectFrame, 2);
    EXPECT_EQ(page->GetCurrentFrame(), 2);
    // The save operations answer 1, while adding and deleting answer 0.
    EXPECT_EQ(wnd_->RunPageOperation(page, PageOperation::SaveAllFrames, 0), 1);
    // One delete takes the count from 3 back to 2.
    EXPECT_EQ(wnd_->RunPageOperation(page, PageOperation::DeleteFrame, 0), 0);
    EXPECT_EQ(page->GetFrameCount(), 2);
    EXPECT_EQ(wnd_->RunPageOperation(page, PageOperation::SaveFrame, 0), 1);

    auto* edit = static_cast<CEditUI*>(page->FindSubControl(L"frame_interval_time_edit"));
    ASSERT_NE(edit, nullptr);
    // A typed 30 is stored as 60 and written back into the edit as 60.
    edit->SetText(L"30");
    wnd_->RunPageOperation(page, PageOperation::FrameIntervalEdit, 0);
    EXPECT_EQ(page->GetStoredFrameInterval(), 60);
    EXPECT_EQ(std::wstring(edit->GetText().GetData()), L"60");

    // The screen tab opened: the combos show the page's choices.
    page->SelectFunctionTab(9);
    page->LoadFrames();
    auto* mode = static_cast<CComboUI*>(page->FindSubControl(L"screen_mode_combo_Select"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetCurSel(), 1);
    auto* tool = static_cast<CComboUI*>(page->FindSubControl(L"Screen_tool_combo_Select"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCurSel(), 0);
    // The mode combo moves to row 0 without its own notifications; only the dispatched
    // ScreenModeSelected makes the page apply it, after which it allows 30 frames.
    mode->SelectItem(0, false, false);
    wnd_->RunPageOperation(page, PageOperation::ScreenModeSelected, 0);
    EXPECT_EQ(page->GetMaxFrames(), 30);
}

}  // namespace
}  // namespace discoverytest
