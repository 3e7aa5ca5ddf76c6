#include "core/stego/hidden_name.h"

#include "core/base/text_util.h"

#include <array>

namespace veilmark::stego {

namespace {

bool IsDeviceName(std::string_view name) {
  // Windows reserves these with any extension and any letter case.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kPlain) {
    if (upper == device) return true;
  }
  return upper.size() == 4 &&
         (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) && upper[3] >= '0' &&
         upper[3] <= '9';
}

}  // namespace

std::string SanitizeHiddenName(std::string_view raw) {
  static constexpr std::string_view kForbidden = "/\\:*?\"<>|";
  // A name that is not UTF-8 was written by a program of the code-page era; read so, it is
  // also one that Windows can create (it refuses file names that are not Unicode).
  const std::string text = Utf8OrWindows1252(raw);
  std::string name;
  name.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = Utf8SequenceAt(text, i, c);  // never 0: `text` is UTF-8
    // Controls reorder or hide what a file manager shows ("invoice<U+202E>gnp.exe").
    const bool bad = c < 0x20 || c == 0x7F || IsFormattingControl(c) ||
                     (c < 0x80 && kForbidden.find(static_cast<char>(c)) != std::string_view::npos);
    if (bad)
      name += '_';
    else
      name.append(text, i, length);
    i += length == 0 ? 1 : length;
  }
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return std::string(kFallbackHiddenName);
  name.erase(0, first);
  const std::size_t last = name.find_last_not_of(" .");
  if (last == std::string::npos) return std::string(kFallbackHiddenName);
  name.erase(last + 1);
  // A leading dot would hide the file, make a shell start-up file of it (".bashrc") or give
  // it the name of our writers' temporary files, which a later run removes as stale.
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  if (IsDeviceName(name)) name.insert(0, 1, '_');
  return name;
}

}  // namespace veilmark::stego
