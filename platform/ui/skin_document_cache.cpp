#include "platform/ui/skin_document_cache.h"

#include <map>
#include <mutex>

namespace DuiLib {

namespace {

struct CachedSkin {
    std::string bytes;
    std::shared_ptr<const XmlDocument> document;
};

}  // namespace

std::shared_ptr<const XmlDocument> LoadSkinDocument(const std::wstring& path, std::wstring& error) {
    static std::mutex lock;
    static std::map<std::wstring, CachedSkin> cache;
    // Reading the file is cheap beside parsing it; comparing what was read
    // tells a changed file even when its size and time of change are the same.
    std::string bytes;
    if (!ReadFileBytesUI(path, bytes)) {
        error = L"cannot read " + path;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = cache.find(path);
        if (it != cache.end() && it->second.bytes == bytes) return it->second.document;
    }
    auto document = std::make_shared<XmlDocument>();
    if (!document->LoadFromBytes(bytes)) {
        error = document->Error();
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(lock);
    cache[path] = CachedSkin{std::move(bytes), document};
    return document;
}

}  // namespace DuiLib
