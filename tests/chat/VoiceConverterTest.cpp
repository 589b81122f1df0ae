/*
 * Checks the voice converter on real files in the test's home folder: WAV files are built by hand
 * with chosen chunk layouts, turned into AMR with wavToAmr and back with amrToWav, and the outputs
 * are read back byte by byte. Samples map to frames at 160 each; every AMR frame takes 32 bytes
 * after the 6-byte magic and every decoded frame 320 bytes after a 48-byte WAV header. Status 0
 * means frames were converted and 1 a failure, while the file-kind checks answer 1 or 0 from a
 * file's first bytes.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "chat/device/EMVoiceConverter.h"
#include "tests/support/LoopTest.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Little-endian, as WAV headers store numbers: le32(16000) gives the bytes 0x80, 0x3E, 0x00, 0x00.
std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[i] = char(v >> (8 * i));
    }
    return s;
}

std::string le16(uint16_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

// Rebuilds a little-endian value from its highest byte down, shifting earlier bytes up eight bits
// each step; read32 and read16 undo le32 and le16.
uint32_t read32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | uint8_t(bytes[at + i]);
    }
    return v;
}

uint16_t read16(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// A sine of `frequency` hertz sampled 8000 times a second and rounded to 16 bits; with the default
// amplitude of 8000 the peaks stay well inside the int16 range.
std::vector<int16_t> tone(size_t count, double frequency, double amplitude = 8000)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * frequency * double(i) / 8000.0)));
    }
    return samples;
}

struct WavLayout {
    uint32_t formatSize = 16;     // the stated size of the format chunk
    std::string chunksBefore;     // whole chunks between the format chunk and the samples
    bool withData = true;
};

// A WAV file written by hand, so that its chunk layout is what the test says.
std::string wavBytes(const std::vector<int16_t>& samples, const WavLayout& layout = {})
{
    // The format chunk describes PCM (tag 1), one channel, 8000 Hz, 16000 bytes a second, 2-byte
    // blocks and 16 bits; resize pads it with zeros up to the stated size, so sizes 18, 20 and 40
    // add trailing bytes a reader must skip by size.
    std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    format.resize(layout.formatSize, '\0');
    std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    std::string body = "WAVE" + std::string("fmt ") + le32(layout.formatSize) + format + layout.chunksBefore;
    if (layout.withData) {
        body += "data" + le32(static_cast<uint32_t>(data.size())) + data;
    }
    // The RIFF size counts everything after its own eight bytes, from "WAVE" on.
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

std::vector<int16_t> wavSamples(const std::string& bytes)
{
    // Skips the 48-byte header amrToWav writes (its format chunk is 20 bytes) and takes the rest
    // as samples.
    std::vector<int16_t> samples((bytes.size() - 48) / 2);
    std::memcpy(samples.data(), bytes.data() + 48, samples.size() * 2);
    return samples;
}

class VoiceConverterTest : public testing_support::LoopTest {
protected:
    std::string path(const std::string& name) const { return home() + "/" + name; }

    // An AMR file of `frames` frames made from a tone.
    std::string amrOf(size_t frames)
    {
        // frames * 160 samples make exactly `frames` frames, so amrOf(3) yields 6 + 3 * 32 = 102
        // bytes.
        writeBytes(path("src.wav"), wavBytes(tone(frames * 160, 600)));
        EXPECT_EQ(EMVoiceConverter::wavToAmr(path("src.wav"), path("src.amr")), 0);
        return readBytes(path("src.amr"));
    }
};

TEST_F(VoiceConverterTest, RoundTripKeepsTheFileLayoutsAndDropsPartialBlocks)
{
    // Counts sit around frame edges: 320 fills two frames exactly, while 350 and 479 leave 30 and
    // 159 samples over, which are dropped, so each gives two frames, a 70-byte AMR file and a
    // 688-byte WAV file.
    for (size_t count : {320u, 350u, 479u}) {
        SCOPED_TRACE(count);
        writeBytes(path("in.wav"), wavBytes(tone(count, 500)));
        ASSERT_EQ(EMVoiceConverter::wavToAmr(path("in.wav"), path("out.amr")), 0);
        std::string amr = readBytes(path("out.amr"));
        const size_t frames = count / 160;
        ASSERT_EQ(amr.size(), 6 + 32 * frames);
        EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
        for (size_t f = 0; f < frames; ++f) {
            // Every frame from the encoder starts with the same header byte, checked at each
            // 32-byte stride.
            EXPECT_EQ(uint8_t(amr[6 + 32 * f]), 0x3C) << f;
        }
        EXPECT_EQ(EMVoiceConverter::isAMRFile(path("out.amr")), 1);

        ASSERT_EQ(EMVoiceConverter::amrToWav(path("out.amr"), path("back.wav")), 0);
        std::string wav = readBytes(path("back.wav"));
        ASSERT_EQ(wav.size(), 48 + 320 * frames);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(read32(wav, 4), 40 + 320 * frames);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        // The written format chunk is 20 bytes, four more than plain PCM needs, and those extra
        // bytes at 36 read as zero.
        EXPECT_EQ(read32(wav, 16), 20u);
        EXPECT_EQ(read16(wav, 20), 1);
        EXPECT_EQ(read16(wav, 22), 1);
        EXPECT_EQ(read32(wav, 24), 8000u);
        EXPECT_EQ(read32(wav, 28), 16000u);
        EXPECT_EQ(read16(wav, 32), 2);
        EXPECT_EQ(read16(wav, 34), 16);
        EXPECT_EQ(read32(wav, 36), 0u);
        EXPECT_EQ(wav.substr(40, 4), "data");
        EXPECT_EQ(read32(wav, 44), 320 * frames);
    }
}

TEST_F(VoiceConverterTest, DecodedToneKeepsItsPitch)
{
    // 8000 samples are one second of an 800 Hz tone.
    writeBytes(path("tone.wav"), wavBytes(tone(8000, 800)));
    ASSERT_EQ(EMVoiceConverter::wavToAmr(path("tone.wav"), path("tone.amr")), 0);
    ASSERT_EQ(EMVoiceConverter::amrToWav(path("tone.amr"), path("back.wav")), 0);
    auto samples = wavSamples(readBytes(path("back.wav")));
    ASSERT_EQ(samples.size(), 8000u);
    // Rising zero crossings over the last three quarters (past the codec's start-up).
    int crossings = 0;
    double energy = 0;
    // Starting at 2001 leaves 5999 samples, about 0.75 s, so roughly 600 rising crossings are
    // expected; the 3% band accepts 776 to 824 per second.
    for (size_t i = 2001; i < samples.size(); ++i) {
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
        energy += double(samples[i]) * samples[i];
    }
    const double seconds = (samples.size() - 2001) / 8000.0;
    EXPECT_NEAR(crossings / seconds, 800, 800 * 0.03);
    // The root-mean-square level must exceed 1000, well below the roughly 5657 of an undamaged
    // sine of amplitude 8000, so near silence fails.
    EXPECT_GT(std::sqrt(energy / (samples.size() - 2001)), 1000);
}

TEST_F(VoiceConverterTest, CutLastFrameIsDroppedAndStrayBytesBetweenFramesSkipped)
{
    const std::string amr = amrOf(3);
    struct Case {
        const char* name;
        std::string bytes;
        size_t frames;
    };
    // Cutting 10 bytes leaves 92, two whole frames and part of a third; 6 + 64 + 1 leaves two
    // frames and a lone header byte; the three stray bytes at 38 sit right after the first frame
    // and, like the tail "xyz", are passed over, so all three frames decode.
    const Case cases[] = {
        {"cut last frame", amr.substr(0, amr.size() - 10), 2},
        {"cut after a header byte", amr.substr(0, 6 + 64 + 1), 2},
        {"stray bytes", amr.substr(0, 38) + std::string("\x00\x11\xFF", 3) + amr.substr(38), 3},
        {"stray tail", amr + "xyz", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("in.amr"), c.bytes);
        ASSERT_EQ(EMVoiceConverter::amrToWav(path("in.amr"), path("out.wav")), 0);
        EXPECT_EQ(readBytes(path("out.wav")).size(), 48 + 320 * c.frames);
    }
}

TEST_F(VoiceConverterTest, AmrFilesThatCannotBeDecodedLeaveNoWavFile)
{
    const std::string amr = amrOf(2);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Two frames make 70 bytes; every case lacks the exact magic or a whole decodable first frame,
    // the last two swapping the first header byte for those the case names give as types 8 and 15.
    const Case cases[] = {
        {"no magic", amr.substr(6)},
        {"another magic", "#!AMR-WB\n" + amr.substr(6)},
        {"magic only", "#!AMR\n"},
        {"empty", ""},
        {"first frame cut", amr.substr(0, 20)},
        {"comfort noise first (type 8)", "#!AMR\n" + std::string(1, char(0x44)) + amr.substr(7)},
        {"no data first (type 15)", "#!AMR\n" + std::string(1, char(0x7C)) + amr.substr(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("in.amr"), c.bytes);
        // The old output is removed first so the check after the call sees only what this case
        // wrote.
        fs::remove(path("out.wav"));
        EXPECT_EQ(EMVoiceConverter::amrToWav(path("in.amr"), path("out.wav")), 1);
        EXPECT_FALSE(fs::exists(path("out.wav")));
    }
    EXPECT_EQ(EMVoiceConverter::amrToWav(path("missing.amr"), path("out.wav")), 1);
    EXPECT_FALSE(fs::exists(path("out.wav")));
}

TEST_F(VoiceConverterTest, CorruptFramesDecodeWithoutHarm)
{
    // Frames of the right header byte whose speech bits are noise.
    std::string amr = "#!AMR\n";
    for (int f = 0; f < 5; ++f) {
        amr += char(0x3C);
        for (int i = 0; i < 31; ++i) {
            // The filler follows (f * 31 + i) * 97 mod 251, giving varied but repeatable bytes for
            // each of the five frames.
            amr += char((f * 31 + i) * 97 % 251);
        }
    }
    writeBytes(path("noise.amr"), amr);
    EXPECT_EQ(EMVoiceConverter::amrToWav(path("noise.amr"), path("noise.wav")), 0);
    EXPECT_EQ(readBytes(path("noise.wav")).size(), 48 + 320 * 5u);
}

TEST_F(VoiceConverterTest, WavChunksAreWalkedBySize)
{
    const auto samples = tone(480, 700);
    // The LIST chunk states 10 bytes, matching "INFOabcdef"; the junk chunk states 3 and carries
    // one zero pad byte, so a reader must round odd sizes up to reach the data.
    const std::string list = "LIST" + le32(10) + "INFOabcdef";
    const std::string odd = "junk" + le32(3) + "abc" + std::string(1, '\0');
    struct Case {
        const char* name;
        WavLayout layout;
        int status;
        size_t frames;
    };
    // With no data chunk the status is 1 yet the output is 6 bytes long, so the magic is written
    // even when no frames follow.
    const Case cases[] = {
        {"plain", {16, "", true}, 0, 3},
        {"format of 18", {18, "", true}, 0, 3},
        {"format of 20", {20, "", true}, 0, 3},
        {"format of 40 and a list", {40, list, true}, 0, 3},
        {"odd chunk padded", {16, odd, true}, 0, 3},
        {"no data chunk", {16, list, false}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("in.wav"), wavBytes(samples, c.layout));
        EXPECT_EQ(EMVoiceConverter::wavToAmr(path("in.wav"), path("out.amr")), c.status);
        EXPECT_EQ(readBytes(path("out.amr")).size(), 6 + 32 * c.frames);
    }
    // The same samples give the same frames whatever chunks come before them.
    writeBytes(path("a.wav"), wavBytes(samples, {18, list, true}));
    writeBytes(path("b.wav"), wavBytes(samples));
    // Return values go unchecked here; only the two outputs are compared byte for byte.
    EMVoiceConverter::wavToAmr(path("a.wav"), path("a.amr"));
    EMVoiceConverter::wavToAmr(path("b.wav"), path("b.amr"));
    EXPECT_EQ(readBytes(path("a.amr")), readBytes(path("b.amr")));
}

TEST_F(VoiceConverterTest, ShortTruncatedAndMissingWavFiles)
{
    // Less than one block: only the magic, status 1.
    writeBytes(path("short.wav"), wavBytes(tone(100, 500)));
    EXPECT_EQ(EMVoiceConverter::wavToAmr(path("short.wav"), path("short.amr")), 1);
    EXPECT_EQ(readBytes(path("short.amr")), "#!AMR\n");
    // A file cut inside its samples converts what is there.
    std::string whole = wavBytes(tone(800, 500));
    // 44 header bytes plus 500 samples: the data chunk still states 1600 bytes, yet the 500
    // present give three frames and status 0.
    writeBytes(path("cut.wav"), whole.substr(0, 44 + 2 * 500));
    EXPECT_EQ(EMVoiceConverter::wavToAmr(path("cut.wav"), path("cut.amr")), 0);
    EXPECT_EQ(readBytes(path("cut.amr")).size(), 6 + 32 * 3u);
    // Cut inside its header.
    writeBytes(path("head.wav"), whole.substr(0, 30));
    // Thirty bytes end inside the format chunk, before any data chunk.
    EXPECT_EQ(EMVoiceConverter::wavToAmr(path("head.wav"), path("head.amr")), 1);
    // Missing input, or an output that cannot be created.
    EXPECT_EQ(EMVoiceConverter::wavToAmr(path("missing.wav"), path("m.amr")), 1);
    EXPECT_FALSE(fs::exists(path("m.amr")));
    // The output folder does not exist, so the AMR file cannot be created and the status is 1.
    EXPECT_EQ(EMVoiceConverter::wavToAmr(path("short.wav"), path("no/folder/x.amr")), 1);
}

TEST_F(VoiceConverterTest, ChinesePathsWork)
{
    // Folder and file names in Chinese, as UTF-8, go through every call: 1600 samples make ten
    // frames and a 3248-byte WAV file back.
    fs::create_directories(path("聊天/语音"));
    const std::string wav = path("聊天/语音/你好.wav");
    writeBytes(wav, wavBytes(tone(1600, 500)));
    ASSERT_EQ(EMVoiceConverter::wavToAmr(wav, path("聊天/语音/你好.amr")), 0);
    ASSERT_EQ(EMVoiceConverter::amrToWav(path("聊天/语音/你好.amr"), path("聊天/语音/回放.wav")), 0);
    EXPECT_EQ(readBytes(path("聊天/语音/回放.wav")).size(), 48 + 320 * 10u);
    EXPECT_EQ(EMVoiceConverter::isAMRFile(path("聊天/语音/你好.amr")), 1);
}

TEST_F(VoiceConverterTest, FileKindsByTheirFirstBytes)
{
    struct Case {
        std::string bytes;
        int amr;
        int mp3;
    };
    // Only the first bytes decide: "#!AMR\n" followed by anything is AMR, while "#!AMR" without
    // its newline is not; "ID3" marks MP3 and "ID" is too short.
    const Case cases[] = {{"#!AMR\nxx", 1, 0}, {"#!AMR", 0, 0}, {"ID3\x03", 0, 1}, {"ID", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        writeBytes(path("f"), c.bytes);
        EXPECT_EQ(EMVoiceConverter::isAMRFile(path("f")), c.amr) << c.bytes;
        EXPECT_EQ(EMVoiceConverter::isMP3File(path("f")), c.mp3) << c.bytes;
    }
    EXPECT_EQ(EMVoiceConverter::isAMRFile(path("none")), 0);
    EXPECT_EQ(EMVoiceConverter::isMP3File(path("none")), 0);
}

}  // namespace
