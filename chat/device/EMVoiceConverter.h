#pragma once

#include <string>

// Voice files: recordings are WAV files (linear PCM, 8000 Hz, 16-bit, one
// channel); voice messages travel as AMR-NB files at 12.2 kbit/s, which other
// clients read. Statuses: 0 converted, 1 nothing converted.
class EMVoiceConverter {
public:
    // 0 when at least one frame was written; 1 when a file cannot be opened
    // or the WAV holds less than one frame (160 samples).
    static int amrToWav(const std::string& amrPath, const std::string& savePath);
    static int wavToAmr(const std::string& wavPath, const std::string& savePath);
    // 1 when the file begins with "#!AMR\n", else 0 (also when it cannot be opened).
    static int isAMRFile(const std::string& filePath);
    // 1 when the file begins with "ID3", else 0 (also when it cannot be opened).
    static int isMP3File(const std::string& filePath);
};
