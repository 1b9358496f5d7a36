#pragma once
// Marks the application library's entry point as exported: a DLL export on Windows, default
// visibility elsewhere (the library is built with hidden visibility).

#if defined(_WIN32)
#define BRINDOVEL_APP_EXPORT __declspec(dllexport)
#else
#define BRINDOVEL_APP_EXPORT __attribute__((visibility("default")))
#endif
