#include "platform/freed_memory.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    // Elsewhere (the Windows heap) large blocks go back to the system when they are freed.
}

} // namespace platform
