/*
 * Builds a control tree from a skin XML document. Create loads XML text or a skin file into m_doc,
 * and Parse then applies a Window root's attributes and resource children to the paint manager. It
 * hands the element children to ParseChildren, which recursively creates controls through
 * CreateByName, applies defaults and attributes, and adds each control to its parent container.
 * Include elements are built by a fresh builder, bounded by a thread-local depth counter that
 * every builder on the thread shares. The callback must be stored before parsing, because
 * CreateByName and the Include sub-builds read it.
 */
#include "platform/ui/dialog_builder.h"

#include "platform/ui/container.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/resource_manager.h"
#include "platform/ui/skin_document_cache.h"
#include "platform/ui/ui_log.h"
#include "platform/ui/window.h"
#include "platform/ui/xml_document.h"

namespace DuiLib {

namespace {

// Nesting of Include sub-builds on this thread, shared by every CDialogBuilder instance;
// ParseChildren raises it before each sub-build and lowers it after, so it returns to its earlier
// value.
thread_local int g_includeDepth = 0;
constexpr int kMaxIncludeDepth = 16;
// ParseChildren rejects only depth greater than this, so levels 0 through 200 are built.
constexpr int kMaxElementDepth = 200;

// Case-insensitive equality for element and attribute names, so "window" matches "Window".
bool Is(const std::wstring& a, const wchar_t* b) { return DuiCompareNoCase(a.c_str(), b) == 0; }

}  // namespace

CControlFactory* CControlFactory::GetInstance() {
    // A function-local static, so the one registry is constructed on first use.
    static CControlFactory factory;
    return &factory;
}

void CControlFactory::RegistControl(CDuiString name, CreateClass fn) {
    // A null create function is ignored; registering a name again replaces the earlier function.
    if (fn) m_mapControl[name] = fn;
}

CControlUI* CControlFactory::CreateControl(CDuiString name) {
    auto it = m_mapControl.find(name);
    return it == m_mapControl.end() ? nullptr : it->second();
}

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

CControlUI* CDialogBuilder::CreateBuiltin(LPCTSTR cls) {
    struct Entry {
        const wchar_t* name;
        CControlUI* (*make)();
    };
    // Searched linearly and case-insensitively; each entry returns a new control that nothing owns
    // yet.
    static const Entry kBuiltins[] = {
        {L"Control", [] { return new CControlUI; }},
        {L"Container", [] { return static_cast<CControlUI*>(new CContainerUI); }},
        {L"VerticalLayout", [] { return static_cast<CControlUI*>(new CVerticalLayoutUI); }},
        {L"HorizontalLayout", [] { return static_cast<CControlUI*>(new CHorizontalLayoutUI); }},
        {L"TabLayout", [] { return static_cast<CControlUI*>(new CTabLayoutUI); }},
        {L"Label", [] { return static_cast<CControlUI*>(new CLabelUI); }},
        {L"Text", [] { return static_cast<CControlUI*>(new CTextUI); }},
        {L"Button", [] { return static_cast<CControlUI*>(new CButtonUI); }},
        {L"Option", [] { return static_cast<CControlUI*>(new COptionUI); }},
        {L"CheckBox", [] { return static_cast<CControlUI*>(new CCheckBoxUI); }},
        {L"Edit", [] { return static_cast<CControlUI*>(new CEditUI); }},
        {L"RichEdit", [] { return static_cast<CControlUI*>(new CRichEditUI); }},
        {L"Progress", [] { return static_cast<CControlUI*>(new CProgressUI); }},
        {L"Slider", [] { return static_cast<CControlUI*>(new CSliderUI); }},
        {L"Combo", [] { return static_cast<CControlUI*>(new CComboUI); }},
        {L"List", [] { return static_cast<CControlUI*>(new CListUI); }},
        {L"ListLabelElement", [] { return static_cast<CControlUI*>(new CListLabelElementUI); }},
        {L"ListTextElement", [] { return static_cast<CControlUI*>(new CListTextElementUI); }},
        {L"ListContainerElement", [] { return static_cast<CControlUI*>(new CListContainerElementUI); }},
        {L"ColorPalette", [] { return static_cast<CControlUI*>(new CColorPaletteUI); }},
        {L"ScrollBar", [] { return static_cast<CControlUI*>(new CScrollBarUI); }},
    };
    for (const auto& e : kBuiltins)
        if (DuiCompareNoCase(cls, e.name) == 0) return e.make();
    return nullptr;
}

CControlUI* CDialogBuilder::CreateByName(const CDuiString& name) {
    // Lookup order, for example with "MyWidget": the built-in table, then the callback, then the
    // factory under "MyWidget", and finally under "CMyWidgetUI". "Button" stops at the built-ins.
    if (CControlUI* c = CreateBuiltin(name)) return c;
    if (m_pCallback)
        if (CControlUI* c = m_pCallback->CreateControl(name)) return c;
    CControlFactory* f = CControlFactory::GetInstance();
    if (CControlUI* c = f->CreateControl(name)) return c;
    return f->CreateControl(L"C" + name + L"UI");
}

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent) {
    // Clearing both first means that a failed load leaves no earlier document for the second
    // Create overload to rebuild.
    m_sError.Empty();
    m_doc.reset();
    CDuiString src(xml);
    CDuiString trimmed = src;
    trimmed.TrimLeft();
    std::wstring error;
    // Text whose first character after leading whitespace is '<' is parsed as XML. Any other
    // non-empty string is resolved as a resource-index entry or a path, and empty input leaves
    // m_doc null.
    if (trimmed.GetAt(0) == L'<') {
        auto text = std::make_shared<XmlDocument>();
        if (text->LoadFromString(trimmed.str()))
            m_doc = text;
        else
            error = text->Error();
    } else if (!src.IsEmpty()) {
        LPCTSTR mapped = CResourceManager::GetInstance()->GetXmlPath(src);
        // An entry of the resource index takes precedence over treating the string as a path.
        m_doc = LoadSkinDocument(ResolveSkinPathUI(mapped ? mapped : src.GetData()).str(), error);
    }
    if (!m_doc) {
        // Quotes at most 80 characters of the source, so inline XML text does not flood the
        // message.
        m_sError = CDuiString(L"skin ") + src.Left(80) + L": " + error.c_str();
        ReportUIProblem(m_sError);
        return nullptr;
    }
    return Create(pCallback, pManager, pParent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager, CControlUI* pParent) {
    // Rebuilds from the retained document; the callback is stored for CreateByName and for Include
    // sub-builds.
    if (!m_doc || !m_doc->Root()) return nullptr;
    m_pCallback = pCallback;
    return Parse(m_doc->Root(), pParent, pManager);
}

void CDialogBuilder::ApplyWindow(const XmlNode* node, CPaintManagerUI* pm) {
    // Attributes are applied in document order; an unknown name is reported, but the rest are
    // still applied.
    for (const auto& a : node->attributes) {
        const std::wstring& n = a.first;
        LPCTSTR v = a.second.c_str();
        if (Is(n, L"size")) {
            SIZE s = ParseSizeUI(v);
            pm->SetInitSize(s.cx, s.cy);
        } else if (Is(n, L"caption"))
            pm->SetCaptionRect(ParseRectUI(v));
        else if (Is(n, L"sizebox"))
            pm->SetSizeBox(ParseRectUI(v));
        else if (Is(n, L"mininfo")) {
            SIZE s = ParseSizeUI(v);
            pm->SetMinInfo(s.cx, s.cy);
        } else if (Is(n, L"maxinfo")) {
            SIZE s = ParseSizeUI(v);
            pm->SetMaxInfo(s.cx, s.cy);
        } else if (Is(n, L"roundcorner")) {
            SIZE s = ParseSizeUI(v);
            pm->SetRoundCorner(s.cx, s.cy);
            // Also passed to the native window when one is attached, so the shape applies to a
            // window that already exists.
            if (pm->GetWindow()) pm->GetWindow()->SetRoundCorner(s.cx, s.cy);
        } else if (Is(n, L"defaultbutton")) {
            pm->SetDefaultButtonNames(v);
        } else if (Is(n, L"cancelbutton")) {
            pm->SetCancelButtonNames(v);
        } else if (Is(n, L"showdirty") || Is(n, L"bktrans") || Is(n, L"layered") || Is(n, L"opacity") ||
                   Is(n, L"alpha") || Is(n, L"disabledfontcolor") || Is(n, L"defaultfontcolor") ||
                   Is(n, L"selectedcolor") || Is(n, L"linkfontcolor") || Is(n, L"linkhoverfontcolor")) {
            // Accepted; they change nothing here.
        } else {
            ReportUIProblem(CDuiString(L"unknown Window attribute ") + n);
        }
    }
    // Only Font, Default, Style and Image children are handled here; ParseChildren skips these
    // four names and builds the rest.
    for (const auto& child : node->children) {
        const XmlNode* c = child.get();
        if (Is(c->name, L"Font")) {
            const wchar_t* id = c->Attribute(L"id");
            const wchar_t* name = c->Attribute(L"name");
            int size = ParseIntUI(c->Attribute(L"size"));
            bool bold = ParseBoolUI(c->Attribute(L"bold"));
            bool underline = ParseBoolUI(c->Attribute(L"underline"));
            bool italic = ParseBoolUI(c->Attribute(L"italic"));
            bool shared = ParseBoolUI(c->Attribute(L"shared"));
            // A font marked default is set as the default and, when it also has an id, added under
            // that id; a font with neither is dropped.
            if (ParseBoolUI(c->Attribute(L"default"))) pm->SetDefaultFont(name, size, bold, underline, italic, shared);
            if (id) pm->AddFont(ParseIntUI(id), name, size, bold, underline, italic, shared);
        } else if (Is(c->name, L"Default")) {
            const wchar_t* name = c->Attribute(L"name");
            const wchar_t* value = c->Attribute(L"value");
            if (name && value) pm->AddDefaultAttributeList(name, value, ParseBoolUI(c->Attribute(L"shared")));
        } else if (Is(c->name, L"Style")) {
            const wchar_t* name = c->Attribute(L"name");
            const wchar_t* value = c->Attribute(L"value");
            if (name && value) pm->AddStyle(name, value, ParseBoolUI(c->Attribute(L"shared")));
        } else if (Is(c->name, L"Image")) {
            const wchar_t* name = c->Attribute(L"name");
            if (name) pm->AddImage(name, c->Attribute(L"restype"), ParseColorUI(c->Attribute(L"mask")));
        }
    }
}

CControlUI* CDialogBuilder::Parse(const XmlNode* root, CControlUI* pParent, CPaintManagerUI* pm) {
    if (Is(root->name, L"Window")) {
        if (pm) ApplyWindow(root, pm);
        return ParseChildren(root, pParent, pm, 0);
    }
    // A skin whose root is a control: the root itself is the tree.
    XmlNode holder;
    holder.name = L"#root";
    // Borrow the root without copying: wrap it for the child loop.
    struct Borrow {
        XmlNode& h;
        ~Borrow() {
            for (auto& c : h.children) c.release();
        }
    } borrow{holder};
    holder.children.emplace_back(const_cast<XmlNode*>(root));
    return ParseChildren(&holder, pParent, pm, 0);
}

CControlUI* CDialogBuilder::ParseChildren(const XmlNode* node, CControlUI* pParent, CPaintManagerUI* pm, int depth) {
    CControlUI* first = nullptr;
    // Guards against unbounded recursion from deeply nested elements.
    if (depth > kMaxElementDepth) {
        ReportUIProblem(L"skin nested too deeply");
        return nullptr;
    }
    for (const auto& childPtr : node->children) {
        const XmlNode* c = childPtr.get();
        if (Is(c->name, L"Font") || Is(c->name, L"Default") || Is(c->name, L"Image") || Is(c->name, L"Style")) continue;
        if (Is(c->name, L"Include")) {
            const wchar_t* source = c->Attribute(L"source");
            // A missing count means 1; a count of zero or less builds nothing, and the loop stops
            // at 1000 repeats.
            int count = c->Attribute(L"count") ? ParseIntUI(c->Attribute(L"count")) : 1;
            if (!source || g_includeDepth >= kMaxIncludeDepth) {
                ReportUIProblem(L"Include without source or nested too deeply");
                continue;
            }
            for (int i = 0; i < count && i < 1000; ++i) {
                ++g_includeDepth;
                CDialogBuilder sub;
                // A fresh builder keeps this builder's m_doc and error untouched. It shares the
                // callback, manager and parent, so included controls are added to pParent
                // directly.
                CControlUI* made = sub.Create(source, nullptr, m_pCallback, pm, pParent);
                --g_includeDepth;
                // Only the first included control can become the result; a failed sub-build ends
                // the remaining repeats.
                if (!first) first = made;
                if (!made) break;
            }
            continue;
        }
        CControlUI* control = CreateByName(c->name);
        if (!control) {
            ReportUIProblem(CDuiString(L"unknown element ") + c->name + L" (line " + std::to_wstring(c->line) + L")");
            continue;
        }
        // Child controls are built and added before this control receives its manager and
        // attributes.
        if (!c->children.empty()) ParseChildren(c, control, pm, depth + 1);
        if (pm) control->SetManager(pm, nullptr, false);
        if (pm) {
            // Defaults registered for the element name are applied before the element's own
            // attributes, so the element's attributes override them.
            LPCTSTR defaults = pm->GetDefaultAttributeList(c->name.c_str());
            if (defaults) control->ApplyAttributeList(defaults);
        }
        for (const auto& a : c->attributes) control->SetAttribute(a.first.c_str(), a.second.c_str());
        if (pParent) {
            auto* container = static_cast<IContainerUI*>(pParent->GetInterface(L"IContainer"));
            // A parent without the IContainer interface, or one whose Add refuses the control,
            // causes the new control to be deleted.
            if (!container || !container->Add(control)) {
                ReportUIProblem(CDuiString(L"element ") + c->name + L" cannot be placed in " + pParent->GetClass());
                delete control;
                continue;
            }
        } else if (first) {
            // A second top-level control with nowhere to go.
            ReportUIProblem(CDuiString(L"extra top-level element ") + c->name + L" ignored");
            delete control;
            continue;
        }
        if (!first) first = control;
    }
    // The first control created or included at this level, or null when none was.
    return first;
}

}  // namespace DuiLib
