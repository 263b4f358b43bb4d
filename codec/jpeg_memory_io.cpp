/*
 * Connects the library's stream hooks to memory. The source hands a byte span to the decoder in
 * blocks of StreamBlockSize bytes. The destination gathers compressed output in a fixed buffer and
 * passes each full block, and then the final partial one, to a TByteSink. Each manager struct puts
 * its library struct first, so the library's src or dest pointer can be cast back to the wrapper.
 * Both are allocated from the object's permanent pool, so the object's memory manager must already
 * exist when they are installed.
 */
#include "codec/jpeg_memory_io.h"

#include <algorithm>

#include "codec/jpeg_memory_io_detail.h"

namespace lumbrisk {

size_t TVectorSink::Write(const uint8_t* data, size_t size)
{
    // Takes every byte offered, so Flush never fails for this sink.
    Bytes_.insert(Bytes_.end(), data, data + size);
    return size;
}

namespace codec_detail {
namespace {

struct TMemorySource {
    jpeg_source_mgr Library;
    const uint8_t* Data;
    size_t Size;
    // Bytes before this index have already been given to the library. The next block starts here.
    size_t Position;  // bytes handed to the library so far
};

// File-scope so the pointer handed to the library stays valid for as long as the library reads
// from it.
const JOCTET InsertedEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<TMemorySource*>(info->src);
    // All data has been handed over. Input that was empty from the start is an error. Otherwise
    // the library gets a warning and a two-byte end-of-image marker, and every further call hands
    // it the same two bytes again.
    if (source->Position >= source->Size) {
        if (source->Size == 0)
            Fail(reinterpret_cast<j_common_ptr>(info), JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->Library.next_input_byte = InsertedEndOfImage;
        source->Library.bytes_in_buffer = 2;
        return TRUE;
    }
    // Example: with Size 10000, calls hand over 4096, 4096 and 1808 bytes, and the fourth call
    // inserts the marker.
    const size_t block = std::min(StreamBlockSize, source->Size - source->Position);
    source->Library.next_input_byte = source->Data + source->Position;
    source->Library.bytes_in_buffer = block;
    source->Position += block;
    return TRUE;
}

// A count of zero or less leaves the position unchanged.
void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<TMemorySource*>(info->src);
    size_t remaining = static_cast<size_t>(count);
    // Drops whole buffers and refills until the rest fits. Example: 100 bytes buffered and count
    // 300: refill with 4096 bytes, then step 200 bytes into them. Past the end, each refill is the
    // two-byte marker.
    while (remaining > source->Library.bytes_in_buffer) {
        remaining -= source->Library.bytes_in_buffer;
        (void)FillInputBuffer(info);  // never suspends
    }
    source->Library.next_input_byte += remaining;
    source->Library.bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

struct TMemoryDestination {
    jpeg_destination_mgr Library;
    TByteSink* Sink;
    JOCTET Buffer[StreamBlockSize];
};

// Writes the first count bytes of the buffer. A short write raises EJPEG with the library's
// write-error message.
void Flush(j_compress_ptr info, size_t count)
{
    auto* destination = reinterpret_cast<TMemoryDestination*>(info->dest);
    if (count > 0 && destination->Sink->Write(destination->Buffer, count) != count)
        Fail(reinterpret_cast<j_common_ptr>(info), JERR_FILE_WRITE);
}

// Also used after each flush to reset the buffer to full capacity.
void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<TMemoryDestination*>(info->dest);
    destination->Library.next_output_byte = destination->Buffer;
    destination->Library.free_in_buffer = StreamBlockSize;
}

// The library calls this only when the buffer is full, so the whole block is written, whatever
// free_in_buffer says.
boolean EmptyOutputBuffer(j_compress_ptr info)
{
    Flush(info, StreamBlockSize);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<TMemoryDestination*>(info->dest);
    // Writes only the used part. Example: free_in_buffer 1000 flushes 3096 bytes.
    Flush(info, StreamBlockSize - destination->Library.free_in_buffer);
    destination->Library.free_in_buffer = StreamBlockSize;
}

}  // namespace

void InstallMemorySource(j_decompress_ptr info, std::span<const uint8_t> bytes)
{
    auto* source = static_cast<TMemorySource*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(TMemorySource)));
    source->Library.init_source = InitSource;
    source->Library.fill_input_buffer = FillInputBuffer;
    source->Library.skip_input_data = SkipInputData;
    source->Library.resync_to_restart = jpeg_resync_to_restart;
    source->Library.term_source = TermSource;
    // The buffer starts empty, so the library's first read calls FillInputBuffer.
    source->Library.next_input_byte = nullptr;
    source->Library.bytes_in_buffer = 0;
    source->Data = bytes.data();
    source->Size = bytes.size();
    source->Position = 0;
    info->src = &source->Library;
}

void InstallMemoryDestination(j_compress_ptr info, TByteSink& sink)
{
    auto* destination = static_cast<TMemoryDestination*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(TMemoryDestination)));
    destination->Library.init_destination = InitDestination;
    destination->Library.empty_output_buffer = EmptyOutputBuffer;
    destination->Library.term_destination = TermDestination;
    destination->Sink = &sink;
    info->dest = &destination->Library;
}

}  // namespace codec_detail
}  // namespace lumbrisk
