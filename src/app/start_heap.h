#pragma once

#include <cstdint>
#include <utility>

namespace quorvel {

// A start makes most of what it will keep in a few hundred milliseconds: the interface's objects,
// the restored boards, the compiled documents. With the C library's usual settings that memory is
// mapped page by page and every 4 KiB costs a page fault (about 20 000 of them before the first
// frame of a large board, a third of the start on a virtual machine). For the start only, the GUI
// thread's heap is grown ahead in one piece the kernel may back with large pages; the usual
// settings come back once the start is over (a second end does nothing). With another C library
// both calls do nothing; with large pages switched off the heap is still grown ahead in one piece.
void prepareStartHeap();
void endStartHeap();

// The part of [from, to) made of whole large pages of `page` bytes (a power of two); empty when
// none fits.
[[nodiscard]] std::pair<std::uintptr_t, std::uintptr_t>
wholeLargePages(std::uintptr_t from, std::uintptr_t to, std::uintptr_t page);

} // namespace quorvel
