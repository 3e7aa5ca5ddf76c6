/*
 * Gathers the passwords a command uses from one of four sources, tried in this order: a file named
 * by --password-file, standard input under --password-stdin, the desktop program's stored
 * passwords, or a prompt on the terminal that does not echo. The file, standard-input and terminal
 * routes go through ParsePasswordLines into a crypto::PasswordSlots. GetPasswords then checks the
 * result for the use: encrypting needs a first password that is not empty and is not the sample
 * password, and decrypting needs at least one defined password. GetEncryptionPassword and
 * GetKeyring are built on GetPasswords. Each failure sets `exitCode` and returns nothing, and
 * intermediate copies of the text are wiped once they have been consumed.
 */
#include "cli/password_input.h"

#include "cli/stored_passwords.h"
#include "core/base/text_util.h"
#include "core/document/flows.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <conio.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace veilmark::cli {

namespace {

// kNoTerminal lets the caller suggest the file and stdin options; kCancelled is reported only as
// "cancelled".
enum class PromptResult { kOk, kNoTerminal, kCancelled };

#ifdef _WIN32
// Reads raw keys with _getch, which does not echo, and does the line editing itself. Enter ends
// the line, code 3 or 26 cancels, and backspace removes the last character. Every other key is
// appended to `line`.
PromptResult PromptHidden(const char* prompt, std::string& line) {
  _cputs(prompt);
  for (;;) {
    const int c = _getch();
    if (c == '\r' || c == '\n') break;
    if (c == 3 || c == 26) {  // Ctrl+C, Ctrl+Z
      _cputs("\r\n");
      return PromptResult::kCancelled;
    }
    // Reading and dropping the second code keeps arrow and function keys from adding characters to
    // the password.
    if (c == 0 || c == 0xE0) {  // function and arrow keys come as two codes
      _getch();
      continue;
    }
    if (c == '\b') {
      if (!line.empty()) line.pop_back();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  _cputs("\r\n");
  return PromptResult::kOk;
}
#else
// Reads one line from the controlling terminal with echo off. Signals are off too, so
// that Ctrl+C arrives as a character and the terminal is always restored.
PromptResult PromptHidden(const char* prompt, std::string& line) {
  // Opening /dev/tty rather than standard input lets the prompt work while stdin is redirected.
  // With O_NOCTTY the open does not make this terminal the controlling one.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return PromptResult::kNoTerminal;
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return PromptResult::kNoTerminal;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
  // ICANON leaves line editing such as backspace to the terminal driver. ECHONL echoes only the
  // final newline, so the cursor moves on after Enter.
  quiet.c_lflag |= ICANON | ECHONL;
  const std::string text(prompt);
  // The prompt is written before echo goes off. If either step fails, the saved settings were
  // never changed.
  if (::write(fd, text.data(), text.size()) < 0 || ::tcsetattr(fd, TCSANOW, &quiet) != 0) {
    ::close(fd);
    return PromptResult::kNoTerminal;
  }
  bool ended = false;
  char c;
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    // A read of zero bytes or an error, such as Ctrl+D on an empty line, leaves `ended` false, and
    // the prompt then counts as cancelled.
    if (n <= 0 || c == '\n') {
      ended = n > 0;
      break;
    }
    line.push_back(c);
  }
  ::tcsetattr(fd, TCSANOW, &saved);
  ::close(fd);
  // With ISIG off, Ctrl+C arrives as byte 0x03. Any such byte anywhere in the line cancels the
  // prompt, and the partial text is wiped.
  const bool cancelled = !ended || line.find('\x03') != std::string::npos;
  if (cancelled) Wipe(line);
  return cancelled ? PromptResult::kCancelled : PromptResult::kOk;
}
#endif

std::string ReadAll(std::istream& in) {
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Read through stdio, which reports read errors that streams hide: a folder opens but
// cannot be read, and must not pass for a file of empty passwords.
bool ReadPasswordFile(const std::string& name, std::string& text, std::string& cause) {
#ifdef _WIN32
  // The UTF-8 name is converted to a wide path so that names with non-ASCII characters open on
  // Windows.
  std::FILE* in = _wfopen(std::filesystem::u8path(name).c_str(), L"rb");
#else
  std::FILE* in = std::fopen(name.c_str(), "rb");
#endif
  if (!in) {
    cause = std::strerror(errno);
    return false;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  // The read loop stops both at end of file and on an error; ferror tells the two apart.
  const bool failed = std::ferror(in) != 0;
  if (failed) cause = std::strerror(errno);
  std::fclose(in);
  // The stack buffer held password bytes, so it is zeroed before returning.
  std::fill(std::begin(buffer), std::end(buffer), '\0');
  return !failed;
}

// When encrypting, the password is asked twice and both entries must match. The typed text then
// goes through ParsePasswordLines, so it lands in slot 0 and must pass the same length rule as a
// file line.
bool FromTerminal(const std::string& command, PasswordUse use, crypto::PasswordSlots& slots,
                  int& exitCode) {
  std::string first;
  PromptResult r = PromptHidden("Password: ", first);
  if (r == PromptResult::kOk && use == PasswordUse::kEncrypt) {
    std::string again;
    r = PromptHidden("Repeat password: ", again);
    if (r == PromptResult::kOk && again != first) {
      Wipe(first);
      Wipe(again);
      PrintError("the passwords do not match");
      exitCode = kExitFailed;
      return false;
    }
    Wipe(again);
  }
  // `r` may come from either prompt, so a cancel or a missing terminal at the repeat prompt also
  // ends here.
  if (r == PromptResult::kNoTerminal) {
    exitCode = UsageError(command,
                          "no terminal to ask for the password: use --password-file FILE "
                          "or --password-stdin");
    return false;
  }
  if (r == PromptResult::kCancelled) {
    PrintError("cancelled");
    exitCode = kExitFailed;
    return false;
  }
  std::string error;
  const bool ok = ParsePasswordLines(first, slots, error);
  Wipe(first);
  if (!ok) exitCode = UsageError(command, error);
  return ok;
}

// The stored slots, when any is defined: the five of them to decrypt, the selected one to
// encrypt. False when none is stored, or (with `exitCode` set) when the selected one is empty.
bool FromStoredSlots(PasswordUse use, crypto::PasswordSlots& slots, int& exitCode,
                     int& encryptingSlot) {
  StoredPasswords stored = LoadStoredPasswords();
  if (!crypto::AnyPasswordDefined(stored.slots)) return false;
  if (use == PasswordUse::kDecrypt) {
    slots = stored.slots;
  } else if (stored.slots[static_cast<std::size_t>(stored.selected)].empty()) {
    PrintError(EmptySlotMessage(stored.selected));
    exitCode = kExitFailed;
  } else {
    slots[0] = stored.slots[static_cast<std::size_t>(stored.selected)];
    // `selected` is zero-based and the reported slot is one-based: for example, a selected index
    // of 2 is reported as slot 3. Only slot 0 is filled for encryption.
    encryptingSlot = stored.selected + 1;
  }
  WipeSlots(stored.slots);
  return true;
}

}  // namespace

const char kPasswordNote[] =
    "Passwords come from --password-file or --password-stdin: one password per line,\n"
    "up to five, tried in order when decrypting; the first one encrypts. Without\n"
    "them the desktop program's stored passwords are used (the selected one\n"
    "encrypts, all are tried to decrypt), or, when none is stored, the terminal asks\n"
    "for one without echo.\n";

// Splits on '\n' and strips one trailing '\r' per line so CRLF files parse. Trailing empty lines
// are dropped, but empty lines in the middle stay as empty slots: "a\r\n\nb\n\n" gives a, "", b.
// More lines than slots is an error, and so is any line refused by the length check.
bool ParsePasswordLines(const std::string& text, crypto::PasswordSlots& slots, std::string& error) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // When no newline remains, `end` equals the size, so this step ends the loop.
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  bool ok = true;
  if (lines.size() > slots.size()) {
    error = "at most five passwords, one per line";
    ok = false;
  }
  // The desktop's slots take the same lengths: files written here stay readable there.
  for (std::size_t i = 0; ok && i < lines.size(); ++i) {
    // The loop stops at the first refused line, and that line's message is kept in `error`.
    error = PasswordLengthRefusal(lines[i]);
    ok = error.empty();
  }
  for (std::size_t i = 0; i < slots.size(); ++i)
    slots[i] = ok && i < lines.size() ? lines[i] : std::string();
  for (std::string& line : lines) Wipe(line);
  return ok;
}

void WipeSlots(crypto::PasswordSlots& slots) {
  for (std::string& s : slots) Wipe(s);
}

std::string SlotName(int number) { return "slot " + std::to_string(number); }

// Passing false for stdinHoldsData allows --password-stdin here. `slot` may be null.
std::optional<std::string> GetEncryptionPassword(const Invocation& inv, int& exitCode, int* slot) {
  std::optional<crypto::PasswordSlots> slots =
      GetPasswords(inv, PasswordUse::kEncrypt, false, exitCode, slot);
  if (!slots) return std::nullopt;
  std::string password = (*slots)[0];
  WipeSlots(*slots);
  return password;
}

std::optional<crypto::PasswordSlots> GetPasswords(const Invocation& inv, PasswordUse use,
                                                  bool stdinHoldsData, int& exitCode,
                                                  int* encryptingSlot) {
  // Passwords from a file, stdin or the terminal encrypt with their first line, reported as slot
  // 1. Only stored passwords change this value.
  int slot = 1;
  const std::string* file = inv.Value(PasswordFileOption().name);
  const bool fromStdin = inv.Has(PasswordStdinOption().name);
  if (file && fromStdin) {
    exitCode = UsageError(inv.command, "--password-file and --password-stdin exclude each other");
    return std::nullopt;
  }
  // The command needs standard input for its data, so the passwords cannot also be read from
  // there.
  if (fromStdin && stdinHoldsData) {
    exitCode = UsageError(inv.command,
                          "--password-stdin cannot be used: this command reads "
                          "its input from standard input");
    return std::nullopt;
  }
  crypto::PasswordSlots slots;
  if (file || fromStdin) {
    std::string text;
    if (file) {
      std::string cause;
      if (!ReadPasswordFile(*file, text, cause)) {
        Wipe(text);
        exitCode =
            UsageError(inv.command, "cannot read the password file '" + *file + "': " + cause);
        return std::nullopt;
      }
    } else {
      text = ReadAll(std::cin);
    }
    std::string error;
    const bool ok = ParsePasswordLines(text, slots, error);
    Wipe(text);
    if (!ok) {
      exitCode = UsageError(inv.command, error);
      return std::nullopt;
    }
  } else if (FromStoredSlots(use, slots, exitCode, slot)) {
    // FromStoredSlots sets `exitCode` only on failure. This check therefore presumes the caller
    // passes it in holding kExitOk.
    if (exitCode != kExitOk) return std::nullopt;
  } else if (!FromTerminal(inv.command, use, slots, exitCode)) {
    return std::nullopt;
  }
  // This catches, for example, a file whose first line is empty while later lines are not.
  if (use == PasswordUse::kEncrypt && slots[0].empty()) {
    WipeSlots(slots);
    exitCode = UsageError(inv.command, "the first password, which encrypts, is empty");
    return std::nullopt;
  }
  // Only encryption refuses the sample password; decryption still tries it.
  if (use == PasswordUse::kEncrypt && slots[0] == crypto::kSamplePassword) {
    WipeSlots(slots);
    PrintError(crypto::kSamplePasswordRefusal);
    exitCode = kExitFailed;
    return std::nullopt;
  }
  if (use == PasswordUse::kDecrypt && !crypto::AnyPasswordDefined(slots)) {
    exitCode = UsageError(inv.command, "There are no defined passwords to decrypt.");
    return std::nullopt;
  }
  // The slot number is written only on success and only when a pointer was given.
  if (encryptingSlot) *encryptingSlot = slot;
  return slots;
}

std::unique_ptr<crypto::SlotKeyring> GetKeyring(const Invocation& inv, PasswordUse use,
                                                bool stdinHoldsData, int& exitCode) {
  std::optional<crypto::PasswordSlots> slots = GetPasswords(inv, use, stdinHoldsData, exitCode);
  if (!slots) return nullptr;
  // The commands say themselves what no slot opened; Crypto++'s text would mix into their
  // results on standard output.
  auto ring = std::make_unique<crypto::SlotKeyring>(*slots, crypto::FailureSink::Silent());
  WipeSlots(*slots);
  return ring;
}

}  // namespace veilmark::cli
