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

// The steps of a replacement, in order.
enum class ReplaceStep { TempOpened, TempWritten, TempSynced, TempClosed, Renamed, FolderSynced };

// Test hook run after each step. Returning false stops the replacement right there, as a kill
// would: nothing after that step happens and nothing is cleaned up (a stray temp file may stay).
// An empty function removes the hook.
void setReplaceStepHookForTesting(std::function<bool(ReplaceStep step, const std::string& tempPath)> hook);
// The same, run only after the temp file is closed, just before the rename.
void setBeforeRenameHookForTesting(std::function<bool(const std::string& tempPath)> hook);

} // namespace stage
