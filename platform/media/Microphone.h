#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the device's microphone hears: 8000 samples a second, 16-bit, one
// channel. The audio recorder pulls from the shared microphone as the run
// loop's clock advances.
class Microphone {
public:
    virtual ~Microphone() = default;
    // Fills `count` samples of what is heard next.
    virtual void capture(int16_t* out, size_t count) = 0;

    // The microphone every recorder listens to; a soft tone of varying
    // loudness unless tests or the runner install another.
    static std::shared_ptr<Microphone> shared();
    // nullptr brings back the soft tone.
    static void setShared(std::shared_ptr<Microphone> microphone);
};

// Given samples, then silence.
class SampleMicrophone : public Microphone {
public:
    explicit SampleMicrophone(std::vector<int16_t> samples) : samples_(std::move(samples)) {}
    void capture(int16_t* out, size_t count) override;

private:
    std::vector<int16_t> samples_;
    size_t next_ = 0;
};

// The samples of a sound file (its first channel, as it stands), then silence.
// A file that cannot be read gives silence.
class SoundFileMicrophone : public Microphone {
public:
    explicit SoundFileMicrophone(const std::string& path);
    bool isReadable() const { return readable_; }
    void capture(int16_t* out, size_t count) override;

private:
    SampleMicrophone samples_;
    bool readable_ = false;
};

// A soft 440 Hz tone whose loudness swells and fades every two seconds.
class ToneMicrophone : public Microphone {
public:
    void capture(int16_t* out, size_t count) override;

private:
    uint64_t position_ = 0;
};

}  // namespace platform
