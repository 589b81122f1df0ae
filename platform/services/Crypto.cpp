/*
 * Wraps OpenSSL for digests, hex text, scrypt, constant-time comparison, random bytes and RSA
 * SHA-1 signatures. The three digest functions share one path: a method fetched once per process
 * by name, then digestInto runs it on a context each thread keeps and reinitialises, so threads
 * never share a context. md5Hex takes the same path but writes its digits from a table built at
 * compile time. The signing and verifying functions read PEM keys from memory BIOs and hold every
 * OpenSSL object in a unique_ptr with its matching free function, so each early return releases
 * them.
 */
#include "platform/services/Crypto.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Log.h"

namespace platform::crypto {
namespace {

// The digest methods, fetched from the provider once for the process: the
// one-shot EVP_Digest(..., EVP_md5(), ...) looks the method up again on every
// call, under the method store's lock, which costs as much as digesting a short
// text.
const EVP_MD* fetched(const char* name, const EVP_MD* fallback)
{
    // EVP_MD_fetch returns null when no loaded provider offers the name; the built-in method is
    // used then, so the digests still work.
    EVP_MD* method = EVP_MD_fetch(nullptr, name, nullptr);
    return method ? method : fallback;
}

const EVP_MD* md5Method()
{
    // A function-local static, so the fetch runs once, thread-safely, on first use, and the method
    // is kept for the rest of the process.
    static const EVP_MD* method = fetched("MD5", EVP_md5());
    return method;
}

const EVP_MD* sha1Method()
{
    static const EVP_MD* method = fetched("SHA1", EVP_sha1());
    return method;
}

const EVP_MD* sha256Method()
{
    static const EVP_MD* method = fetched("SHA256", EVP_sha256());
    return method;
}

// A digest context kept by each thread, initialised anew for every digest.
struct ThreadDigestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~ThreadDigestContext() { EVP_MD_CTX_free(context); }
};

// Digests `size` bytes into `out`; false (and nothing written) on failure.
bool digestInto(const EVP_MD* type, const void* data, size_t size, unsigned char* out, unsigned int* length)
{
    // thread_local: each thread builds its context on its first digest and frees it when the
    // thread ends.
    thread_local ThreadDigestContext holder;
    EVP_MD_CTX* context = holder.context;
    // EVP_DigestInit_ex2 resets the context for the given method, so nothing from the thread's
    // previous digest carries over.
    if (!context || EVP_DigestInit_ex2(context, type, nullptr) != 1 || EVP_DigestUpdate(context, data, size) != 1 ||
        EVP_DigestFinal_ex(context, out, length) != 1) {
        *length = 0;
        return false;
    }
    return true;
}

std::string digest(const EVP_MD* type, const std::string& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!digestInto(type, bytes.data(), bytes.size(), out, &length)) {
        // An empty string stands for failure; a real digest is never empty.
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

// The two hexadecimal digits of every byte value.
struct HexPairs {
    char upper[256][2];
    char lower[256][2];
};

// Built at compile time from the high and low nibbles: for byte 0xA7 the upper pair is 'A','7' and
// the lower pair 'a','7'.
constexpr HexPairs kHexPairs = [] {
    HexPairs pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs.upper[byte][0] = "0123456789ABCDEF"[byte >> 4];
        pairs.upper[byte][1] = "0123456789ABCDEF"[byte & 15];
        pairs.lower[byte][0] = "0123456789abcdef"[byte >> 4];
        pairs.lower[byte][1] = "0123456789abcdef"[byte & 15];
    }
    return pairs;
}();

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct KeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::unique_ptr<BIO, BioFree> memoryBio(const std::string& text)
{
    // BIO_new_mem_buf reads the string in place without copying, so the string must outlive the
    // BIO.
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

}  // namespace

std::string md5(const std::string& bytes) { return digest(md5Method(), bytes); }
std::string sha1(const std::string& bytes) { return digest(sha1Method(), bytes); }
std::string sha256(const std::string& bytes) { return digest(sha256Method(), bytes); }

std::string scrypt(const std::string& secret, const std::string& salt, uint64_t n, uint64_t r, uint64_t p,
                   size_t length)
{
    // Rejects a zero length or r, and any n for which 128 * n * r would overflow 64 bits; for r =
    // 8 the largest n let through is UINT64_MAX / 1024.
    if (length == 0 || r == 0 || n > UINT64_MAX / 128 / r) {
        return {};
    }
    // The working memory the costs need, with room over it (OpenSSL's own limit is 32 MiB).
    const uint64_t memory = 128 * n * r + 128 * r * p + (1u << 20);
    std::string key(length, '\0');
    if (EVP_PBE_scrypt(secret.data(), secret.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                       salt.size(), n, r, p, memory, reinterpret_cast<unsigned char*>(key.data()), length) != 1) {
        return {};
    }
    return key;
}

bool sameBytes(const std::string& a, const std::string& b)
{
    // Sizes are compared openly; only equal-length strings reach CRYPTO_memcmp, whose time depends
    // on the length alone.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hex(const std::string& bytes, bool upperCase)
{
    // For the byte 0x3F this appends '3' then 'F' (or 'f').
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string md5Hex(const char* data, size_t size, bool upperCase)
{
    constexpr unsigned int kMd5Length = 16;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Any digest length other than 16 counts as failure, so the text below is always 32 digits.
    if (!digestInto(md5Method(), data, size, digest, &length) || length != kMd5Length) {
        return {};
    }
    // Two digits per byte from a table, into a local buffer: stores into the
    // string's own buffer would make the compiler reload its data pointer.
    const auto& pairs = upperCase ? kHexPairs.upper : kHexPairs.lower;
    char text[2 * kMd5Length];
    for (unsigned int i = 0; i < kMd5Length; ++i) {
        // Byte i fills text[2i] and text[2i+1]: byte 0 gives text[0..1], byte 15 gives
        // text[30..31].
        std::memcpy(text + 2 * i, pairs[digest[i]], 2);
    }
    // The buffer has no terminator, so its 32-byte length is passed explicitly.
    return std::string(text, sizeof text);
}

std::optional<std::string> rsaSignSha1(const std::string& privateKeyPem, const std::string& message)
{
    auto bio = memoryBio(privateKeyPem);
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>("")) : nullptr);
    // A readable key of any other type is refused with the same log line as an unreadable one.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        debugLog("rsa_private read error : private key is NULL");
        return std::nullopt;
    }
    std::unique_ptr<EVP_PKEY_CTX, KeyCtxFree> check(EVP_PKEY_CTX_new(key.get(), nullptr));
    // EVP_PKEY_private_check tests that the private components agree with each other; a key that
    // fails signs nothing.
    if (!check || EVP_PKEY_private_check(check.get()) != 1) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* signCtx = nullptr;
    // signCtx belongs to ctx and is freed with it; it is used only to set PKCS #1 v1.5 padding.
    if (!ctx || EVP_DigestSignInit(ctx.get(), &signCtx, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(signCtx, RSA_PKCS1_PADDING) != 1) {
        return std::nullopt;
    }
    size_t length = 0;
    // The first call, with a null buffer, only asks for the largest size the signature can take.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
        return std::nullopt;
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
        return std::nullopt;
    }
    // The second call may write fewer bytes than first reported, so the string is cut to the real
    // length.
    signature.resize(length);
    return signature;
}

bool rsaVerifySha1(const std::string& publicKeyPem, const std::string& message, const std::string& signature)
{
    auto bio = memoryBio(publicKeyPem);
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || signature.empty()) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* verifyCtx = nullptr;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &verifyCtx, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(verifyCtx, RSA_PKCS1_PADDING) != 1) {
        return false;
    }
    // Only 1 counts as verified; 0 (mismatch) and negative values (errors) both give false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string randomBytes(size_t count)
{
    std::string bytes(count, '\0');
    // A count of 0 returns an empty string without touching the random source; a failure also
    // returns an empty string, never a partial buffer.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        return {};
    }
    return bytes;
}

}  // namespace platform::crypto
