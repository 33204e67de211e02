#pragma once

// Language texts that carry a name ("%s" in the translation).

#include "platform/ui/dui_string.h"

// The text with its first "%s" replaced by `name`; every other "%" stays as
// it is.
DuiLib::CDuiString FormatWithText(const DuiLib::CDuiString& text, const DuiLib::CDuiString& name);
