// The only file that sees the codec's headers: they declare an unscoped
// `enum Mode` that clashes with other names.
#include "chat/device/VoiceFileCodec.h"

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace voice_codec {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file) {
            std::fclose(file);
        }
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Files are read and written a frame at a time: a larger buffer saves calls.
constexpr size_t kFileBuffer = 64 * 1024;

File openFile(const std::string& path, const char* mode)
{
    File file(std::fopen(path.c_str(), mode));
    if (file) {
        std::setvbuf(file.get(), nullptr, _IOFBF, kFileBuffer);
    }
    return file;
}

uint32_t readLittle32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void putLittle32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = uint8_t(value >> (8 * i));
    }
}

void putLittle16(uint8_t* out, uint16_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

std::array<uint8_t, kWavHeaderSize> wavHeader(int64_t frames)
{
    const uint32_t dataBytes = static_cast<uint32_t>(frames * kSamplesPerFrame * 2);
    std::array<uint8_t, kWavHeaderSize> h{};
    std::memcpy(&h[0], "RIFF", 4);
    putLittle32(&h[4], 40 + dataBytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    putLittle32(&h[16], 20);
    putLittle16(&h[20], 1);      // linear PCM
    putLittle16(&h[22], 1);      // channels
    putLittle32(&h[24], 8000);   // samples per second
    putLittle32(&h[28], 16000);  // bytes per second
    putLittle16(&h[32], 2);      // bytes per sample block
    putLittle16(&h[34], 16);     // bits per sample
    // 36..39 stay zero: the rest of the 20-byte format chunk.
    std::memcpy(&h[40], "data", 4);
    putLittle32(&h[44], dataBytes);
    return h;
}

// Skips `size` bytes of a chunk body and its pad byte (RIFF chunks are
// padded to an even size). False at the end of the file.
bool skipChunk(std::FILE* file, uint32_t size)
{
    long skip = static_cast<long>(size) + static_cast<long>(size & 1u);
    return std::fseek(file, skip, SEEK_CUR) == 0;
}

// Leaves `file` at the first sample; false when the file has no "data" chunk.
bool findSamples(std::FILE* file)
{
    uint8_t riff[12];
    if (std::fread(riff, 1, sizeof riff, file) != sizeof riff) {
        return false;
    }
    // The first chunk is taken to be the format chunk; its body is skipped by
    // its stated size (16, 18, 20 ...): the layout is the one the caller states.
    uint8_t chunk[8];
    if (std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk || !skipChunk(file, readLittle32(chunk + 4))) {
        return false;
    }
    while (std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
        if (std::memcmp(chunk, "data", 4) == 0) {
            return true;
        }
        if (!skipChunk(file, readLittle32(chunk + 4))) {
            return false;
        }
    }
    return false;
}

}  // namespace

int amrFrameBodySize(uint8_t headerByte)
{
    static constexpr int kSizes[8] = {12, 13, 15, 17, 19, 20, 26, 31};
    int type = (headerByte >> 3) & 0x0F;
    return type < 8 ? kSizes[type] : -1;
}

int64_t encodeWavFileToAmrFile(const std::string& wavPath, const std::string& amrPath, int channels, int bitsPerSample)
{
    File wav = openFile(wavPath, "rb");
    if (!wav) {
        return 0;
    }
    File amr = openFile(amrPath, "wb");
    if (!amr) {
        return 0;
    }
    if (std::fwrite(kAmrMagic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize) {
        return 0;
    }
    if (channels != 1 || bitsPerSample != 16 || !findSamples(wav.get())) {
        return 0;
    }
    void* encoder = Encoder_Interface_init(0);
    if (!encoder) {
        return 0;
    }
    int64_t frames = 0;
    short samples[kSamplesPerFrame];
    unsigned char out[64];
    while (std::fread(samples, sizeof(short), kSamplesPerFrame, wav.get()) == kSamplesPerFrame) {
        int bytes = Encoder_Interface_Encode(encoder, MR122, samples, out, 0);
        if (bytes <= 0 || std::fwrite(out, 1, static_cast<size_t>(bytes), amr.get()) != static_cast<size_t>(bytes)) {
            break;
        }
        ++frames;
    }
    Encoder_Interface_exit(encoder);
    if (std::fflush(amr.get()) != 0) {
        return 0;
    }
    return frames;
}

int64_t decodeAmrFileToWavFile(const std::string& amrPath, const std::string& wavPath)
{
    File amr = openFile(amrPath, "rb");
    if (!amr) {
        return 0;
    }
    char magic[kAmrMagicSize];
    if (std::fread(magic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize ||
        std::memcmp(magic, kAmrMagic, kAmrMagicSize) != 0) {
        return 0;
    }
    // The first frame fixes the header byte and size of every frame. A file
    // without one whole speech frame is refused before any WAV file exists.
    unsigned char frame[32];
    int header = std::fgetc(amr.get());
    if (header == EOF) {
        return 0;
    }
    const int bodySize = amrFrameBodySize(static_cast<uint8_t>(header));
    if (bodySize < 0) {
        return 0;
    }
    frame[0] = static_cast<unsigned char>(header);
    if (std::fread(frame + 1, 1, static_cast<size_t>(bodySize), amr.get()) != static_cast<size_t>(bodySize)) {
        return 0;
    }

    File wav = openFile(wavPath, "wb");
    if (!wav) {
        return 0;
    }
    auto header0 = wavHeader(0);
    if (std::fwrite(header0.data(), 1, header0.size(), wav.get()) != header0.size()) {
        return 0;
    }
    void* decoder = Decoder_Interface_init();
    if (!decoder) {
        return 0;
    }
    int64_t frames = 0;
    short samples[kSamplesPerFrame];
    while (true) {
        Decoder_Interface_Decode(decoder, frame, samples, 0);
        if (std::fwrite(samples, sizeof(short), kSamplesPerFrame, wav.get()) != kSamplesPerFrame) {
            break;
        }
        ++frames;
        // The next frame starts at the next byte equal to the first header
        // byte; stray bytes before it are skipped.
        int next;
        while ((next = std::fgetc(amr.get())) != EOF && next != header) {
        }
        if (next == EOF ||
            std::fread(frame + 1, 1, static_cast<size_t>(bodySize), amr.get()) != static_cast<size_t>(bodySize)) {
            break;
        }
    }
    Decoder_Interface_exit(decoder);
    wav.reset();

    File update = openFile(wavPath, "r+b");
    if (!update) {
        return 0;
    }
    auto finalHeader = wavHeader(frames);
    if (std::fwrite(finalHeader.data(), 1, finalHeader.size(), update.get()) != finalHeader.size()) {
        return 0;
    }
    return frames;
}

}  // namespace voice_codec
