// The language table. A reload builds the new image before the old one goes, so a failed load
// leaves the slot as it was; texts are bounds-checked against the file they come from.
#include "shell/text/LanguageResource.h"

#include "stage/services/FileUtils.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Holds one text image per language slot and looks texts up by number in the current one. A file's
// bytes are copied and their offsets decoded by fromBytes, and the finished image then enters the
// current slot. Pointers from LoadString lie inside that image and end with it; LoadText gives a
// copy.
struct LanguageTable {
    std::array<std::unique_ptr<LanguageImage>, kLanguageSlotCount> slots;
    int current = 0;
};

LanguageTable& Table() {
    static LanguageTable table;
    return table;
}

} // namespace

std::unique_ptr<LanguageImage> LanguageImage::fromBytes(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kLanguageTextAreaStart) return nullptr;
    std::unique_ptr<LanguageImage> image(new (std::nothrow) LanguageImage());
    if (!image) return nullptr;
    image->m_image.reset(new (std::nothrow) char[size + 1]);
    image->m_offsets.reset(new (std::nothrow) int32_t[kLanguageTextCount]);
    if (!image->m_image || !image->m_offsets) return nullptr;
    std::memcpy(image->m_image.get(), bytes, size);
    image->m_image[size] = '\0'; // a last text without its zero byte still ends inside the image
    image->m_size = size;
    for (int k = 0; k < kLanguageTextCount; ++k) {
        // Each offset is two bytes, low byte first, counted from the start of the text area: bytes
        // 16 and 2 give 16 + 512 = 528, plus that start.
        image->m_offsets[k] = bytes[2 * k] + 256 * bytes[2 * k + 1] + static_cast<int32_t>(kLanguageTextAreaStart);
    }
    return image;
}

const char* LanguageImage::text(int id) const {
    if (id < 0 || id >= kLanguageTextCount) return nullptr;
    size_t position = static_cast<size_t>(m_offsets[id]);
    // Offsets are checked on use, not on loading, so a bad one costs a single text and not the
    // whole table.
    if (position >= m_size) return nullptr;
    return m_image.get() + position;
}

void InitString() {
    for (auto& slot : Table().slots) slot.reset();
}

bool SetCurrentLanguage(int language) {
    LanguageTable& table = Table();
    // False also means the language was already current, not only that it is out of range. A
    // switch loads nothing; LoadString fills an empty slot when first asked.
    if (language < 0 || language >= kLanguageSlotCount || language == table.current) return false;
    table.current = language;
    return true;
}

int GetCurrentLanguage() { return Table().current; }

bool LoadLanguageResource(unsigned n) {
    char path[64];
    std::snprintf(path, sizeof path, "lang/res_lang%u.txt", n);
    return LoadResourceFromFile(path);
}

bool LoadResourceFromFile(const char* path) {
    if (!path) return false;
    auto bytes = stage::FileUtils::instance().readAsset(path);
    if (!bytes) return false;
    std::unique_ptr<LanguageImage> image = LanguageImage::fromBytes(bytes->data(), bytes->size());
    if (!image) return false;
    LanguageTable& table = Table();
    // The file goes into the current slot whatever its number, and the image held there before is
    // freed.
    table.slots[table.current] = std::move(image);
    return true;
}

const char* LoadString(int id) {
    if (id < 0 || id >= kLanguageTextCount) return nullptr;
    LanguageTable& table = Table();
    // A failed load leaves the slot empty, so the next call tries the file again.
    if (!table.slots[table.current] && !LoadLanguageResource(static_cast<unsigned>(table.current))) return nullptr;
    return table.slots[table.current]->text(id);
}

std::string LoadText(int id) {
    const char* text = LoadString(id);
    return text ? std::string(text) : std::string();
}

void ReleaseString() { InitString(); }
