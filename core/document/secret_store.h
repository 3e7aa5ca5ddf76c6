// Passwords kept in the platform's secret store (the desktop keyring through the freedesktop
// Secret Service on Linux, the Credential Manager on Windows) rather than in the settings file,
// which holds them in clear where no such store can be reached.
#pragma once

#include "core/document/settings.h"

#include <memory>
#include <optional>
#include <string>

namespace veilmark {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret stored under `name`; nullopt when there is none (or the store cannot answer).
  virtual std::optional<std::string> Load(const std::string& name) = 0;
  virtual bool Save(const std::string& name, const std::string& secret) = 0;
  // True when nothing is stored under `name` afterwards.
  virtual bool Remove(const std::string& name) = 0;
};

// The platform's store for the settings of `profile` (the settings file; one profile on
// Windows), or nullptr when none can be reached (no session bus or no Secret Service running,
// as on a server or in a container).
std::unique_ptr<SecretStore> OpenPlatformSecretStore(const std::string& profile);

// Settings whose secret values (the passwords, and the messages the user chose to keep) live
// in `secrets`: read from it first (a value still in `settings` is read from there until it
// has moved), written to it on Flush and then removed from `settings`. A value the store
// refuses stays in `settings`, so that no password is ever lost. Secret values already in
// `settings` move once, when this store is made. Without `secrets`, `settings` as it is.
std::unique_ptr<SettingsStore> KeepPasswordsIn(std::unique_ptr<SettingsStore> settings,
                                               std::unique_ptr<SecretStore> secrets);

}  // namespace veilmark
