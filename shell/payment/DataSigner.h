#pragma once

#include <optional>
#include <string>

class DataSigner {
public:
    virtual ~DataSigner() = default;
    virtual std::string algorithmName() const = 0;
    // The signature text, or nothing when signing fails.
    virtual std::optional<std::string> signString(const std::string& string) const = 0;
};

class DataVerifier {
public:
    virtual ~DataVerifier() = default;
    virtual std::string algorithmName() const = 0;
    virtual bool verifyString(const std::string& string, const std::string& sign) const = 0;
};

// Signs with an RSA private key given as the Base64 body of an unencrypted
// PKCS #8 key (line breaks in it are ignored). The key stays in memory.
class RSADataSigner : public DataSigner {
public:
    explicit RSADataSigner(std::string privateKey) : _privateKey(std::move(privateKey)) {}

    std::string algorithmName() const override { return "RSA"; }
    // The Base64 RSA-SHA1 signature of the text up to its first zero byte, percent-escaped.
    std::optional<std::string> signString(const std::string& string) const override;
    // PEM text of a key body: marker lines around the body in lines of 79 characters.
    static std::string formatPrivateKey(const std::string& privateKey);
    // Percent-escapes everything that may not stand in a URL and "!*'();:@&=+$,/?%#[]".
    static std::string urlEncodedString(const std::string& string);

private:
    std::string _privateKey;
};

// Verifies with an RSA public key given as the Base64 body of a SubjectPublicKeyInfo.
class RSADataVerifier : public DataVerifier {
public:
    explicit RSADataVerifier(std::string publicKey) : _publicKey(std::move(publicKey)) {}

    std::string algorithmName() const override { return "RSA"; }
    // `sign` is the Base64 signature (not escaped).
    bool verifyString(const std::string& string, const std::string& sign) const override;
    static std::string formatPublicKey(const std::string& publicKey);

private:
    std::string _publicKey;
};

// Signs nothing: the signature is always the empty text.
class MD5DataSigner : public DataSigner {
public:
    std::string algorithmName() const override { return "MD5"; }
    std::optional<std::string> signString(const std::string&) const override { return std::string(); }
};

// Base64 of bytes, as the data category offers it.
namespace NSDataBase64Additions {
std::string dataWithBase64EncodedString(const std::string& string);
std::string base64Encoding(const std::string& data);
std::string base64EncodingWithLineLength(const std::string& data, unsigned lineLength);
}  // namespace NSDataBase64Additions
