/*
 * Tests of how controls are built from XML skins, given either as markup strings or as files
 * written into the fixture's skin directory. Each test opens a window or runs CDialogBuilder
 * directly, then checks the controls found by name: their rectangles, fonts, classes, the order
 * their attributes arrived in, and the problems reported. Case tables run in loops under
 * SCOPED_TRACE, so a failing row is named. Broken and randomly mutated skins must yield null or a
 * tree, never a crash. Any tree that is built is handed to a paint manager, which frees it.
 */
#include "tests/ui/ui_fixture.h"

#include <filesystem>
#include <memory>

#include "platform/files/folders.h"

namespace uitest {
namespace {

// Adds nothing to UiTest; it only gives these tests a name of their own.
class BuilderTest : public UiTest {};

// A control made only through the factory (not a built-in, no callback).
class CPanelProbeUI : public CVerticalLayoutUI {
public:
    LPCTSTR GetClass() const override { return L"PanelProbe"; }
    // Records each attribute name in the order it arrives, then applies the attribute as the
    // layout does.
    void SetAttribute(LPCTSTR n, LPCTSTR v) override {
        order.push_back(n);
        CVerticalLayoutUI::SetAttribute(n, v);
    }
    // Records how many attributes had been set when initialisation ran.
    void DoInit() override { initedAfter = order.size(); }
    std::vector<std::wstring> order;
    // Stays at 999 if DoInit never runs, which fails the check against 3.
    size_t initedAfter = 999;
};

TEST_F(BuilderTest, WindowBuildsPaintsAndSaysWindowInitOnce) {
    TestWindow* w = Open(
        LR"(<Window size="200,100"><VerticalLayout name="root" bkcolor="#FF0000FF">
        <Button name="ok" height="30" text="OK"/></VerticalLayout></Window>)");
    ASSERT_NE(w->GetHWND(), nullptr);
    EXPECT_EQ(w->GetClientSize().cx, 200);
    EXPECT_EQ(w->GetClientSize().cy, 100);
    CControlUI* ok = w->pm().FindControl(L"ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetHeight(), 30);
    EXPECT_EQ(w->Count(L"windowinit", L"root"), 1);
    EXPECT_EQ(Surface(w)->PixelAt(100, 80), 0xFF0000FFu);
}

struct Snippet {
    const char* what;
    const wchar_t* xml;
    const wchar_t* control;  // a control that must exist afterwards (or null)
    RECT pos;                // its rectangle (when control is set)
    bool problem;            // a problem must be reported
};

TEST_F(BuilderTest, SnippetTable) {
    // Written before any window opens, so the Include row can find the file.
    Skin("part.xml", R"(<HorizontalLayout name="included" height="20"/>)");
    // Worked rows: "a" takes 30 and "c" takes 10, leaving 60 for "b", so b spans 30..90. In the
    // horizontal row, the first child ends at 20 and childpadding adds 4, so "p" starts at 24; its
    // padding then gives left 27, top 2, right 100-1=99 and bottom 50-5=45. For defaults, height
    // 12 comes from the Default while the element's own width 60 overrides the default's 50.
    const Snippet table[] = {
        {"fixed and stretched heights",
         L"<Window size='100,100'><VerticalLayout><Control name='a' height='30'/><Control name='b'/>"
         L"<Control name='c' height='10'/></VerticalLayout></Window>",
         L"b",
         {0, 30, 100, 90},
         false},
        {"floating child at pos",
         L"<Window size='100,100'><VerticalLayout inset='5,5,5,5'><Control name='f' float='true' pos='10,20,40,35'/>"
         L"</VerticalLayout></Window>",
         L"f",
         {10, 20, 40, 35},
         false},
        {"pos without float only sizes the control",
         L"<Window size='100,100'><VerticalLayout><Control name='np' pos='50,50,80,70'/></VerticalLayout></Window>",
         L"np",
         {0, 0, 30, 20},
         false},
        {"defaults apply before the element's own attributes",
         L"<Window size='100,100'><Default name='Control' value='height=&quot;12&quot; width=&quot;50&quot;'/>"
         L"<VerticalLayout><Control name='d' width='60'/></VerticalLayout></Window>",
         L"d",
         {0, 0, 60, 12},
         false},
        {"include builds a file into the parent",
         L"<Window size='100,100'><VerticalLayout><Include source='part.xml'/><Control name='after'/>"
         L"</VerticalLayout></Window>",
         L"after",
         {0, 20, 100, 100},
         false},
        {"unknown element is reported and skipped",
         L"<Window size='100,100'><VerticalLayout><Bogus name='x'/><Control name='kept' height='5'/>"
         L"</VerticalLayout></Window>",
         L"kept",
         {0, 0, 100, 5},
         true},
        {"unknown attribute is reported",
         L"<Window size='100,100'><VerticalLayout><Control name='u' frobnicate='1' "
         L"height='7'/></VerticalLayout></Window>",
         L"u",
         {0, 0, 100, 7},
         true},
        {"horizontal with padding and child padding",
         L"<Window size='100,50'><HorizontalLayout childpadding='4'><Control width='20'/>"
         L"<Control name='p' padding='3,2,1,5'/></HorizontalLayout></Window>",
         L"p",
         {27, 2, 99, 45},
         false},
    };
    for (const Snippet& s : table) {
        SCOPED_TRACE(s.what);
        TakeUIProblems();
        TestWindow* w = Open(s.xml);
        CControlUI* c = w->pm().FindControl(s.control);
        ASSERT_NE(c, nullptr);
        RECT r = c->GetPos();
        EXPECT_EQ(r.left, s.pos.left);
        EXPECT_EQ(r.top, s.pos.top);
        EXPECT_EQ(r.right, s.pos.right);
        EXPECT_EQ(r.bottom, s.pos.bottom);
        EXPECT_EQ(!TakeUIProblems().empty(), s.problem);
    }
}

// A skin file is parsed once and shared while its bytes stay the same; one
// rewritten (even at the same size) is read again, and a removed one fails.
TEST_F(BuilderTest, ASkinFileIsBuiltFromWhatItHoldsNow) {
    // The second version has the same bytes as the first, so it can reuse the parsed copy. The
    // third has the same length as the first but a different name, so only a check of the content
    // reads it again.
    const struct {
        const char* xml;
        const wchar_t* name;
    } versions[] = {
        {R"(<HorizontalLayout name="first" height="20"/>)", L"first"},
        {R"(<HorizontalLayout name="first" height="20"/>)", L"first"},
        {R"(<HorizontalLayout name="other" height="20"/>)", L"other"},
        {R"(<HorizontalLayout name="longer_name" height="20"/>)", L"longer_name"},
    };
    for (const auto& v : versions) {
        Skin("shared.xml", v.xml);
        CDialogBuilder builder;
        // No manager takes this root, so the unique_ptr owns and frees it.
        std::unique_ptr<CControlUI> built(builder.Create(L"shared.xml"));
        ASSERT_NE(built, nullptr) << v.xml;
        EXPECT_EQ(built->GetName(), v.name);
    }
    std::filesystem::remove(dir_.Path() / "shared.xml");
    CDialogBuilder builder;
    // Once the file is gone, Create gives null and leaves a non-empty error.
    EXPECT_EQ(builder.Create(L"shared.xml"), nullptr);
    EXPECT_FALSE(builder.GetLastError().IsEmpty());
}

TEST_F(BuilderTest, FontsByIdAndDefault) {
    TestWindow* w = Open(
        LR"(<Window size='100,100'>
        <Font id='3' name='DejaVu Sans' size='20' bold='true'/>
        <Font id='0' name='DejaVu Sans' size='11' default='true'/>
        <VerticalLayout><Label name='l' font='3' text='x'/></VerticalLayout></Window>)");
    TFontInfo* f3 = w->pm().GetFontInfo(3);
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->iSize, 20);
    EXPECT_TRUE(f3->bBold);
    EXPECT_EQ(w->pm().GetDefaultFontInfo()->iSize, 11);
    EXPECT_EQ(w->pm().GetFontInfo(42)->iSize, 11);  // unknown ids fall back to the default
    // Text measured in the bigger font is taller.
    SIZE big = CRenderEngine::GetTextSize(nullptr, &w->pm(), L"Hg", 3, DT_SINGLELINE);
    SIZE small = CRenderEngine::GetTextSize(nullptr, &w->pm(), L"Hg", 0, DT_SINGLELINE);
    EXPECT_GT(big.cy, small.cy);
}

TEST_F(BuilderTest, NameResolutionOrderAndAttributesBeforeInit) {
    // The element <PanelProbe> must reach the entry registered as CPanelProbeUI, and <Exact> the
    // entry registered under its own name.
    CControlFactory::GetInstance()->RegistControl(L"CPanelProbeUI",
                                                  [] { return static_cast<CControlUI*>(new CPanelProbeUI); });
    CControlFactory::GetInstance()->RegistControl(L"Exact", [] { return static_cast<CControlUI*>(new CLabelUI); });
    // Built by hand instead of through Open, so the factory callback can be set before Create
    // builds the skin.
    TestWindow* w = new TestWindow(
        L"<Window size='100,100'><VerticalLayout><PanelProbe name='probe' height='10' bkcolor='#FF00FF00'/>"
        L"<Exact name='exact'/><Viaback name='cb'/><Button name='btn'/></VerticalLayout></Window>");
    windows_.push_back(w);
    w->factory = [](LPCTSTR cls) -> CControlUI* {
        if (DuiCompareNoCase(cls, L"Viaback") == 0) return new CTextUI;
        if (DuiCompareNoCase(cls, L"Button") == 0) return new CTextUI;  // must never win over the built-in
        return nullptr;
    };
    // Create builds the skin, and Pump runs the pending messages so the build and initialisation
    // finish before the checks.
    w->Create(nullptr, L"t", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 0, 0);
    Pump();
    auto* probe = static_cast<CPanelProbeUI*>(w->pm().FindControl(L"probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->GetClass(), L"PanelProbe");
    // Attributes must arrive in the order the element lists them.
    EXPECT_EQ(probe->order, (std::vector<std::wstring>{L"name", L"height", L"bkcolor"}));
    EXPECT_EQ(probe->initedAfter, 3u);  // DoInit after every attribute
    EXPECT_STREQ(w->pm().FindControl(L"exact")->GetClass(), L"LabelUI");
    EXPECT_STREQ(w->pm().FindControl(L"cb")->GetClass(), L"TextUI");
    // The callback also answers "Button" with a CTextUI, yet the built-in ButtonUI must win.
    EXPECT_STREQ(w->pm().FindControl(L"btn")->GetClass(), L"ButtonUI");
}

TEST_F(BuilderTest, BrokenSkinsGiveNullNeverACrash) {
    CPaintManagerUI pm;
    // The cases are an unclosed element, a truncated tag, an empty string, text that is not XML,
    // an Include without a source, and a file name that does not exist.
    const wchar_t* broken[] = {
        L"<Window><VerticalLayout></Window>", L"<Window",          L"", L"not xml at all",
        L"<Window><Include/></Window>",       L"missing_file.xml",
    };
    for (const wchar_t* xml : broken) {
        SCOPED_TRACE(testing::Message() << win::ToUtf8(xml));
        CDialogBuilder b;
        CControlUI* root = b.Create(xml, nullptr, nullptr, &pm);
        EXPECT_EQ(root, nullptr);
        // Deleting null does nothing; the delete only matters if a root comes back anyway.
        delete root;
    }
    // A skin that includes itself stops at the nesting limit.
    Skin("loop.xml", "<Window><VerticalLayout><Include source='loop.xml'/></VerticalLayout></Window>");
    CDialogBuilder b;
    // loop.xml includes itself; the build must still return a root once nesting stops.
    CControlUI* root = b.Create(L"loop.xml", nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);  // the manager frees the tree
}

TEST_F(BuilderTest, MutatedSkinsNeverCrash) {
    const std::wstring good =
        L"<Window size='100,100'><Font id='1' name='Sans' size='12'/><VerticalLayout inset='1,1,1,1'>"
        L"<Button name='b' text='&amp;x&#65;' height='20'/><Combo><ListLabelElement text='a'/></Combo>"
        L"<List><ListContainerElement><Label text='x'/></ListContainerElement></List>"
        L"<Edit maxchar='-5' numberonly='true'/><Slider min='9' max='1' value='50'/></VerticalLayout></Window>";
    CPaintManagerUI pm;
    // The fixed seed makes every run apply the same 300 rounds of mutations.
    unsigned seed = 12345;
    auto next = [&seed] {
        // A linear congruential step; the result keeps 15 bits, from 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        std::wstring s = good;
        for (int k = 0; k < 3; ++k) {
            size_t at = next() % s.size();
            // Each mutation either erases 1 to 8 characters, inserts one character, or replaces
            // one with a code unit below 0x300. The literal has 10 visible characters, so index 10
            // inserts its terminating null.
            switch (next() % 3) {
                case 0:
                    s.erase(at, 1 + next() % 8);
                    break;
                case 1:
                    s.insert(at, 1, L"<>'\"=&/ ;#"[next() % 11]);
                    break;
                default:
                    s[at] = static_cast<wchar_t>(next() % 0x300);
                    break;
            }
            // Keeps s non-empty, so next() % s.size() never divides by zero.
            if (s.empty()) s = L"<";
        }
        CDialogBuilder b;
        CControlUI* root = b.Create(s.c_str(), nullptr, nullptr, &pm);
        if (root) {
            pm.AttachDialog(root);  // frees the previous tree
            // Lays the mutated tree out at 100x100, so layout also runs on whatever was built.
            root->SetPos({0, 0, 100, 100}, false);
        }
    }
    // Discards the problems the mutated skins reported.
    TakeUIProblems();
}

TEST_F(BuilderTest, ResourceIndexAndStyles) {
    Skin("xml/main.xml",
         "<Window size='80,40'><Style name='big' value='height=&quot;25&quot;'/>"
         "<VerticalLayout><Label name='s' style='big'/></VerticalLayout></Window>");
    // The index maps the name XML_MAIN to xml/main.xml, so Open can be given the resource name.
    Skin("res.xml", "<Res><Xml name='XML_MAIN' file='xml/main.xml'/></Res>");
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadResource(L"res.xml"));
    TestWindow* w = Open(L"XML_MAIN");
    CControlUI* s = w->pm().FindControl(L"s");
    ASSERT_NE(s, nullptr);
    // The height of 25 comes only from the style "big" named by the label.
    EXPECT_EQ(s->GetHeight(), 25);
    EXPECT_EQ(w->GetClientSize().cx, 80);
}

}  // namespace
}  // namespace uitest
