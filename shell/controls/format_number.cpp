/*
 * Gives a language text with its first "%d" replaced by the number's digits.
 */
#include "shell/controls/format_number.h"

#include <string>

#include "shell/controls/first_field.h"

DuiLib::CDuiString FormatWithNumber(const DuiLib::CDuiString& text, int number) {
    return FillFirstField(text, L"%d", std::to_wstring(number));
}
