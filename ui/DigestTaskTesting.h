#pragma once
// The seams tests hold digest tasks by: for tests alone, never included by the product.
#include "FileDigests.h"

#include <cstdint>
#include <functional>

namespace jiaoyan::ui::testSeams {

// Runs before every chunk any digest task reads (a slow or stalled medium).
void setBeforeChunk(std::function<void(DigestSet digests, std::uint64_t offset)> hook);
// False makes every new task find no thread, so it runs where it was started.
void setThreadsAvailable(bool available);

} // namespace jiaoyan::ui::testSeams
