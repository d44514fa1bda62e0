// Replacing a whole file so that a crash at any moment leaves either the old or the new content:
// write a temporary file beside it, flush it to disk, rename it over the old one.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace stage {

// Replaces `path` with `bytes` atomically (temp "<path>.tmp" in the same folder, fsync, rename, fsync
// of the folder); creates missing parent folders. New files get mode 0600. On failure the old file is
// untouched, `error` (may be null) says why, and false is returned.
bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Test hook run after the temp file is written and synced, just before the rename. Returning false
// stops the replacement there, as a crash would: the temp file stays, the old file is kept.
// An empty function removes the hook.
void setBeforeRenameHookForTesting(std::function<bool(const std::string& tempPath)> hook);

} // namespace stage
