#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Base64.h"

namespace platform {

// Digests, Base64 and RSA signatures over OpenSSL. Byte strings are std::string.
namespace crypto {

std::string md5(const std::string& bytes);   // 16 raw bytes
std::string sha1(const std::string& bytes);  // 20 raw bytes
std::string sha256(const std::string& bytes);  // 32 raw bytes
std::string hex(const std::string& bytes, bool upperCase);
// The MD5 of `size` bytes at `data` as 32 hex digits, without intermediate strings.
std::string md5Hex(const char* data, size_t size, bool upperCase);

// scrypt (RFC 7914) of `secret` with `salt` and the costs n (a power of two),
// r and p: `length` raw bytes, "" when OpenSSL refuses the costs or lacks the
// memory for them (128 * n * r bytes).
std::string scrypt(const std::string& secret, const std::string& salt, uint64_t n, uint64_t r, uint64_t p,
                   size_t length);
// Whether two byte strings are equal, in a time that does not tell where they differ.
bool sameBytes(const std::string& a, const std::string& b);

// `count` bytes from the system's cryptographic random source (OpenSSL's
// RAND_bytes); "" when the source cannot give them.
std::string randomBytes(size_t count);

// base64Encode and base64Decode: platform/core/Base64.h.

// RSA PKCS #1 v1.5 signature of SHA-1(message) with a PEM private key held in
// memory (PKCS #8 or traditional). Nothing when the key cannot be read, fails
// its consistency check, or signing fails.
std::optional<std::string> rsaSignSha1(const std::string& privateKeyPem, const std::string& message);
// Verifies such a signature with a PEM public key (SubjectPublicKeyInfo).
bool rsaVerifySha1(const std::string& publicKeyPem, const std::string& message, const std::string& signature);

}  // namespace crypto
}  // namespace platform
