// Moving a file to the system's trash, so that a removal can be undone by the user.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veilmark::crypto {

// Moves `file` to the user's trash (freedesktop Trash, or the Recycle Bin on Windows).
// False when the trash cannot take it; the file then stays where it is and `why` (when
// given) says what went wrong. Never removes the file any other way.
bool MoveToTrash(const std::filesystem::path& file, std::string* why = nullptr);

// Moves all of `files` to the trash in one operation, so that where the Recycle Bin cannot
// take some of them Windows asks once (with "for all") rather than once per file. Element i
// of the result is true when files[i] went; one still present was kept, and `whys[i]` says
// why. Never removes a file any other way.
std::vector<bool> MoveAllToTrash(const std::vector<std::filesystem::path>& files,
                                 std::vector<std::string>& whys);

}  // namespace veilmark::crypto
