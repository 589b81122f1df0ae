#pragma once

#include <string>

// MD5 hex digests of a text's UTF-8 bytes.
class MyMD5 {
public:
    // 32 upper-case hexadecimal digits (request signs, login passwords).
    static std::string md5(const std::string& text);
    // 32 lower-case hexadecimal digits (instant-messaging account names).
    static std::string lowermd5(const std::string& text);
};
