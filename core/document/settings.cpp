/*
 * Backs the SettingsStore interface with a wxWidgets config object or with in-memory maps, and
 * opens the user's settings. Every name is stored under the one section "/DataApp/". On Windows
 * the values go to the registry; elsewhere they go to a file under the XDG config folder, whose
 * folder and file are created private and whose permissions are narrowed again on each Flush.
 * OpenUserSettings wraps either store with KeepPasswordsIn and the platform secret store, so that
 * secret values move to the keyring when one can be reached.
 */
#include "core/document/settings.h"

#include "core/base/wx_text.h"
#include "core/document/secret_store.h"

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#ifdef __WINDOWS__
#include <wx/msw/regconf.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace veilmark {

namespace {
constexpr char kSection[] = "/DataApp/";

// Name "X" becomes the key "/DataApp/X".
wxString Key(const std::string& name) { return FromUtf8(kSection + name); }

// The settings file holds the passwords in clear. wxFileConfig rewrites it with the mode the
// old file had, so a file made readable by others (an old version, a copied profile) would
// stay so: it loses every group and other bit before the secrets are written again.
void KeepOwnersOnly(const std::filesystem::path& file) {
#ifndef _WIN32
  namespace fs = std::filesystem;
  std::error_code ec;
  // status follows links, so the mode checked and changed is that of the file a link points to; on
  // error or an unknown mode nothing changes.
  const fs::perms mode = fs::status(file, ec).permissions();
  if (ec || mode == fs::perms::unknown) return;
  const fs::perms shared = fs::perms::group_all | fs::perms::others_all;
  if ((mode & shared) != fs::perms::none)
    fs::permissions(file, mode & ~shared & fs::perms::mask, fs::perm_options::replace, ec);
#else
  (void)file;
#endif
}

// Wraps one wxConfigBase. `file_` is set only for a file-backed config and is used only to narrow
// the file's mode before each flush.
class ConfigSettingsStore final : public SettingsStore {
 public:
  // `file`: where a file-backed config keeps its values (empty for the registry).
  ConfigSettingsStore(std::unique_ptr<wxConfigBase> config, std::filesystem::path file = {})
      : config_(std::move(config)), file_(std::move(file)) {}

  std::optional<std::string> ReadString(const std::string& name) const override {
    wxString value;
    // HasEntry comes first so that a missing key gives nullopt instead of a default value; ReadInt
    // relies on Read's result alone.
    if (!config_->HasEntry(Key(name)) || !config_->Read(Key(name), &value)) return std::nullopt;
    return ToUtf8(value);
  }
  std::optional<long> ReadInt(const std::string& name) const override {
    long value = 0;
    if (!config_->Read(Key(name), &value)) return std::nullopt;
    return value;
  }
  std::optional<std::string> ReadBinary(const std::string& name) const override {
    wxMemoryBuffer buffer;
    if (!config_->HasEntry(Key(name)) || !config_->Read(Key(name), &buffer)) return std::nullopt;
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
  }
  void WriteString(const std::string& name, const std::string& value) override {
    // The byte length is passed explicitly, so the conversion does not stop at an embedded NUL.
    config_->Write(Key(name), wxString::FromUTF8(value.data(), value.size()));
  }
  void WriteInt(const std::string& name, long value) override { config_->Write(Key(name), value); }
  void WriteBinary(const std::string& name, const std::string& bytes) override {
    wxMemoryBuffer buffer;
    buffer.AppendData(bytes.data(), bytes.size());
    config_->Write(Key(name), buffer);
  }
  // false keeps the section group even when its last entry is removed.
  void Remove(const std::string& name) override { config_->DeleteEntry(Key(name), false); }
  bool Flush() override {
    // The mode is narrowed before the rewrite, so the rewritten file carries the narrowed mode.
    if (!file_.empty()) KeepOwnersOnly(file_);
    return config_->Flush();
  }

 private:
  std::unique_ptr<wxConfigBase> config_;
  std::filesystem::path file_;
};

std::unique_ptr<wxConfigBase> MakeFileConfig(const std::string& path) {
  const wxFileName file(wxString::FromUTF8(path));
  // The file holds the passwords in clear: keep its folder and the file private.
  if (!file.DirExists()) file.Mkdir(0700, wxPATH_MKDIR_FULL);
  // Empty application and vendor names, with the local file given explicitly, so only that file is
  // read and written.
  auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), file.GetFullPath(),
                                               wxString(), wxCONFIG_USE_LOCAL_FILE);
  // A file the config creates gets no group or other bits.
  config->SetUmask(0077);
  config->SetExpandEnvVars(false);  // a password may contain "$HOME"
  return config;
}
}  // namespace

std::optional<std::string> MemorySettingsStore::ReadString(const std::string& name) const {
  const auto it = strings_.find(name);
  return it == strings_.end() ? std::nullopt : std::optional<std::string>(it->second);
}
std::optional<long> MemorySettingsStore::ReadInt(const std::string& name) const {
  const auto it = ints_.find(name);
  return it == ints_.end() ? std::nullopt : std::optional<long>(it->second);
}
std::optional<std::string> MemorySettingsStore::ReadBinary(const std::string& name) const {
  const auto it = binaries_.find(name);
  return it == binaries_.end() ? std::nullopt : std::optional<std::string>(it->second);
}
void MemorySettingsStore::WriteString(const std::string& name, const std::string& value) {
  strings_[name] = value;
}
void MemorySettingsStore::WriteInt(const std::string& name, long value) { ints_[name] = value; }
void MemorySettingsStore::WriteBinary(const std::string& name, const std::string& bytes) {
  binaries_[name] = bytes;
}
// The three maps are separate, so one name can hold a string, an int and a binary at once; Remove
// clears it from all three.
void MemorySettingsStore::Remove(const std::string& name) {
  strings_.erase(name);
  ints_.erase(name);
  binaries_.erase(name);
}
// True when any of the three maps holds the name.
bool MemorySettingsStore::Has(const std::string& name) const {
  return strings_.count(name) || ints_.count(name) || binaries_.count(name);
}

std::string UserSettingsPath() {
#ifdef __WINDOWS__
  // Empty on Windows: the settings live in the registry, not in a file.
  return {};
#else
  std::string base;
  // XDG_CONFIG_HOME is used only when it is absolute. Otherwise HOME=/home/x gives
  // "/home/x/.config/Veilmark/Veilmark.conf", and without HOME the path starts at ".".
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = ".";
  }
  return base + "/Veilmark/Veilmark.conf";
#endif
}

std::unique_ptr<SettingsStore> OpenUserSettings() {
#ifdef __WINDOWS__
  auto config = std::make_unique<wxRegConfig>("Veilmark", "Veilmark");
  config->SetExpandEnvVars(false);
  // The registry holds a single profile, so the secret store is opened with an empty profile.
  return KeepPasswordsIn(std::make_unique<ConfigSettingsStore>(std::move(config)),
                         OpenPlatformSecretStore({}));
#else
  const std::string path = UserSettingsPath();
  // The same path names the settings file and the secret-store profile, so each settings file gets
  // its own secret entries.
  return KeepPasswordsIn(OpenSettingsFile(path), OpenPlatformSecretStore(path));
#endif
}

std::unique_ptr<SettingsStore> OpenSettingsFile(const std::string& path) {
  // u8path keeps the stored path the same file that MakeFileConfig opens from the UTF-8 string.
  return std::make_unique<ConfigSettingsStore>(MakeFileConfig(path), std::filesystem::u8path(path));
}

}  // namespace veilmark
