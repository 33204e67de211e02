#pragma once

#include <memory>
#include <string>

#include "platform/ui/xml_document.h"

namespace DuiLib {

// A skin file parsed once and shared: the skins that several pages include
// (a device entry, a profile bar, a light control) are parsed at their first
// use only, and again only when the file's bytes have changed since.
// Null, with the reason in `error`, when the file cannot be read or parsed.
std::shared_ptr<const XmlDocument> LoadSkinDocument(const std::wstring& path, std::wstring& error);

}  // namespace DuiLib
