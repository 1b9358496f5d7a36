#pragma once
// A very small test harness for the Windows test programs, which are cross-compiled with mingw-w64
// and run under Wine: each check that fails prints what was expected, and the exit code says whether
// all held. Plain C++.

#include <cstdio>
#include <string>

namespace windows_check {

inline int& failures()
{
    static int count = 0;
    return count;
}

inline void check(bool condition, const std::string& what)
{
    if (!condition) {
        std::printf("FAILED: %s\n", what.c_str());
        std::fflush(stdout);
        ++failures();
    }
}

template <typename A, typename B>
void checkEqual(const A& actual, const B& expected, const std::string& what)
{
    check(actual == expected, what);
}

// The line and exit code that end every test program.
inline int finish(const char* program)
{
    if (failures() == 0)
        std::printf("%s: every check held\n", program);
    else
        std::printf("%s: %d check(s) failed\n", program, failures());
    return failures() == 0 ? 0 : 1;
}

} // namespace windows_check
