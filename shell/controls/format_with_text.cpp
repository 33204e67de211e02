/*
 * Gives a language text with its first "%s" replaced by the name.
 */
#include "shell/controls/format_with_text.h"

#include "shell/controls/first_field.h"

DuiLib::CDuiString FormatWithText(const DuiLib::CDuiString& text, const DuiLib::CDuiString& name) {
    return FillFirstField(text, L"%s", name.GetData());
}
