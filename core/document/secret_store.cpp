#include "core/document/secret_store.h"

#include "core/base/text_util.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <wincred.h>
#else
#include <libsecret/secret.h>
#endif

namespace veilmark {

namespace {

// The values that are secrets: the passwords, and the texts the user chose to keep of the
// message to hide and of the message dialog.
bool IsSecret(const std::string& name) {
  for (const char* password : kPasswordValueNames)
    if (name == password) return true;
  return name == "SecretMessage" || name == "CryMessageIn" || name == "CryMessageOut";
}

#ifdef _WIN32
class CredentialStore final : public SecretStore {
 public:
  std::optional<std::string> Load(const std::string& name) override {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(Target(name).c_str(), CRED_TYPE_GENERIC, 0, &credential)) return std::nullopt;
    std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                       credential->CredentialBlobSize);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return secret;
  }
  bool Save(const std::string& name, const std::string& secret) override {
    std::wstring target = Target(name);
    std::wstring user = L"Veilmark";
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.CredentialBlob =
        reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteW(&credential, 0) != FALSE;
  }
  bool Remove(const std::string& name) override {
    return CredDeleteW(Target(name).c_str(), CRED_TYPE_GENERIC, 0) != FALSE ||
           GetLastError() == ERROR_NOT_FOUND;
  }

 private:
  // The names are ASCII.
  static std::wstring Target(const std::string& name) {
    return L"Veilmark/" + std::wstring(name.begin(), name.end());
  }
};
#else
// Entries are told apart by the settings file they belong to, so that a second profile (or a
// test's) never reads or overwrites the user's own.
class SecretServiceStore final : public SecretStore {
 public:
  explicit SecretServiceStore(std::string profile) : profile_(std::move(profile)) {
    schema_.name = "org.veilmark.Veilmark.Secret";
    schema_.flags = SECRET_SCHEMA_NONE;
    schema_.attributes[0] = {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema_.attributes[1] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema_.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  }

  // Asks the service once: true when it answers at all.
  bool Reachable() {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(&schema_, nullptr, &error, "profile",
                                               profile_.c_str(), "name", "", nullptr);
    secret_password_free(found);
    if (!error) return true;
    g_error_free(error);
    return false;
  }

  std::optional<std::string> Load(const std::string& name) override {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(&schema_, nullptr, &error, "profile",
                                               profile_.c_str(), "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!found) return std::nullopt;
    std::string secret(found);
    secret_password_free(found);  // wipes it
    return secret;
  }
  bool Save(const std::string& name, const std::string& secret) override {
    GError* error = nullptr;
    const std::string label = "Veilmark " + name;
    const bool saved = secret_password_store_sync(
        &schema_, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
        "profile", profile_.c_str(), "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
    return saved;
  }
  bool Remove(const std::string& name) override {
    GError* error = nullptr;
    secret_password_clear_sync(&schema_, nullptr, &error, "profile", profile_.c_str(), "name",
                               name.c_str(), nullptr);
    if (!error) return true;
    g_error_free(error);
    return false;
  }

 private:
  std::string profile_;
  SecretSchema schema_{};
};

// Only a session bus that is already there: asking for one would make GLib start a bus of
// its own for the X display, which outlives the program.
bool SessionBusPresent() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime &&
         std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}
#endif

class PasswordKeepingStore final : public SettingsStore {
 public:
  PasswordKeepingStore(std::unique_ptr<SettingsStore> settings,
                       std::unique_ptr<SecretStore> secrets)
      : settings_(std::move(settings)), secrets_(std::move(secrets)) {
    MoveSecretsOutOfSettings();
  }
  ~PasswordKeepingStore() override {
    for (auto& [name, value] : pending_) Wipe(value);
  }

  std::optional<std::string> ReadString(const std::string& name) const override {
    if (!IsSecret(name)) return settings_->ReadString(name);
    if (const auto it = pending_.find(name); it != pending_.end()) return it->second;
    if (std::optional<std::string> secret = secrets_->Load(name)) return secret;
    return settings_->ReadString(name);
  }
  std::optional<long> ReadInt(const std::string& name) const override {
    return settings_->ReadInt(name);
  }
  std::optional<std::string> ReadBinary(const std::string& name) const override {
    return settings_->ReadBinary(name);
  }
  void WriteString(const std::string& name, const std::string& value) override {
    if (IsSecret(name))
      pending_[name] = value;
    else
      settings_->WriteString(name, value);
  }
  void WriteInt(const std::string& name, long value) override { settings_->WriteInt(name, value); }
  void WriteBinary(const std::string& name, const std::string& bytes) override {
    settings_->WriteBinary(name, bytes);
  }
  void Remove(const std::string& name) override {
    if (IsSecret(name)) {
      pending_.erase(name);
      secrets_->Remove(name);
    }
    settings_->Remove(name);
  }
  bool Flush() override {
    for (auto& [name, value] : pending_) {
      // An empty value is no secret: nothing is kept of it anywhere.
      if (value.empty() ? secrets_->Remove(name) : secrets_->Save(name, value)) {
        settings_->Remove(name);
      } else {
        // The store refused: the file keeps the value, and the store must not answer with
        // an older one.
        secrets_->Remove(name);
        settings_->WriteString(name, value);
      }
      Wipe(value);
    }
    pending_.clear();
    return settings_->Flush();
  }

 private:
  // Once per profile: what an earlier version (or a session without the store) wrote into
  // the file moves to the store, and leaves the file only once the store gives it back.
  void MoveSecretsOutOfSettings() {
    bool moved = false;
    const auto move = [&](const std::string& name) {
      std::optional<std::string> value = settings_->ReadString(name);
      if (!value || value->empty()) return;
      if (secrets_->Save(name, *value) && secrets_->Load(name) == value) {
        settings_->Remove(name);
        moved = true;
      }
      Wipe(*value);
    };
    for (const char* password : kPasswordValueNames) move(password);
    for (const char* text : {"SecretMessage", "CryMessageIn", "CryMessageOut"}) move(text);
    if (moved) settings_->Flush();
  }

  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<SecretStore> secrets_;
  std::map<std::string, std::string> pending_;
};

}  // namespace

std::unique_ptr<SecretStore> OpenPlatformSecretStore(const std::string& profile) {
#ifdef _WIN32
  (void)profile;
  return std::make_unique<CredentialStore>();
#else
  if (!SessionBusPresent()) return nullptr;
  auto store = std::make_unique<SecretServiceStore>(profile);
  if (!store->Reachable()) return nullptr;
  return store;
#endif
}

std::unique_ptr<SettingsStore> KeepPasswordsIn(std::unique_ptr<SettingsStore> settings,
                                               std::unique_ptr<SecretStore> secrets) {
  if (!secrets) return settings;
  return std::make_unique<PasswordKeepingStore>(std::move(settings), std::move(secrets));
}

}  // namespace veilmark
