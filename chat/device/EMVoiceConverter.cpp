/*
 * Maps the codec's frame counts onto this class's statuses (any frame written gives 0, none gives
 * 1) and tells AMR and MP3 files apart by their first bytes.
 */
#include "chat/device/EMVoiceConverter.h"

#include <cstdio>
#include <cstring>

#include "chat/device/VoiceFileCodec.h"

namespace {

bool beginsWith(const std::string& path, const char* prefix, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    char head[8] = {};
    // A file shorter than the prefix fails the read count before any compare; head holds 8 bytes,
    // room for the 6-byte AMR mark.
    bool match = std::fread(head, 1, size, file) == size && std::memcmp(head, prefix, size) == 0;
    std::fclose(file);
    return match;
}

}  // namespace

int EMVoiceConverter::amrToWav(const std::string& amrPath, const std::string& savePath)
{
    return voice_codec::decodeAmrFileToWavFile(amrPath, savePath) > 0 ? 0 : 1;
}

int EMVoiceConverter::wavToAmr(const std::string& wavPath, const std::string& savePath)
{
    // One channel of 16-bit samples is stated here, not read from the WAV's format chunk.
    return voice_codec::encodeWavFileToAmrFile(wavPath, savePath, 1, 16) > 0 ? 0 : 1;
}

int EMVoiceConverter::isAMRFile(const std::string& filePath)
{
    return beginsWith(filePath, voice_codec::kAmrMagic, voice_codec::kAmrMagicSize) ? 1 : 0;
}

int EMVoiceConverter::isMP3File(const std::string& filePath)
{
    return beginsWith(filePath, "ID3", 3) ? 1 : 0;
}
