#pragma once

// Language texts that carry a number ("%d" in the translation).

#include "platform/ui/dui_string.h"

// The text with its first "%d" replaced by the number; every other "%" stays
// as it is.
DuiLib::CDuiString FormatWithNumber(const DuiLib::CDuiString& text, int number);
