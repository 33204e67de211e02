// The mouse page's button-assignment list: the secondary key list, the
// selection of a button for editing, and the captions shown as the buttons' tooltips and the rows of
// "device_setkeyinfo_list".
#include <utility>
#include <vector>

#include "devices/corvane_mouse_device.h"
#include "devices/mouse_button_captions.h"
#include "pages/key_set_control_ui.h"
#include "link/base/key_tables.h"
#include "platform/ui/controls.h"
#include "platform/ui/resource_manager.h"
#include "shell/controls/device_key_button_ui.h"

using namespace DuiLib;

namespace {

// Name of a label on the page that Translate uses to turn a resource text key into shown text.
constexpr wchar_t kTextProbe[] = L"text_test";
constexpr wchar_t kInfoList[] = L"device_setkeyinfo_list";
constexpr int kRowHeight = 25;
constexpr int kNameWidth = 200;
constexpr int kCaptionWidth = 180;
constexpr DWORD kNameColor = 0xFFFFFFFF;
constexpr DWORD kCaptionColor = 0xFF0099FF;
constexpr UINT kCaptionStyleFlag = 0x8000;
// Light modes from this code up are user-defined and are named from m_userLightNames; lower modes
// index m_defaultLightNames.
constexpr uint8_t kFirstCustomMode = 10;

// A row of the list: the button's name and its function's caption.
CListContainerElementUI* MakeRow() {
    auto* row = new CListContainerElementUI();
    row->SetFixedHeight(kRowHeight);
    auto* name = new CLabelUI();
    name->SetFixedWidth(kNameWidth);
    name->SetTextColor(kNameColor);
    auto* caption = new CLabelUI();
    caption->SetFixedWidth(kCaptionWidth);
    caption->SetTextColor(kCaptionColor);
    caption->SetTextStyle(caption->GetTextStyle() | kCaptionStyleFlag);
    row->Add(name);
    row->Add(caption);
    // Rows start hidden and disabled; SetKeyButtonInfo fills each one and shows it according to
    // its button's visibility flag.
    row->SetVisible(false);
    row->SetEnabled(false);
    return row;
}

CListUI* FindInfoList(CContainerUI& page) {
    CControlUI* c = page.FindSubControl(kInfoList);
    // Null when the page has no control of that name or the control is not a list.
    return c ? static_cast<CListUI*>(c->GetInterface(L"List")) : nullptr;
}

}  // namespace

// --- The key list -----------------------------------------------------------------------

void CCorvaneMouseDevice::SetSecondaryKeyList(const std::vector<KeyListEntry>& keys) {
    // The list is kept on the device and also handed to the profile, so the two copies stay the
    // same.
    m_secondaryKeyList = keys;
    m_profile.SetOtherKeyList(keys);
}

void CCorvaneMouseDevice::SelectKey(int position) {
    CCorvaneUSBDevice::SelectKey(position);
    if (!m_pKeySetControl) return;
    m_pKeySetControl->ShowKeySetLayout(true);
    // The key-set layout is shown for any position, but an assignment is loaded only for an index
    // inside the page's key list.
    if (position >= 0 && size_t(position) < m_keys.Page().size())
        m_pKeySetControl->SetKeyAssignment(m_keys.Page()[size_t(position)]);
}

// --- Captions ------------------------------------------------------------------------------

CDuiString CCorvaneMouseDevice::Translate(const wchar_t* key) {
    if (!key) return CDuiString();
    CControlUI* label = FindSubControl(kTextProbe);
    // Without the probe label, the resource manager's text is returned. With it, the label
    // resolves the key in resource-text mode and its text is read back, which leaves the key's
    // text on the label.
    if (!label) return CResourceManager::GetInstance()->GetText(key);
    label->SetResourceText(true);
    label->SetText(key);
    return label->GetText();
}

bool CCorvaneMouseDevice::KeyCaption(const KeyFunction& function, CDuiString* caption) {
    const MouseCaptionTexts texts{[this](const wchar_t* key) { return Translate(key); }, &m_macroNames};
    // The caller uses the caption only when this returns true.
    return MouseButtonCaption(function, texts, caption);
}

void CCorvaneMouseDevice::RefreshKeyInfoList() {
    CListUI* list = FindInfoList(*this);
    // The list is emptied and then rebuilt by SetKeyButtonInfo, one key at a time, so only keys
    // with a caption get a row filled.
    if (list) list->RemoveAll();
    const std::vector<KeyListEntry> keys = m_keys.Page();
    for (size_t i = 0; i < keys.size(); ++i) {
        CDuiString caption;
        if (KeyCaption(keys[i].current.function, &caption)) SetKeyButtonInfo(int(i), caption);
    }
    UpdateLogoTooltip();
    if (list) {
        list->SetVisible(true);
        list->Invalidate();
    }
}

void CCorvaneMouseDevice::SetKeyButtonInfo(int position, const CDuiString& caption) {
    // An out-of-range position, or one without a button, changes neither a tooltip nor the list.
    if (position < 0 || size_t(position) >= m_keyButtons.size() || !m_keyButtons[size_t(position)]) return;
    CDeviceKeyButtonUI* button = m_keyButtons[size_t(position)];
    // Only the first kMouseButtonCount positions have a name in MouseButtonNameTable; later ones
    // get an empty title.
    const CDuiString title = position < kMouseButtonCount ? Translate(MouseButtonNameTable[position]) : CDuiString();
    button->SetUserToolTitle(title);
    button->SetUserToolText(caption);

    CListUI* list = FindInfoList(*this);
    if (!list) return;
    while (list->GetCount() < position + 1) list->Add(MakeRow());
    // Rows are padded so the list index equals the position. For example, position 3 on an empty
    // list adds four rows, and rows 0 to 2 stay hidden until their own call fills them.
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(position)->GetInterface(L"Container"));
    if (!row) return;
    if (CControlUI* name = row->GetItemAt(0)) name->SetText(title);
    if (CControlUI* text = row->GetItemAt(1)) text->SetText(caption);
    // The button's own flag: the list is filled while the page may still be hidden.
    row->SetVisible(button->IsVisibleFlag());
}

void CCorvaneMouseDevice::UpdateLogoTooltip() {
    if (!m_pLogoButton) return;
    // The tooltip shows both translated headings, then the name of the current mode appended to
    // the second line.
    CDuiString text = Translate(L"Light_Set") + L"\n" + Translate(L"Overall_Light_Set");
    // The name of the mode the light thread runs.
    const uint8_t mode = m_copyMode.load();
    // For example, mode 12 takes m_userLightNames[2]. A mode past either list adds no name.
    if (mode >= kFirstCustomMode) {
        if (size_t(mode - kFirstCustomMode) < m_userLightNames.size())
            text += m_userLightNames[mode - kFirstCustomMode];
    } else if (mode < m_defaultLightNames.size()) {
        text += Translate(m_defaultLightNames[mode].GetData());
    }
    m_pLogoButton->SetUserToolTitle(L"Logo");
    m_pLogoButton->SetUserToolText(text);
}
