// In-memory stream source and destination for the library, in blocks of 4096 bytes.
//
// Source: reads a byte span; an empty span fails with "Empty input file"; running out of data
// inside the stream gives the warning "Premature end of JPEG file" and an inserted end-of-image
// marker, so a cut file still decodes (the missing part comes out flat grey).
// Destination: hands the compressed bytes to a TByteSink; a sink that takes fewer bytes than
// offered fails the run with "Output file write error --- out of disk space?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumbrisk {

class TByteSink {
public:
    virtual ~TByteSink() = default;
    // Takes up to size bytes; returns how many it took.
    virtual size_t Write(const uint8_t* data, size_t size) = 0;
};

// Appends everything to a byte vector.
class TVectorSink : public TByteSink {
public:
    size_t Write(const uint8_t* data, size_t size) override;
    std::vector<uint8_t>& Bytes() { return Bytes_; }

private:
    std::vector<uint8_t> Bytes_;
};

}  // namespace lumbrisk
