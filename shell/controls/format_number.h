#pragma once

// Language texts that carry a number ("%d" in the translation) or a name
// ("%s"). A text is never used as a printf format: a translation with
// another "%" or a second one would read arguments that are not there.

#include "platform/ui/dui_string.h"

// The text with its first "%d" replaced by the number; every other "%" stays
// as it is.
DuiLib::CDuiString FormatWithNumber(const DuiLib::CDuiString& text, int number);
// The text with its first "%s" replaced by `name`; every other "%" stays as
// it is.
DuiLib::CDuiString FormatWithText(const DuiLib::CDuiString& text, const DuiLib::CDuiString& name);
