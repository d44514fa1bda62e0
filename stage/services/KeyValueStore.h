// The persistent key/value store: booleans, integers and strings by key, saved to one file that
// is replaced atomically on every flush (a crash mid-write keeps the previous file).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace stage {

class KeyValueStore {
public:
    static KeyValueStore& instance();
    // Points the store at its file and loads it (missing or damaged file: empty store).
    void open(const std::string& path);
    const std::string& path() const { return path_; }

    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool has(const std::string& key) const;

    using Value = std::variant<bool, int, std::string>;

    // Setters save at once, one write each.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // One key's new value; no value removes the key.
    struct Change {
        std::string key;
        std::optional<Value> value;
    };
    // Applies every change and saves them in one atomic write, so that keys that belong together
    // (a user name and its password) are never found on disk half old, half new.
    void apply(const std::vector<Change>& changes);
    const std::map<std::string, Value>& entries() const { return entries_; }

    // The file format, one entry a line: "b key=true", "i key=-3", "s key=text", with '\', '=',
    // line breaks, tabs and control bytes in keys and values written as escapes (\\ \= \n \r \t \x01).
    // Reads text in that format; damaged lines are skipped, the last of equal keys wins.
    static std::map<std::string, Value> parse(std::string_view text);
    // Writes entries in that format (parse(serialize(e)) == e for every map).
    static std::string serialize(const std::map<std::string, Value>& entries);

private:
    void save();
    std::string path_;
    std::map<std::string, Value> entries_;
};

} // namespace stage
