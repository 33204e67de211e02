#pragma once

// A language text's first field (a "%d" or "%s" of the translation) filled
// in. A text is never used as a printf format: a translation with another
// "%" or a second field would read arguments that are not there.

#include <string>
#include <string_view>

#include "platform/ui/dui_string.h"

// The text with its first `field` replaced by `with`; every other "%" stays
// as it is.
DuiLib::CDuiString FillFirstField(const DuiLib::CDuiString& text, std::wstring_view field, const std::wstring& with);
