/*
 * Fills only the first field of a language text, by plain search and replace: FillFirstField finds
 * the first "%d" or "%s" and puts a number's decimal digits or a name in its place, leaving the
 * rest as it is.
 */
#include "shell/controls/first_field.h"

#include <string>
#include <string_view>

namespace {

DuiLib::CDuiString FillFirstField(const DuiLib::CDuiString& text, std::wstring_view field, const std::wstring& with) {
    std::wstring result(text.GetData());
    const std::size_t at = result.find(field);
    // With no field in the text, it comes back unchanged: "Done" with 5 stays "Done".
    if (at != std::wstring::npos) result.replace(at, field.size(), with);
    return DuiLib::CDuiString(result);
}

}  // namespace

DuiLib::CDuiString FormatWithNumber(const DuiLib::CDuiString& text, int number) {
    return FillFirstField(text, L"%d", std::to_wstring(number));
}

DuiLib::CDuiString FormatWithText(const DuiLib::CDuiString& text, const DuiLib::CDuiString& name) {
    return FillFirstField(text, L"%s", name.GetData());
}
