#include "core/stego/hidden_name.h"

#include "core/base/atomic_file.h"

#include <gtest/gtest.h>

namespace veilmark::stego {
namespace {

TEST(HiddenName, Sanitise) {
  const struct {
    std::string raw;
    const char* safe;
  } cases[] = {
      {"report.TXT", "report.TXT"},
      {"photo 1.png", "photo 1.png"},
      // No hidden files, no shell start-up files, none of our writers' temporary names.
      {".profile", "_profile"},
      {".bashrc", "_bashrc"},
      {" ..ssh", "__ssh"},
      {".AAAAAAAAAAAA.vmtmp", "_AAAAAAAAAAAA.vmtmp"},
      {"a.b.", "a.b"},
      {"../../etc/passwd", "___.._etc_passwd"},
      {"..\\..\\boot.ini", "___.._boot.ini"},
      {"/abs", "_abs"},
      {"C:\\x.bin", "C__x.bin"},
      {"a:stream", "a_stream"},
      {"wh?t*<>|\".bin", "wh_t_____.bin"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"line\nbreak\x7F", "line_break_"},
      {"  spaced .. ", "spaced"},
      {"name.", "name"},
      {".", "hidden_file"},
      {"..", "hidden_file"},
      {" . ", "hidden_file"},
      {"", "hidden_file"},
      {"CON", "_CON"},
      {"nul.txt", "_nul.txt"},
      {"Com1.tar.gz", "_Com1.tar.gz"},
      {"lpt9 .x", "_lpt9 .x"},
      {"console.txt", "console.txt"},
      {"COM10", "COM10"},
      {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
      // Not UTF-8: code-page names, which Windows could not create as they are.
      {"caf\xE9.txt", "caf\xC3\xA9.txt"},
      {"\x80 \x9F\x81\xFF", "\xE2\x82\xAC \xC5\xB8_\xC3\xBF"},  // 0x81: a C1 control
      {"cut\xC3", "cut\xC3\x83"},
      // Bidirectional and C1 controls would show "invoice<U+202E>gnp.exe" as "invoiceexe.png".
      {"invoice\xE2\x80\xAEgnp.exe", "invoice_gnp.exe"},
      {"a\xE2\x80\x8F"
       "b\xE2\x81\xA6"
       "c\xE2\x81\xA9"
       "d\xD8\x9C",
       "a_b_c_d_"},
      {"line\xE2\x80\xA8sep\xC2\x85.txt", "line_sep_.txt"},
      {"\xE2\x80\xAE.exe", "_.exe"},
      {"na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC.txt", "na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC.txt"},
  };
  for (const auto& c : cases) {
    const std::string safe = SanitizeHiddenName(c.raw);
    EXPECT_EQ(safe, c.safe) << c.raw;
    EXPECT_FALSE(base::IsTemporaryFileName(safe)) << c.raw;
  }
}

}  // namespace
}  // namespace veilmark::stego
