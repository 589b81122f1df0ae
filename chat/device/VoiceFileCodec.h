#pragma once

#include <cstdint>
#include <string>

// The two file routines beneath EMVoiceConverter, over the AMR-NB codec.
// Paths are used as their bytes (UTF-8). Both answer the number of frames
// they wrote, 0 when nothing was converted.
namespace voice_codec {

// "#!AMR\n"
inline constexpr char kAmrMagic[] = "#!AMR\n";
inline constexpr int kAmrMagicSize = 6;
inline constexpr int kSamplesPerFrame = 160;
inline constexpr int kWavHeaderSize = 48;

// The bytes that follow a frame's header byte, by its frame type (bits 6 to
// 3); -1 for the types 8 to 15, which carry no speech of a fixed size.
int amrFrameBodySize(uint8_t headerByte);

// A WAV file of 16-bit samples to an AMR file of 12.2 kbit/s speech frames,
// one per whole block of 160 samples (a trailing partial block is dropped).
int64_t encodeWavFileToAmrFile(const std::string& wavPath, const std::string& amrPath, int channels = 1,
                               int bitsPerSample = 16);

// An AMR file to a WAV file with the 48-byte header, 160 samples per frame.
// Every frame is read at the first frame's header byte and size.
int64_t decodeAmrFileToWavFile(const std::string& amrPath, const std::string& wavPath);

}  // namespace voice_codec
