#include "core/crypto/trash.h"

#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
#else
#include <gio/gio.h>
#endif

namespace veilmark::crypto {

#ifdef _WIN32

std::vector<bool> MoveAllToTrash(const std::vector<std::filesystem::path>& files,
                                 std::vector<std::string>& whys) {
  std::vector<bool> moved(files.size(), false);
  whys.assign(files.size(), {});
  if (files.empty()) return moved;
  // One list, one operation: the shell's question about files the Recycle Bin cannot hold
  // then comes once, with a choice for all of them.
  std::wstring from;
  std::error_code ec;
  for (const std::filesystem::path& file : files) {
    std::wstring absolute = std::filesystem::absolute(file, ec).native();
    from += ec ? file.native() : absolute;
    from.push_back(L'\0');
  }
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = static_cast<FILEOP_FLAGS>(FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT |
                                        FOF_NOERRORUI | FOF_WANTNUKEWARNING);
  const int result = SHFileOperationW(&op);
  // Whatever the outcome, a file still there was kept.
  for (std::size_t i = 0; i < files.size(); ++i) {
    moved[i] = !std::filesystem::exists(files[i], ec) && !ec;
    if (moved[i]) continue;
    whys[i] = op.fAnyOperationsAborted
                  ? std::string("the Recycle Bin could not take it, and it was not to be "
                                "deleted for good")
                  : "the Recycle Bin refused it (error " + std::to_string(result) + ")";
  }
  return moved;
}

bool MoveToTrash(const std::filesystem::path& file, std::string* why) {
  std::vector<std::string> whys;
  const bool moved = MoveAllToTrash({file}, whys).front();
  if (!moved && why) *why = whys.front();
  return moved;
}

#else

bool MoveToTrash(const std::filesystem::path& file, std::string* why) {
  GFile* target = g_file_new_for_path(file.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(target, nullptr, &error) != FALSE;
  if (!moved && why) *why = error && error->message ? error->message : "the trash refused it";
  if (error) g_error_free(error);
  g_object_unref(target);
  return moved;
}

std::vector<bool> MoveAllToTrash(const std::vector<std::filesystem::path>& files,
                                 std::vector<std::string>& whys) {
  // The trash here never deletes for good and never asks: one file after the other.
  std::vector<bool> moved(files.size(), false);
  whys.assign(files.size(), {});
  for (std::size_t i = 0; i < files.size(); ++i) moved[i] = MoveToTrash(files[i], &whys[i]);
  return moved;
}

#endif

}  // namespace veilmark::crypto
