/*
 * Runs the per-file loops of folder encryption and decryption over a given list of paths, tallies
 * each outcome in a FolderCryptResult and turns those tallies into the closing status sentences.
 * Each loop asks the progress callback before a file, hands the file to the single-file engines,
 * then sorts the returned status into counters and reports. CountFailure gives both directions the
 * same wording for unreadable, unwritable and not-encrypted files. Encryption removes a source
 * only through RemoveEncryptedSource, once a complete .cry exists. Decryption trashes a .cry
 * unless the key was chosen among several or keepCry is set.
 */
#include "core/crypto/folder_crypt.h"

#include "core/crypto/files.h"
#include "core/crypto/trash.h"

#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace veilmark::crypto {

namespace {
// Only the bytes 'A' to 'Z' change, so bytes of multibyte UTF-8 sequences pass untouched: "Ä.TXT"
// becomes "Ä.txt".
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Empty when nothing was skipped, so the status text then gains no parenthesis.
std::string SkippedSuffix(const FolderCryptResult& result) {
  if (result.skipped == 0) return {};
  return " (" + std::to_string(result.skipped) +
         (result.skipped == 1 ? " file skipped: its output already exists)"
                              : " files skipped: their output already exists)");
}

// The caller's word forms carry their own leading space: Count(1, " file", " files") gives "1
// file", Count(3, ...) gives "3 files".
std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + (n == 1 ? one : many);
}

std::string LinksSuffix(const FolderCryptResult& result) {
  if (result.links == 0) return {};
  return " (" + Count(result.links, " symbolic link skipped", " symbolic links skipped") +
         ": a link and the file it points to are left as they are)";
}

constexpr char kLinkLeftAlone[] =
    "Left alone: it is a symbolic link. Neither the link nor the file it points to was "
    "changed.";

// The notes a decryption adds when its outcome is not the plain one.
std::string DecryptNotes(const FolderCryptResult& result) {
  std::string notes;
  // The wording follows cryKept, since a possibly decrypted .cry still goes to the trash unless
  // keepCry was asked for.
  if (result.possibly > 0) {
    notes += " (" + std::to_string(result.possibly) +
             " of them only possibly: a wrong password passes that check 1 time in 256; " +
             (result.cryKept ? "the .cry files were kept)" : "the .cry files are in the trash)");
  }
  if (result.chosen > 0) {
    notes += " (" + std::to_string(result.chosen) +
             " of them only possibly: more than one password fits; the .cry files were kept)";
  }
  if (result.ambiguous > 0) {
    notes += " (" + Count(result.ambiguous, " file left encrypted", " files left encrypted") +
             ": more than one password fits; decrypt with only the right one)";
  }
  if (result.notTrashed > 0) {
    notes += " (" + Count(result.notTrashed, " .cry file kept: the trash could not take it)",
                          " .cry files kept: the trash could not take them)");
  }
  return notes;
}

// A missing callback never cancels; a given one stops the loop by returning false.
bool Proceed(const FolderProgress& progress, std::size_t i, std::size_t total, const fs::path& f) {
  return !progress || progress(i, total, f);
}

void Report(const FolderFailure& onFailure, const fs::path& file, const std::string& what) {
  if (onFailure) onFailure(file, what);
}

// Counts a failure by its cause and says what happened; `action` is the system's own
// failure text of the command.
void CountFailure(FolderCryptResult& result, FileStatus status, const char* action,
                  const char* output, const FolderFailure& onFailure, const fs::path& file) {
  // Every status passed in counts as failed, but only these three add a cause counter and a
  // sentence; any other status reports the bare action text.
  ++result.failed;
  std::string what = action;
  if (status == FileStatus::kInputUnreadable) {
    ++result.unreadable;
    what += " The file cannot be read.";
  } else if (status == FileStatus::kOutputNotWritable) {
    ++result.unwritable;
    what += std::string(" The ") + output +
            " cannot be written: the folder is read-only or the disk is full.";
  } else if (status == FileStatus::kNotEncrypted) {
    ++result.notEncrypted;
    what += " It is not a Veilmark encrypted file.";
  }
  Report(onFailure, file, what);
}
}  // namespace

namespace {
// The source goes only while it is still what was encrypted: a file written to meanwhile is
// kept beside its (older) .cry.
void RemoveEncryptedSource(FolderCryptResult& result, const fs::path& file,
                           const base::FileIdentity& read, const FolderFailure& onFailure) {
  std::error_code ec;
  // RemoveIfUnchanged compares the file against the identity recorded when it was read, so a
  // source rewritten since then is kept.
  switch (base::RemoveIfUnchanged(file, read, ec)) {
    case base::RemoveResult::kRemoved:
      ++result.done;
      return;
    case base::RemoveResult::kChanged:
      ++result.failed;
      Report(onFailure, file,
             "Encrypted, but the file changed while it was encrypted: the .cry file holds it as "
             "it was read, and both files are kept.");
      return;
    case base::RemoveResult::kFailed:
      ++result.failed;
      Report(onFailure, file,
             "Encrypted, but the original file cannot be removed: " + ec.message() + ".");
      return;
  }
}
}  // namespace

fs::path FolderEncryptionOutput(const fs::path& file) {
  // Only the file name is lower-cased, not the folder: "Docs/Report.PDF" gives
  // "Docs/report.pdf.cry".
  return file.parent_path() / fs::u8path(LowerAscii(file.filename().u8string()) + kCryExtension);
}

bool SkippedByFolderEncryption(const fs::path& file) { return HasCryExtension(file); }

FolderCryptResult EncryptFolderFiles(const std::vector<fs::path>& files, const KeyAndIV& keys,
                                     const FolderProgress& progress,
                                     const FolderFailure& onFailure) {
  FolderCryptResult result;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& file = files[i];
    // Such files are passed over before the progress call and counted nowhere, so the progress
    // index jumps past them.
    if (SkippedByFolderEncryption(file)) continue;
    if (!Proceed(progress, i, files.size(), file)) {
      result.cancelled = true;
      break;
    }
    const fs::path output = FolderEncryptionOutput(file);
    base::FileIdentity read;
    // With replaceExisting false an existing .cry is never overwritten; kOutputExists leads to the
    // byte comparison below.
    const FileStatus status =
        EncryptFile(file, output, keys, FileOptions{/*replaceExisting=*/false}, &read);
    if (status == FileStatus::kInputIsLink) {
      ++result.links;
      Report(onFailure, file, kLinkLeftAlone);
      continue;
    }
    // Only the deletion of the source may be missing; what the source is now is what the
    // comparison reads.
    const std::optional<base::FileIdentity> before =
        status == FileStatus::kOutputExists ? base::IdentityOf(file) : std::nullopt;
    // When IdentityOf yields nothing, the comparison is not tried and the file ends as skipped, so
    // a source is never deleted without an identity to check against.
    if (status == FileStatus::kOk || (before && DecryptsToSameBytes(output, file, keys))) {
      // A fresh encryption uses the identity recorded while reading; a leftover .cry uses the one
      // taken just before the comparison.
      RemoveEncryptedSource(result, file, status == FileStatus::kOk ? read : *before, onFailure);
    } else if (status != FileStatus::kOutputExists) {
      CountFailure(result, status, "File encryption error.", "encrypted file", onFailure, file);
    } else {
      ++result.skipped;
      Report(onFailure, file,
             "Not encrypted: " + output.filename().u8string() +
                 " already exists and is not this file encrypted with this password; both "
                 "files are kept.");
    }
  }
  return result;
}

FolderCryptResult DecryptFolderFiles(const std::vector<fs::path>& files, const SlotKeyring& slots,
                                     const FolderProgress& progress,
                                     const DecryptFolderOptions& options) {
  // Wraps the optional sink, so the loop can note without checking for it each time.
  const auto note = [&options](const fs::path& file, DecryptNote what, const std::string& why) {
    if (options.onNote) options.onNote(file, what, why);
  };
  FolderCryptResult result;
  // Copied so DecryptNotes can say whether possibly decrypted .cry files were kept or trashed.
  result.cryKept = options.keepCry;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& file = files[i];
    if (!Proceed(progress, i, files.size(), file)) {
      result.cancelled = true;
      break;
    }
    const SlotDecryption decryption =
        DecryptFileWithSlots(file, DecryptedPath(file), slots, FileOptions{false});
    if (decryption.status == FileStatus::kOk) {
      ++result.done;
      // Chosen is tested first because Possibly is also true for every chosen result; a chosen
      // file counts only in chosen and keeps its .cry even when keepCry is off.
      if (decryption.Chosen()) {
        ++result.chosen;
        note(file, DecryptNote::kChosen, {});
        continue;  // the right key may have lost: the .cry file stays where it is
      }
      if (decryption.Possibly()) {
        ++result.possibly;
        note(file, DecryptNote::kPossibly, {});
      }
      std::string why;
      // A trash failure leaves the .cry where it is; the file still counts as done, with
      // notTrashed noting the refusal.
      if (!options.keepCry && !MoveToTrash(file, &why)) {
        ++result.notTrashed;
        note(file, DecryptNote::kNotTrashed, why);
      }
    } else if (decryption.status == FileStatus::kOutputExists) {
      ++result.skipped;
    } else if (decryption.status == FileStatus::kAmbiguous) {
      ++result.ambiguous;
      note(file, DecryptNote::kAmbiguous, {});
    } else if (decryption.status == FileStatus::kWrongPassword) {
      // Counted as failed with no report, so DecryptFolderStatus can blame the password only when
      // no other cause was counted.
      ++result.failed;
    } else if (decryption.status == FileStatus::kInputIsLink) {
      ++result.links;
      Report(options.onFailure, file, kLinkLeftAlone);
    } else {
      CountFailure(result, decryption.status, "File NOT decrypted.", "decrypted file",
                   options.onFailure, file);
    }
  }
  return result;
}

std::string EncryptFolderStatus(const FolderCryptResult& result, const std::string& password) {
  // The password is only shown when at least one file was encrypted.
  if (result.done == 0) return "Encrypted files: 0" + SkippedSuffix(result) + LinksSuffix(result);
  return std::to_string(result.done) + " files successfully encrypted. Password: " + password +
         SkippedSuffix(result) + LinksSuffix(result);
}

std::string DecryptFolderStatus(const FolderCryptResult& result) {
  // Ambiguity is tested first, so that files several passwords fit are never reported as a wrong
  // password.
  if (result.done == 0 && result.ambiguous > 0)
    return "No files have been decrypted" + SkippedSuffix(result) + LinksSuffix(result) +
           DecryptNotes(result);
  // "wrong password" only where no other cause is known.
  if (result.done == 0 && result.unreadable == 0 && result.unwritable == 0 &&
      result.notEncrypted == 0 && result.links == 0)
    return "No files have been decrypted, wrong password" + SkippedSuffix(result);
  // Here either some file was decrypted or a known cause exists: done 0 with unreadable 2 gives
  // "No files have been decrypted; 2 files cannot be read".
  std::string text = result.done == 0
                         ? std::string("No files have been decrypted")
                         : std::to_string(result.done) + " files successfully decrypted";
  if (result.unwritable > 0)
    text += "; " + Count(result.unwritable, " file", " files") +
            " not written: the folder is read-only or the disk is full";
  if (result.unreadable > 0)
    text += "; " + Count(result.unreadable, " file cannot", " files cannot") + " be read";
  if (result.notEncrypted > 0)
    text += "; " + Count(result.notEncrypted, " file is not a Veilmark encrypted file",
                         " files are not Veilmark encrypted files");
  return text + SkippedSuffix(result) + LinksSuffix(result) + DecryptNotes(result);
}

}  // namespace veilmark::crypto
