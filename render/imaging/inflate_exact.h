#pragma once
// Inflates one zlib or gzip stream (detected from its header) into a buffer whose
// size the file's header promised. Succeeds only when the stream ends cleanly and
// fills exactly `expected` bytes; never loops without progress.

#include <cstddef>
#include <cstdint>

namespace Renderer::Imaging {

bool InflateExact(const uint8_t* input, size_t inputSize, uint8_t* output, size_t expected);

// Whether `inputSize` compressed bytes could possibly inflate to `outputSize`
// bytes: deflate cannot expand past about 1032:1, so larger promises are lies
// that should be refused before any allocation.
bool InflateSizePlausible(size_t inputSize, uint64_t outputSize);

}  // namespace Renderer::Imaging
