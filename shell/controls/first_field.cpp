#include "shell/controls/first_field.h"

DuiLib::CDuiString FillFirstField(const DuiLib::CDuiString& text, std::wstring_view field, const std::wstring& with) {
    std::wstring result(text.GetData());
    const std::size_t at = result.find(field);
    if (at != std::wstring::npos) result.replace(at, field.size(), with);
    return DuiLib::CDuiString(result);
}
