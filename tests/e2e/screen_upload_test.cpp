// End to end, a drawn frame reaches the keyboard's screen: in the real Tavrik
// the user opens the screen tab, draws a stroke on the editor's canvas (XTest
// on the place the UI probe names), switches to the upload page and uploads
// the frame. The emulated keyboard's frame 0 then holds the stroke in RGB565,
// and the frame's document and bitmap are in the keyboard's data folder, the
// document's cells agreeing with what the keyboard received.

#include "tests/e2e/screen_editor_session.h"
#include "tests/e2e/user_files.h"

#include <json/json.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/files/folders.h"
#include "platform/files/utf8.h"
#include "platform/screen/screen_source.h"
#include "platform/screen/x11_screen_source.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kColumns = 240;
constexpr int kRows = 135;
// The stroke: row 20, from column 10 to column 49.
constexpr int kStrokeRow = 20;
constexpr int kFirstColumn = 10;
constexpr int kLastColumn = 49;

uint16_t Rgb565(int red, int green, int blue) {
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// What "peek keyboard frame 0" tells.
struct EmulatedFrame {
    bool padFilled = false;
    std::vector<uint16_t> pixels;  // row by row, empty while the frame is missing
};

std::optional<EmulatedFrame> ParseFrame(const std::string& line) {
    std::istringstream words(line);
    EmulatedFrame frame;
    std::string word, pad, hex;
    while (words >> word) {
        if (word == "pad" && words >> pad) frame.padFilled = pad == "ff";
        if (word == "pixels") words >> hex;
    }
    if (hex.size() % 4 != 0) return std::nullopt;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        frame.pixels.push_back(static_cast<uint16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
    return frame;
}

// The little-endian 32-bit value at `offset` of the file's first bytes.
int32_t HeaderValue(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

class ScreenUploadTest : public ScreenEditorSession {
protected:
    // Waits for the keyboard's frame 0 to have arrived whole with its pad.
    std::optional<EmulatedFrame> UploadedFrame() {
        EmulatedFrame frame;
        const bool arrived = Poll(
            [&] {
                const std::vector<std::string> answer = EmulatorCommand("peek keyboard frame 0", "frame 0");
                if (answer.empty()) return false;
                const auto parsed = ParseFrame(answer.back());
                if (!parsed) return false;
                frame = *parsed;
                return frame.padFilled && frame.pixels.size() == size_t(kColumns * kRows);
            },
            120s);
        if (!arrived) return std::nullopt;
        return frame;
    }

    // The editor's canvas once the Screen tab shows it, from one blank frame.
    std::optional<ProbeControl> OpenBlankEditor() {
        std::error_code ignored;
        fs::remove(KeyboardFolder() / "ScreenFrame.json", ignored);
        fs::remove_all(KeyboardFolder() / "ScreenFamres", ignored);
        if (!Click("screen_Op_tab")) return std::nullopt;
        return WaitForControl("screen_canvas", [](const ProbeControl& c) { return c.right - c.left == 2 * kColumns; });
    }
};

TEST_F(ScreenUploadTest, ADrawnStrokeReachesTheKeyboardsScreenAndIsSaved) {
    StartEmulator({"keyboard"});
    StartOnTheKeyboardPage();
    if (HasFatalFailure()) return;
    // 1. The screen tab opens the editor with its 480 x 270 canvas, on one
    //    blank frame (none from an earlier run).
    const std::optional<ProbeControl> canvas = OpenBlankEditor();
    ASSERT_TRUE(canvas) << Log("tavrik.log");
    ASSERT_EQ(canvas->bottom - canvas->top, 2 * kRows);

    // 2. A stroke along one row, two pixels per cell, in the new frame's
    //    white pen.
    const int y = canvas->top + 2 * kStrokeRow + 1;
    driver_->MoveTo(canvas->left + 2 * kFirstColumn + 1, y);
    std::this_thread::sleep_for(100ms);
    driver_->Press(1);
    for (int x = canvas->left + 2 * kFirstColumn + 1; x <= canvas->left + 2 * kLastColumn + 1; ++x) {
        driver_->MoveTo(x, y);
        std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(100ms);
    // The stroke's start enables the undo button of the page.
    ASSERT_TRUE(WaitForControl("screen_undo_btn", [](const ProbeControl& c) { return c.right > c.left; }));

    // 3. The upload page, and the current frame's upload. The user lets go
    //    of the stroke and clicks the upload page's option while the program
    //    is busy (stopped here): the editor still holds the pointer for its
    //    stroke when the click is given, and the one click reaches the option.
    ASSERT_EQ(kill(tavrik_->Pid(), SIGSTOP), 0);
    driver_->Release(1);
    const bool clicked = ClickInMainWindow("uploading_option");
    ASSERT_EQ(kill(tavrik_->Pid(), SIGCONT), 0);
    ASSERT_TRUE(clicked) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl("uploading_frame_btn", [](const ProbeControl& c) { return c.right > c.left; }))
        << Log("tavrik.log");
    ASSERT_TRUE(ClickInMainWindow("uploading_frame_btn")) << Log("tavrik.log");

    // 4. The keyboard's frame 0: the whole frame and its pad arrived.
    const std::optional<EmulatedFrame> uploaded = UploadedFrame();
    ASSERT_TRUE(uploaded) << Log("tavrik.log");
    const EmulatedFrame& frame = *uploaded;
    Screenshot("screen_upload");
    const uint16_t white = Rgb565(255, 255, 255);
    EXPECT_EQ(frame.pixels[kStrokeRow * kColumns + kFirstColumn], white);
    EXPECT_EQ(frame.pixels[kStrokeRow * kColumns + kLastColumn], white);
    int drawn = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const uint16_t p = frame.pixels[size_t(r * kColumns + c)];
            const bool onStroke = r == kStrokeRow && c >= kFirstColumn && c <= kLastColumn;
            if (onStroke && p == white) ++drawn;
            if (!onStroke || p != white) {
                ASSERT_EQ(p, 0) << "column " << c << " row " << r;
            }
        }
    }
    EXPECT_GE(drawn, 2);

    // 5. The frame was saved: the document's cells are what the keyboard
    //    got, and its bitmap is a 240 x 135 BMP.
    Json::Value document;
    ASSERT_TRUE(Poll(
        [&] {
            const auto read = ReadJsonFile(KeyboardFolder() / "ScreenFrame.json");
            if (!read) return false;
            document = *read;
            return document["Frame"].isArray() && document["Frame"].size() == 1 &&
                   document["Frame"][0]["Pixel"].size() == Json::ArrayIndex(kColumns * kRows);
        },
        30s))
        << Log("tavrik.log");
    const Json::Value& pixels = document["Frame"][0]["Pixel"];
    for (Json::ArrayIndex i = 0; i < pixels.size(); ++i) {
        const Json::Value& p = pixels[i];
        ASSERT_EQ(Rgb565(p["Red"].asInt(), p["Green"].asInt(), p["Blue"].asInt()), frame.pixels[i]) << i;
        ASSERT_EQ(p["Flag"].asInt(), frame.pixels[i] == white ? 1 : 0) << i;
    }
    EXPECT_EQ(document["Frame"][0]["SaveFameDir"].asString(), "ScreenFamres\\0.bmp");
    std::ifstream in(KeyboardFolder() / "ScreenFamres" / "0.bmp", std::ios::binary);
    ASSERT_TRUE(in);
    std::string header(26, '\0');
    ASSERT_TRUE(in.read(header.data(), std::streamsize(header.size())));
    EXPECT_EQ(header.substr(0, 2), "BM");
    EXPECT_EQ(HeaderValue(header, 18), kColumns);
    EXPECT_EQ(std::abs(HeaderValue(header, 22)), kRows);
}

// A quick stroke: the pointer moves 10 pixels (5 cells) at a time, along a
// row and then, in a second stroke, along a diagonal. Every cell between the
// pointer's positions is painted, and the keyboard gets both lines whole.
TEST_F(ScreenUploadTest, AQuickStrokePaintsAWholeLine) {
    StartEmulator({"keyboard"});
    StartOnTheKeyboardPage();
    if (HasFatalFailure()) return;
    const std::optional<ProbeControl> canvas = OpenBlankEditor();
    ASSERT_TRUE(canvas) << Log("tavrik.log");

    struct Stroke {
        int column, row;          // the first cell
        int stepX, stepY, moves;  // each move in pixels
    } strokes[] = {{10, 20, 10, 0, 12}, {10, 40, 10, 10, 10}};
    std::set<std::pair<int, int>> want;
    for (const Stroke& s : strokes) {
        const int cells = s.moves * std::max(s.stepX, s.stepY) / 2;
        for (int i = 0; i <= cells; ++i) want.insert({s.column + i, s.row + (s.stepY != 0 ? i : 0)});
        int x = canvas->left + 2 * s.column + 1, y = canvas->top + 2 * s.row + 1;
        driver_->MoveTo(x, y);
        driver_->Press(1);
        for (int i = 0; i < s.moves; ++i) {
            x += s.stepX;
            y += s.stepY;
            driver_->MoveTo(x, y);
        }
        driver_->Release(1);
    }
    // The first stroke's start enables the undo button of the page.
    ASSERT_TRUE(WaitForControl("screen_undo_btn", [](const ProbeControl& c) { return c.right > c.left; }));
    ASSERT_TRUE(ClickInMainWindow("uploading_option")) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl("uploading_frame_btn", [](const ProbeControl& c) { return c.right > c.left; }))
        << Log("tavrik.log");
    ASSERT_TRUE(ClickInMainWindow("uploading_frame_btn")) << Log("tavrik.log");

    const std::optional<EmulatedFrame> frame = UploadedFrame();
    ASSERT_TRUE(frame) << Log("tavrik.log");
    const uint16_t white = Rgb565(255, 255, 255);
    int wrong = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const bool wanted = want.count({c, r}) != 0;
            if ((frame->pixels[size_t(r * kColumns + c)] == white) != wanted && ++wrong <= 10)
                ADD_FAILURE() << "cell " << c << "," << r << (wanted ? " not painted" : " painted");
        }
    EXPECT_EQ(wrong, 0);
    Screenshot("screen_quick_stroke");
}

// The colour squares as the screen shows them: the Lighting tab opens on
// the emulated keyboard's Static colour 0,128,255, drawn in that hue with
// the marker at the top-right corner (full colour); the pen's picker opens
// on white with its marker at the top-left corner.
TEST_F(ScreenUploadTest, TheColourSquaresShowTheirColour) {
    StartEmulator({"keyboard"});
    StartOnTheKeyboardPage();
    if (HasFatalFailure()) return;
    std::unique_ptr<screen::ScreenSource> screen = screen::OpenX11ScreenSource();
    ASSERT_TRUE(screen);
    // 0xRRGGBB of one pixel of the screen.
    auto pixel = [&](int x, int y) {
        const uint32_t bgr = screen::CaptureAverageColour(*screen, x, y, 1, 1);
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    };
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
        return true;
    };
    // The marker: a white ring inside a black one, kept 4 pixels inside the
    // square's edges.
    auto marker = [&](int x, int y) {
        return near(pixel(x - 4, y), 0) && near(pixel(x + 4, y), 0) && near(pixel(x - 3, y), 0xFFFFFF) &&
               near(pixel(x + 3, y), 0xFFFFFF);
    };

    const std::optional<ProbeControl> square =
        WaitForControl("deng_Color_Pallet", [](const ProbeControl& c) { return c.right > c.left; });
    ASSERT_TRUE(square);
    // Near the top-right corner, left of the marker: nearly 0,128,255.
    EXPECT_TRUE(Poll([&] { return near(pixel(square->right - 14, square->top + 1), 0x0080FF); }, 10s))
        << std::hex << pixel(square->right - 14, square->top + 1);
    EXPECT_TRUE(marker(square->right - 5, square->top + 4));
    Screenshot("lighting_square_0_128_255");

    ASSERT_TRUE(Click("screen_Op_tab"));
    ASSERT_TRUE(WaitForControl("screen_canvas"));
    ASSERT_TRUE(ClickInMainWindow("Pen_Color_Opation"));
    std::optional<ProbeControl> pallet;
    ASSERT_TRUE(Poll(
        [&] {
            for (const ProbeControl& c : FindProbeListing(*driver_, "pallet_root"))
                if (c.name == "Pallet" && c.right > c.left) pallet = c;
            return pallet.has_value();
        },
        10s));
    EXPECT_TRUE(Poll([&] { return marker(pallet->left + 4, pallet->top + 4); }, 10s));
    Screenshot("picker_on_white_marker");
    const std::optional<ProbeControl> later = FindProbeControl(*driver_, "laterbtn");
    ASSERT_TRUE(later);
    driver_->Click(later->CenterX(), later->CenterY());
    EXPECT_TRUE(Poll([&] { return FindProbeListing(*driver_, "pallet_root").empty(); }, 10s));
}

}  // namespace
}  // namespace tavrik::test
