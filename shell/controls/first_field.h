#pragma once

// Language texts with a field (a "%d" or "%s" of the translation) filled in.
// A text is never used as a printf format: a translation with another "%" or
// a second field would read arguments that are not there. Only the first
// field is filled; every other "%" stays as it is.

#include "platform/ui/dui_string.h"

// Texts that carry a number: the first "%d" replaced by it.
DuiLib::CDuiString FormatWithNumber(const DuiLib::CDuiString& text, int number);
// Texts that carry a name: the first "%s" replaced by it.
DuiLib::CDuiString FormatWithText(const DuiLib::CDuiString& text, const DuiLib::CDuiString& name);
