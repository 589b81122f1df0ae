/*
 * Encodes with OpenSSL's one-shot block encoder and, when asked, splits the result into lines at
 * 4-character group boundaries. Decoding first filters the text down to alphabet symbols before
 * the first "=". It then pads a partial last group with 'A' so that OpenSSL sees only whole
 * groups, and trims the bytes that the padding produced.
 */
#include "platform/core/Base64.h"

#include <openssl/evp.h>

namespace platform::crypto {
namespace {

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string base64Encode(const std::string& bytes, unsigned lineLength)
{
    // Four characters per started 3-byte group, plus one for the terminating NUL the encoder
    // writes; 4 bytes need 4*((4+2)/3)=8 characters, so 9 are allocated.
    std::string flat(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Cuts off the NUL and any unused space; a negative count gives an empty string.
    flat.resize(written > 0 ? static_cast<size_t>(written) : 0);
    if (lineLength == 0) {
        return flat;
    }
    std::string out;
    unsigned sinceBreak = 0;
    for (size_t i = 0; i < flat.size(); i += 4) {
        out.append(flat, i, 4);
        sinceBreak += 4;
        // Breaks fall only between groups; with lineLength 76, each line holds 19 groups (76
        // characters), and a line feed also ends output whose length is a multiple of 76.
        if (sinceBreak >= lineLength) {
            out += '\n';
            sinceBreak = 0;
        }
    }
    return out;
}

std::string base64Decode(const std::string& text)
{
    std::string symbols;
    for (char c : text) {
        // Any byte above 127 rejects the whole text, not just that character.
        if (static_cast<unsigned char>(c) > 127) {
            return {};
        }
        if (c == '=') {
            break;
        }
        if (isAlphabet(c)) {
            symbols += c;
        }
    }
    size_t tail = symbols.size() % 4;
    // For "QQ==", the symbols are "QQ", so tail 2 gives 1 real byte; padding to "QQAA" decodes 3
    // bytes, and out is cut to 3-3+1=1.
    size_t extraBytes = tail == 2 ? 1 : tail == 3 ? 2 : 0;
    if (tail == 1) {
        symbols.pop_back();  // a lone symbol carries no whole byte
        tail = 0;
    }
    if (tail) {
        symbols.append(4 - tail, 'A');
    }
    std::string out(symbols.size() / 4 * 3, '\0');
    if (!symbols.empty()) {
        // The result is sized from the symbol count alone, so the return value of the decoder is
        // not needed here.
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(symbols.data()), static_cast<int>(symbols.size()));
    }
    if (tail) {
        out.resize(out.size() - 3 + extraBytes);
    }
    return out;
}

}  // namespace platform::crypto
