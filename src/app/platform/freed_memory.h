#pragma once
// Hands memory the C library's allocator keeps after frees back to the system. Long runs of large
// buffers freed in a burst (the print bridge after a flood of bodies) can otherwise stay resident for
// the rest of the session, held between smaller blocks still in use. Costs a walk over the free
// blocks: call it after such a burst, not on every free.

namespace platform {
void releaseFreedMemory();
}
