/*
 * Converts between 16-bit PCM WAV bytes and float clips. Decode walks the chunks of a byte buffer,
 * takes the format from "fmt " and returns at the first "data" chunk, so the format has to come
 * first. Encode writes the plain 44-byte header followed by the samples. ReadFile and WriteFile
 * put file access around these two, and problems with the file or its contents are thrown as
 * WavError.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine::Wav {
namespace {

// Builds the value byte by byte, lowest first, so the result does not depend on the host's byte
// order or on alignment.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before shifting, since a top byte of 0x80 or more would overflow a signed
// int.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(static_cast<uint8_t>(v & 0xff));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<uint8_t>& o, const char* tag) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(tag[i]));
}

[[noreturn]] void Fail(const std::string& label, const std::string& problem) {
    throw WavError(label + ": not a usable WAV file: " + problem);
}

}  // namespace

AudioClipData Decode(const std::vector<uint8_t>& b, const std::string& label) {
    if (b.size() < 12) Fail(label, "too short for a RIFF header (" + std::to_string(b.size()) + " bytes)");
    if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        Fail(label, "missing the RIFF/WAVE signature");

    bool haveFmt = false;
    int channels = 0, rate = 0;
    size_t pos = 12;
    // Needs a whole 8-byte chunk header, so a shorter tail is ignored.
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        uint32_t size = U32(h + 4);
        size_t body = pos + 8;
        // The loop condition keeps body within the buffer, so this subtraction cannot wrap, while
        // body + size could where size_t is 32 bits.
        if (size > b.size() - body) {
            Fail(label, "chunk \"" + std::string(reinterpret_cast<const char*>(h), 4) +
                            "\" is truncated (declares " + std::to_string(size) + " bytes, " +
                            std::to_string(b.size() - body) + " present)");
        }
        if (std::memcmp(h, "fmt ", 4) == 0) {
            // Longer format chunks are accepted; the extra bytes are skipped with the rest of the
            // chunk.
            if (size < 16) Fail(label, "\"fmt \" chunk is " + std::to_string(size) + " bytes, needs 16");
            const uint8_t* f = b.data() + body;
            uint16_t format = U16(f);
            channels = U16(f + 2);
            rate = static_cast<int>(U32(f + 4));
            uint16_t blockAlign = U16(f + 12);
            uint16_t bits = U16(f + 14);
            if (format != 1) Fail(label, "sample format " + std::to_string(format) + " is not PCM (1)");
            if (bits != 16) Fail(label, std::to_string(bits) + "-bit samples (16-bit PCM is supported)");
            if (channels != 1 && channels != 2)
                Fail(label, std::to_string(channels) + " channels (1 or 2 are supported)");
            if (rate < 1000 || rate > 384000)
                Fail(label, "sample rate " + std::to_string(rate) + " Hz is out of range");
            // Block align is the bytes per frame: 2 for mono, 4 for stereo.
            if (blockAlign != channels * 2)
                Fail(label, "block align " + std::to_string(blockAlign) + " does not match the format");
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (!haveFmt) Fail(label, "\"data\" chunk comes before the \"fmt \" chunk");
            // Channels is 1 or 2 by now, so the divisor is never zero. A stereo chunk of 6 bytes
            // is refused as one and a half frames; an empty chunk passes and gives a clip without
            // samples.
            if (size % (2u * channels) != 0)
                Fail(label, "\"data\" chunk size " + std::to_string(size) + " is not whole frames");
            AudioClipData d;
            d.sampleRate = rate;
            d.channels = channels;
            d.samples.resize(size / 2);
            const uint8_t* s = b.data() + body;
            // The int16_t cast restores the sign: bytes 00 80 read as 32768, become -32768 and end
            // as -1.0. The highest value is 32767 / 32768, just under 1.
            for (size_t i = 0; i < d.samples.size(); ++i)
                d.samples[i] = static_cast<float>(static_cast<int16_t>(U16(s + 2 * i))) / 32768.0f;
            return d;
        }
        // A 5-byte chunk advances by 6. Unknown chunks are passed over here too.
        pos = body + size + (size & 1u);  // chunks are padded to an even length
    }
    Fail(label, haveFmt ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

AudioClipData ReadFile(const std::string& fileSystemPath, const std::string& label) {
    std::ifstream in(fileSystemPath, std::ios::binary);
    if (!in) throw WavError(label + ": cannot open the file");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw WavError(label + ": read error");
    return Decode(bytes, label);
}

std::vector<uint8_t> Encode(const AudioClipData& clip) {
    ValidateClipData(clip, "WAV encode");
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::vector<uint8_t> o;
    o.reserve(44 + dataBytes);
    PutTag(o, "RIFF");
    // Counts everything after this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header, plus the samples.
    Put32(o, 36 + dataBytes);
    PutTag(o, "WAVE");
    PutTag(o, "fmt ");
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, static_cast<uint16_t>(clip.channels));
    Put32(o, static_cast<uint32_t>(clip.sampleRate));
    // Bytes per second: 88200 for mono at 44100 Hz.
    Put32(o, static_cast<uint32_t>(clip.sampleRate * clip.channels * 2));
    Put16(o, static_cast<uint16_t>(clip.channels * 2));
    Put16(o, 16);
    PutTag(o, "data");
    Put32(o, dataBytes);
    for (float s : clip.samples) {
        // NaN and infinities become silence, since lround has no defined result for them. Full
        // scale 1.0 would give 32768, one above the 16-bit range, hence the cap below; -1.0 fits
        // as -32768.
        float c = std::isfinite(s) ? std::fmax(-1.0f, std::fmin(1.0f, s)) : 0.0f;
        // The same scale as reading (x / 32768), so a round trip moves a sample by half a step at most.
        long v = std::min(std::lround(c * 32768.0f), 32767L);
        Put16(o, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return o;
}

// Encodes before touching the disk, then writes a temporary file beside the target and renames it
// over. A failed write therefore leaves an existing file as it was.
void WriteFile(const std::string& fileSystemPath, const AudioClipData& clip) {
    std::vector<uint8_t> bytes = Encode(clip);
    std::string tmp = fileSystemPath + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which Windows can refuse while
        // the file is open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw WavError(fileSystemPath + ": cannot write the file");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows up in the check below and not
        // unnoticed in the destructor.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            throw WavError(fileSystemPath + ": write failed");
        }
    }
    std::error_code ec;
    // The error_code form does not throw, which leaves the chance to delete the temporary file
    // before reporting.
    std::filesystem::rename(tmp, fileSystemPath, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw WavError(fileSystemPath + ": cannot replace the file: " + ec.message());
    }
}

}  // namespace engine::Wav
