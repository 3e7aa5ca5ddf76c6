/*
 * Builds message plaintexts, turns them into one-line hexadecimal blocks and back, and judges
 * pasted text before any key is tried. Encryption puts kMessagePrefixLength random characters
 * before the plaintext, encrypts with EncryptBytes and hex-encodes the result in uppercase.
 * Decryption hex-decodes, calls TryDecryptBytes, rejects output not shaped like a prefix and a
 * time line, then strips the prefix. The password overloads derive keys with DerivePasswordKeys
 * and defer to the key overloads. Buffers that held plaintext are overwritten with zeros once
 * used.
 */
#include "core/crypto/message.h"

#include "core/base/timestamp.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <algorithm>

namespace veilmark::crypto {

std::string MessagePlaintext(std::string_view text, std::string_view timestamp) {
  std::string plain;
  // The 2 is the CR LF between the two parts; a 22-character timestamp and a 5-character text
  // reserve 29 bytes.
  plain.reserve(timestamp.size() + 2 + text.size());
  plain.append(timestamp).append("\r\n").append(text);
  return plain;
}

std::string MessagePlaintext(std::string_view text) {
  return MessagePlaintext(text, base::CurrentTimestamp());
}

std::string EncryptMessage(std::string_view plaintext, const KeyAndIV& keys) {
  // `data` holds a full copy of the plaintext behind the random prefix, which is why it is zeroed
  // once EncryptBytes has used it.
  std::string data = GenerateRandomString(static_cast<int>(kMessagePrefixLength));
  data.append(plaintext);
  const std::string cipher = EncryptBytes(keys, data);
  std::fill(data.begin(), data.end(), '\0');
  std::string block;
  // HexEncoder with uppercase true and group size 0 writes one unbroken line of uppercase digits,
  // with no separators.
  CryptoPP::StringSource(cipher, true,
                         new CryptoPP::HexEncoder(new CryptoPP::StringSink(block), true, 0));
  return block;
}

std::string EncryptMessage(std::string_view plaintext, std::string_view password) {
  return EncryptMessage(plaintext, DerivePasswordKeys(password));
}

namespace {

// A wrong password leaves a valid padding about once in 256 tries; its bytes then almost never
// start as every message does: 16 letters or digits, then the time line "2026-03-05 14h:07m:09s"
// and CR LF.
bool HasMessageShape(std::string_view plain) {
  constexpr std::string_view kTimeShape = "0000-00-00 00h:00m:00s\r\n";
  // kTimeShape is 24 characters, so anything under 16 + 24 = 40 bytes cannot be a message.
  if (plain.size() < kMessagePrefixLength + kTimeShape.size()) return false;
  const auto alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  if (!std::all_of(plain.begin(), plain.begin() + kMessagePrefixLength, alnum)) return false;
  for (std::size_t i = 0; i < kTimeShape.size(); ++i) {
    const char c = plain[kMessagePrefixLength + i];
    // A '0' in kTimeShape accepts any digit; every other character, including the dash, the "h:"
    // marks and CR LF, must match exactly.
    if (kTimeShape[i] == '0' ? !(c >= '0' && c <= '9') : c != kTimeShape[i]) return false;
  }
  return true;
}

}  // namespace

std::string DecryptMessage(std::string_view block, const KeyAndIV& keys) {
  std::string cipher;
  CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(block.data()), block.size(), true,
                         new CryptoPP::HexDecoder(new CryptoPP::StringSink(cipher)));
  std::optional<std::string> plain = TryDecryptBytes(keys, cipher);
  // A padding failure and a shape failure both give an empty string, so callers cannot tell them
  // apart.
  if (!plain) return {};
  if (!HasMessageShape(*plain)) {
    std::fill(plain->begin(), plain->end(), '\0');
    return {};
  }
  // Only the random prefix is removed; the time line stays at the start of the returned text.
  std::string text = plain->substr(kMessagePrefixLength);
  std::fill(plain->begin(), plain->end(), '\0');
  return text;
}

std::string DecryptMessage(std::string_view block, std::string_view password) {
  return DecryptMessage(block, DerivePasswordKeys(password));
}

BlockShape InspectMessageBlock(std::string_view block) {
  std::size_t digits = 0, others = 0;
  for (const char c : block) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
      ++digits;
    else if (std::string_view(" \t\r\n\v\f").find(c) == std::string_view::npos)
      ++others;
  }
  // Whitespace counts on neither side, so "ab cd\n" has 4 digits and 0 others and passes; digits
  // is at least 1 after this line, so digits - 1 below cannot wrap.
  if (digits == 0 || others > digits) return BlockShape::kNotHex;
  // The shortest block is two cipher blocks: the random prefix and the padding.
  constexpr std::size_t kBlockDigits = 2 * kBlockSize;
  // With kBlockSize 16, kBlockDigits is 32: 64 or 96 digits give kBlock, 65 gives kTrailingDigit,
  // 63 gives kIncomplete, and 33 gives kIncomplete too, since 32 is under the two-block minimum.
  const auto whole = [&](std::size_t n) { return n >= 2 * kBlockDigits && n % kBlockDigits == 0; };
  if (whole(digits)) return BlockShape::kBlock;
  if (whole(digits - 1)) return BlockShape::kTrailingDigit;
  return BlockShape::kIncomplete;
}

std::string BlockShapeText(BlockShape shape) {
  switch (shape) {
    case BlockShape::kNotHex:
      return "Message NOT decrypted: the input is not a message block (a block is made of "
             "hexadecimal digits).";
    case BlockShape::kIncomplete:
      return "Message NOT decrypted: the block is incomplete or damaged (digits are missing "
             "or too many).";
    case BlockShape::kTrailingDigit:
      return "The block ends with one hexadecimal digit too many; it was ignored.";
    case BlockShape::kBlock:
      break;
  }
  // kBlock falls out of the switch and gets the empty string.
  return {};
}

std::optional<std::string> DecryptMessageWithSlots(std::string_view block,
                                                   const SlotKeyring& slots) {
  // An undefined slot has FormCount 0 and adds no tries; keys are derived by the keyring only when
  // first asked for here.
  for (int slot = 0; slot < kPasswordSlots; ++slot) {
    for (int form = 0; form < slots.FormCount(slot); ++form) {
      std::string text = DecryptMessage(block, slots.Keys(slot, form));
      // A successful decryption always keeps the time line, so it is never empty: empty can only
      // mean this key failed.
      if (!text.empty()) return text;
    }
  }
  return std::nullopt;
}

}  // namespace veilmark::crypto
