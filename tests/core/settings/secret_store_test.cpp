// Passwords in the platform's secret store: they leave the settings file once the store has
// them, and a store that refuses never costs one.
#include "core/document/secret_store.h"
#include "tests/core/crypto/test_files.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <map>
#include <memory>
#include <random>
#include <string>

namespace veilmark {
namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;

// A store in memory that can be told to refuse every write.
class FakeSecretStore final : public SecretStore {
 public:
  // Keeps a reference to a map owned by the fixture, so secrets survive each store and the test
  // can read them after the settings object is gone; with refuses set, every Save fails.
  explicit FakeSecretStore(std::map<std::string, std::string>& secrets, bool refuses = false)
      : secrets_(secrets), refuses_(refuses) {}
  // An unknown name gives nullopt; a known one gives a copy of the stored string.
  std::optional<std::string> Load(const std::string& name) override {
    const auto it = secrets_.find(name);
    return it == secrets_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  // A refusing store returns before touching the map; otherwise a second Save under the same name
  // overwrites the first.
  bool Save(const std::string& name, const std::string& secret) override {
    if (refuses_) return false;
    secrets_[name] = secret;
    return true;
  }
  // Succeeds even when the name was never stored, so removing twice is not an error.
  bool Remove(const std::string& name) override {
    secrets_.erase(name);
    return true;
  }

 private:
  std::map<std::string, std::string>& secrets_;
  bool refuses_;
};

class SecretStoreTest : public testutil::TempFolder {
 protected:
  // wx_ is constructed with the fixture, before SetUp runs; a failed initialisation stops the test
  // here rather than inside the settings calls.
  void SetUp() override {
    TempFolder::SetUp();
    ASSERT_TRUE(wx_.IsOk());
  }
  std::string File() const { return Path("Veilmark.conf").u8string(); }
  std::string FileText() const { return ReadFile(fs::u8path(File())); }
  // Each call wraps a fresh settings file object around a new fake that shares secrets_, so what
  // one Open writes, a later Open and the test both see.
  std::unique_ptr<SettingsStore> Open(bool refuses = false) {
    return KeepPasswordsIn(OpenSettingsFile(File()),
                           std::make_unique<FakeSecretStore>(secrets_, refuses));
  }

  wxInitializer wx_;
  std::map<std::string, std::string> secrets_;
};

TEST_F(SecretStoreTest, PasswordsInTheFileMoveOnceAndComeBackTheSame) {
  {
    auto plain = OpenSettingsFile(File());
    plain->WriteString("PasswordCry01", "first pass");
    plain->WriteString("PasswordCry03", "third pass");
    plain->WriteString("SecretMessage", "meet at noon");
    plain->WriteInt("PasswordRadioCry", 2);
    plain->WriteString("FolderSelected", "/home/someone/Pictures");
    ASSERT_TRUE(plain->Flush());
  }
  {
    // No Flush is called in this block, yet the file checks below require the passwords to be gone
    // once it closes.
    auto settings = Open();
    EXPECT_EQ(settings->GetString("PasswordCry01"), "first pass");
    EXPECT_EQ(settings->GetString("PasswordCry03"), "third pass");
    EXPECT_EQ(settings->GetString("SecretMessage"), "meet at noon");
    EXPECT_EQ(settings->GetInt("PasswordRadioCry", 0), 2);
    EXPECT_EQ(settings->GetString("FolderSelected"), "/home/someone/Pictures");
  }
  // Three entries: the two PasswordCry strings and SecretMessage; the integer PasswordRadioCry and
  // FolderSelected stay behind, which the Pictures check confirms.
  EXPECT_EQ(secrets_.size(), 3u);
  const std::string text = FileText();
  EXPECT_EQ(text.find("first pass"), std::string::npos) << text;
  EXPECT_EQ(text.find("third pass"), std::string::npos) << text;
  EXPECT_EQ(text.find("meet at noon"), std::string::npos) << text;
  EXPECT_NE(text.find("Pictures"), std::string::npos) << text;
}

TEST_F(SecretStoreTest, WritesGoToTheStoreAndAClearedSlotLeavesNothing) {
  {
    auto settings = Open();
    settings->WriteString("PasswordCry02", "new pass");
    settings->WriteString("PasswordCry04", "to be cleared");
    ASSERT_TRUE(settings->Flush());
    // Writing an empty string clears the slot: the expected map below has no PasswordCry04 at all.
    settings->WriteString("PasswordCry04", "");
    ASSERT_TRUE(settings->Flush());
  }
  EXPECT_EQ(secrets_, (std::map<std::string, std::string>{{"PasswordCry02", "new pass"}}));
  // Searching for "pass" catches both values at once, including the cleared one.
  EXPECT_EQ(FileText().find("pass"), std::string::npos) << FileText();
  EXPECT_EQ(Open()->GetString("PasswordCry02"), "new pass");
}

TEST_F(SecretStoreTest, AStoreThatRefusesLeavesThePasswordsInTheFile) {
  {
    auto plain = OpenSettingsFile(File());
    plain->WriteString("PasswordCry01", "kept pass");
    ASSERT_TRUE(plain->Flush());
  }
  {
    // Reads still come from the file when the store refuses, and the new write must land in the
    // file too.
    auto settings = Open(/*refuses=*/true);
    EXPECT_EQ(settings->GetString("PasswordCry01"), "kept pass");
    settings->WriteString("PasswordCry05", "written pass");
    ASSERT_TRUE(settings->Flush());
  }
  // An empty map shows nothing was half-moved; reopening without the wrapper shows both passwords
  // kept.
  EXPECT_TRUE(secrets_.empty());
  auto plain = OpenSettingsFile(File());
  EXPECT_EQ(plain->GetString("PasswordCry01"), "kept pass");
  EXPECT_EQ(plain->GetString("PasswordCry05"), "written pass");
}

// The real store of this platform, where one can be reached (the Credential Manager on
// Windows; a desktop session's keyring on Linux).
TEST_F(SecretStoreTest, PlatformStoreKeepsASecret) {
  const std::string profile = File();
  std::unique_ptr<SecretStore> store = OpenPlatformSecretStore(profile);
  if (!store) GTEST_SKIP() << "no secret store can be reached here";
  // A name of the test's own: on Windows the store has one profile, the user's.
  const std::string name = "TestSecret" + std::to_string(std::random_device()());
  // The bytes C3 A9 are é in UTF-8, so the round trip also covers non-ASCII text.
  ASSERT_TRUE(store->Save(name, "platform pass \xC3\xA9"));
  EXPECT_EQ(store->Load(name), "platform pass \xC3\xA9");
  EXPECT_TRUE(store->Remove(name));
  // After Remove, the name must be gone, not just emptied.
  EXPECT_EQ(store->Load(name), std::nullopt);
}

}  // namespace
}  // namespace veilmark
