// Texts by number: the language files ("lang/res_lang%d.txt"), the table of loaded languages
// and lookup of text 0 .. 448 of the current language.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Number of texts in every language file, and of language slots.
constexpr int kLanguageTextCount = 449;
constexpr int kLanguageSlotCount = 40;
// The text area starts after 449 little-endian 16-bit offsets.
constexpr size_t kLanguageTextAreaStart = 2 * kLanguageTextCount;

// One loaded language file: its image (with one extra zero byte after it) and the byte position
// of each text in it.
class LanguageImage {
public:
    // Builds the image of a language file from its bytes; null when the bytes are too short for the
    // offset table or memory cannot be had.
    static std::unique_ptr<LanguageImage> fromBytes(const uint8_t* bytes, size_t size);
    // Text `id`, zero-terminated; null when id is outside 0 .. 448 or its position is past the file.
    const char* text(int id) const;
    size_t fileSize() const { return m_size; }

private:
    LanguageImage() = default;
    std::unique_ptr<int32_t[]> m_offsets;
    std::unique_ptr<char[]> m_image;
    size_t m_size = 0;
};

// Marks every slot empty (anything still loaded is released).
void InitString();
// Makes `language` current; false (nothing changes) when it is outside 0 .. 39 or already current.
bool SetCurrentLanguage(int language);
// The current language number (0 unless changed).
int GetCurrentLanguage();
// Loads "lang/res_lang<n>.txt" from the assets into the slot of the current language.
bool LoadLanguageResource(unsigned n);
// Loads the language file at this asset path into the slot of the current language; false when it
// cannot be read or is too short (the slot then keeps what it had).
bool LoadResourceFromFile(const char* path);
// Text `id` of the current language, loading its file first if needed; null when missing. The
// pointer lasts until the next load, so copy it at once (LoadText does).
const char* LoadString(int id);
// Text `id` as a string; empty when missing.
std::string LoadText(int id);
// Releases every slot.
void ReleaseString();
