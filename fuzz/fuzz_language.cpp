// Any bytes as a language file: every text must lie inside the image and end in a zero byte, and
// the UTF-8 helpers must cope with whatever the texts hold.
#include "shell/text/LanguageResource.h"
#include "shell/text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Short inputs are also tried as the text area behind an offset table made of their own bytes,
    // so that small inputs reach the lookups too.
    std::vector<uint8_t> file(data, data + size);
    if (size > 0 && size < kLanguageTextAreaStart) {
        file.resize(kLanguageTextAreaStart);
        for (size_t i = size; i < kLanguageTextAreaStart; ++i) file[i] = data[i % size] % 4;
        file.insert(file.end(), data, data + size);
    }
    (void)LanguageImage::fromBytes(data, size);
    auto image = LanguageImage::fromBytes(file.data(), file.size());
    if (!image) return 0;
    for (int id = -1; id <= kLanguageTextCount; ++id) {
        const char* text = image->text(id);
        if (!text) continue;
        std::string s(text); // reads up to the terminator: must stay inside the image
        int characters = StrUtil::UTF8Length(s);
        std::string cut = StrUtil::getSubString(s, characters / 3, characters);
        if (cut.size() > s.size()) __builtin_trap();
    }
    return 0;
}
