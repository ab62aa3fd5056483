/*
 * Seals short strings under the user folder's key and opens them again. protectForUser obtains the
 * key, making one if needed, and builds nonce, cipher text and tag in a single buffer;
 * unprotectForUser checks the text, cuts the same layout apart and only reads the key, since a
 * newly made one could open nothing sealed earlier. Both keep the key in a HeldSecretKey, so it is
 * wiped on every return path.
 */
#include "Platform/Os/UserSecrets.h"

#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/SecureRandom.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Os {
namespace {

constexpr std::size_t SecretKeyBytes = 32;
constexpr std::size_t SecretNonceBytes = 24;
constexpr std::size_t SecretTagBytes = 16;
constexpr std::size_t MaxSecretBytes = 4'096;

using SecretKey = std::array<uint8_t, SecretKeyBytes>;

// Wipes the key when it goes.
struct HeldSecretKey {
    SecretKey bytes{};
    ~HeldSecretKey() { crypto_wipe(bytes.data(), bytes.size()); }
};

std::string secretKeyPath(std::string_view userFolder)
{
    return std::string(userFolder) + UserSecretsKeyFile;
}

bool readSecretKey(std::string_view userFolder, SecretKey& key)
{
    std::string text;
    // Exactly 32 bytes count as a key. A file of another length is treated like a missing one,
    // which lets obtainSecretKey replace it.
    const bool read = readRegularFile(secretKeyPath(userFolder), SecretKeyBytes + 1, text) == RegularFileRead::Read &&
                      text.size() == SecretKeyBytes;
    if (read)
        std::copy(text.begin(), text.end(), key.begin());
    // Runs on failure too, as a file of the wrong length may still have held key bytes.
    crypto_wipe(text.data(), text.size());
    return read;
}

// The key of the folder, made when there is none (or only a damaged one). Two programs that make it
// at once agree: each writes its own temporary file and only the first to move it in wins.
bool obtainSecretKey(std::string_view userFolder, SecretKey& key)
{
    if (readSecretKey(userFolder, key))
        return true;
    // An empty folder makes the path relative to the current directory, so there is no folder to
    // create.
    if (!userFolder.empty() && !createFolders(userFolder))
        return false;
    HeldSecretKey fresh;
    if (!secureRandomBytes(fresh.bytes.data(), fresh.bytes.size()))
        return false;
    const std::string path = secretKeyPath(userFolder);
    // The process id keeps programs that run side by side from writing the same staged file.
    const std::string staged = path + ".new" + std::to_string(long(getpid()));
    const std::string_view bytes(reinterpret_cast<const char*>(fresh.bytes.data()), fresh.bytes.size());
    if (!writeFileAtomicallyThrough(staged, staged + ".tmp", bytes, nullptr, FileAccess::OwnerOnly))
        return false;
    if (!moveFileNoReplace(staged, path)) {
        // Another program made one meanwhile, or the one there is damaged: a damaged key opens
        // nothing, so it is replaced.
        removeFile(staged);
        if (readSecretKey(userFolder, key))
            return true;
        if (!writeFileAtomically(path, bytes, nullptr, FileAccess::OwnerOnly))
            return false;
    }
    // Hands out what the file holds now, not `fresh`, because later calls will read the file.
    return readSecretKey(userFolder, key);
}

// Upper-case digits give -1 as well: protectForUser writes lower case only.
int secretHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::string> protectForUser(std::string_view userFolder, std::string_view plain)
{
    // Tested before the key is obtained, so an oversized value creates no key file.
    if (plain.size() > MaxSecretBytes)
        return std::nullopt;
    HeldSecretKey key;
    if (!obtainSecretKey(userFolder, key.bytes))
        return std::nullopt;
    // A 10-byte value takes 24 + 10 + 16 = 50 bytes here and 100 characters as text.
    std::vector<uint8_t> sealed(SecretNonceBytes + plain.size() + SecretTagBytes);
    uint8_t* nonce = sealed.data();
    uint8_t* cipher = nonce + SecretNonceBytes;
    uint8_t* tag = cipher + plain.size();
    // A new nonce for each call: repeating one under the same key would break the cipher's
    // secrecy.
    if (!secureRandomBytes(nonce, SecretNonceBytes))
        return std::nullopt;
    crypto_aead_lock(cipher, tag, key.bytes.data(), nonce, nullptr, 0, reinterpret_cast<const uint8_t*>(plain.data()),
                     plain.size());
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(sealed.size() * 2);
    for (const uint8_t byte : sealed) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

std::optional<std::string> unprotectForUser(std::string_view userFolder, std::string_view text)
{
    // The shortest text is 2 * (24 + 16) = 80 characters, an empty value. This lower bound also
    // keeps the subtraction for plainBytes from wrapping below zero.
    if (text.size() % 2 != 0 || text.size() < 2 * (SecretNonceBytes + SecretTagBytes) ||
        text.size() > 2 * (SecretNonceBytes + MaxSecretBytes + SecretTagBytes))
        return std::nullopt;
    std::vector<uint8_t> sealed(text.size() / 2);
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        const int high = secretHexDigit(text[2 * i]);
        const int low = secretHexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        sealed[i] = uint8_t(high << 4 | low);
    }
    HeldSecretKey key;
    if (!readSecretKey(userFolder, key.bytes))
        return std::nullopt;
    const std::size_t plainBytes = sealed.size() - SecretNonceBytes - SecretTagBytes;
    const uint8_t* nonce = sealed.data();
    const uint8_t* cipher = nonce + SecretNonceBytes;
    const uint8_t* tag = cipher + plainBytes;
    std::string plain(plainBytes, '\0');
    // The tag is checked as part of unlocking; a result other than 0 means nothing in `plain` may
    // be used.
    if (crypto_aead_unlock(reinterpret_cast<uint8_t*>(plain.data()), tag, key.bytes.data(), nonce, nullptr, 0, cipher,
                           plainBytes) != 0)
        return std::nullopt;
    return plain;
}

} // namespace Os
