// The key/value store: a map in memory, written out whole after every change through an atomic
// replacement, in a line format a person can read and edit.
#include "stage/services/KeyValueStore.h"

#include "stage/base/Log.h"
#include "stage/services/AtomicFile.h"
#include "stage/services/ReadFile.h"

#include <charconv>
#include <optional>

namespace stage {
namespace {

// Keeps typed entries in a map and mirrors them to one text file. open reads the file and parse
// turns its lines into entries; the getters then work on the map alone. Each setter, remove and
// apply change the map first and call save, which serializes the whole map and hands it to
// replaceFileAtomically. Escaping ties the two directions together: appendEscaped leaves no bare
// '=' or line break inside a key or value, so parse can split on them. Until open has given a
// path, changes stay in memory.
constexpr std::string_view kHeader = "# stage key/value store: one entry a line, b/i/s type, key=value\n";

// Control bytes without a short escape become \x and two hex digits, so 0x1F is written as \x1f.
// Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable; the unsigned copy matters
// here, as a signed char would make them negative and so less than 0x20.
void appendEscaped(std::string& out, std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '=': out += "\\="; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes appendEscaped; an unknown or cut escape makes the whole field unreadable.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has none
        // and is refused.
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case '=': out += '='; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // i stands on the 'x', so both digits must lie at i + 1 and i + 2: "\x01" has length 4
            // and passes with i = 1, while "\x0" has length 3 and is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexDigit(text[i + 1]);
            int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// Position of the first '=' at or after `from` that is not part of an escape.
size_t separatorOf(std::string_view line, size_t from) {
    for (size_t i = from; i < line.size(); ++i) {
        // Skips the character after a backslash, whatever it is. In "s a\=b=c" the '=' at 4 is
        // passed over and 6 is returned, giving the key "a=b" and the value "c".
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string_view::npos;
}

// Reads a value of the given type into `out`; false when the text is not one.
bool parseValue(char type, std::string_view raw, KeyValueStore::Value& out) {
    switch (type) {
    case 'b':
        if (raw != "true" && raw != "false") return false;
        out = raw == "true";
        return true;
    case 'i': {
        if (raw.empty() || raw.front() == '+') return false;
        int v = 0;
        // The whole text must be one number that fits an int: "12px" stops before the end and
        // 2147483648 is out of range, so both are refused.
        auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec != std::errc() || end != raw.data() + raw.size()) return false;
        out = v;
        return true;
    }
    case 's': {
        auto text = unescape(raw);
        if (!text) return false;
        out = std::move(*text);
        return true;
    }
    default: return false;
    }
}

} // namespace

// Works line by line and drops a line at the first check it fails, so one damaged entry does not
// cost the others. The last line needs no line break.
std::map<std::string, KeyValueStore::Value> KeyValueStore::parse(std::string_view text) {
    std::map<std::string, Value> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;

        // "<type> <key>=<value>"; a '=' inside a key is escaped, so the first bare one splits.
        if (line.size() < 3 || line[1] != ' ') continue;
        size_t eq = separatorOf(line, 2);
        if (eq == std::string_view::npos) continue;
        auto key = unescape(line.substr(2, eq - 2));
        if (!key) continue;
        Value value;
        // The header line gets this far, since it has a space at index 1 and a '=' in "key=value";
        // it is dropped here because '#' is no known type.
        if (!parseValue(line[0], line.substr(eq + 1), value)) continue;
        entries.insert_or_assign(std::move(*key), std::move(value));
    }
    return entries;
}

std::string KeyValueStore::serialize(const std::map<std::string, Value>& entries) {
    std::string out(kHeader);
    // The map iterates in key order, so equal maps give identical text whatever order the keys
    // were set in.
    for (const auto& [key, value] : entries) {
        if (const bool* b = std::get_if<bool>(&value)) {
            out += "b ";
            appendEscaped(out, key);
            out += *b ? "=true" : "=false";
        } else if (const int* i = std::get_if<int>(&value)) {
            out += "i ";
            appendEscaped(out, key);
            out += '=';
            out += std::to_string(*i);
        } else {
            out += "s ";
            appendEscaped(out, key);
            out += '=';
            appendEscaped(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    return out;
}

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

void KeyValueStore::open(const std::string& path) {
    // The path is kept even when nothing can be read, so the first change creates the file. Lines
    // that parse skipped are not kept and vanish from the file at the next save.
    path_ = path;
    entries_.clear();
    auto text = readWholeFile(path);
    if (!text) return; // first run (no file yet), or nothing readable there
    entries_ = parse(*text);
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    // Types are not converted: a key stored as an int yields the fallback here although has() says
    // true. The other getters do the same.
    const bool* v = std::get_if<bool>(&it->second);
    return v ? *v : fallback;
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

bool KeyValueStore::has(const std::string& key) const { return entries_.count(key) != 0; }

void KeyValueStore::setBool(const std::string& key, bool value) {
    entries_.insert_or_assign(key, Value(value));
    save();
}

void KeyValueStore::setInt(const std::string& key, int value) {
    entries_.insert_or_assign(key, Value(value));
    save();
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    entries_.insert_or_assign(key, Value(value));
    save();
}

void KeyValueStore::remove(const std::string& key) {
    // Removing an unknown key writes nothing.
    if (entries_.erase(key)) save();
}

// Changes are applied in order, so the later of two for one key wins. Setting a key counts as a
// change even if the value is the same; a list that only removes unknown keys causes no write.
void KeyValueStore::apply(const std::vector<Change>& changes) {
    bool changed = false;
    for (const Change& change : changes) {
        if (change.value) {
            entries_.insert_or_assign(change.key, *change.value);
            changed = true;
        } else if (entries_.erase(change.key)) {
            changed = true;
        }
    }
    if (changed) save();
}

// A failed write is logged and not passed on to the caller. The map keeps the change, and as every
// save writes all entries, the next one that succeeds brings the file up to date.
void KeyValueStore::save() {
    if (path_.empty()) return; // not opened: a store in memory only
    std::string error;
    // Values may be secrets in protected form, so the log names only the file.
    if (!replaceFileAtomically(path_, serialize(entries_), &error)) logError("key/value store not saved: " + error);
}

} // namespace stage
