#pragma once
// Small secrets kept on the disk for the user: a value is sealed (XChaCha20-Poly1305) under a random
// 32-byte key that lives in a key file of the user data folder, created once with mode 0600, and
// written as lower-case hexadecimal text of nonce, cipher text and tag. Whoever can read the user's
// files can open the values too; the point is that they never stand in the clear in a file the user
// may copy, show or send along with a report.

#include <optional>
#include <string>
#include <string_view>

namespace Os {

// The key file's name in the user data folder.
inline constexpr const char* UserSecretsKeyFile = "UserSecrets.key";

// `plain` sealed under the key of `userFolder` (a folder path with its trailing separator), as hex
// text; the key file is created when it is missing or damaged. None when no key can be had.
std::optional<std::string> protectForUser(std::string_view userFolder, std::string_view plain);

// The plain value of a text protectForUser made under the same key file; none when the key file is
// missing or damaged, or the text is cut, altered or was protected under another key.
std::optional<std::string> unprotectForUser(std::string_view userFolder, std::string_view text);

} // namespace Os
