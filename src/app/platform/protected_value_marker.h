#pragma once
// The prefix of every protected value in the preferences file, whatever the scheme behind it. Plain
// C++, shared by the Qt side and the plain Win32 token format.

inline constexpr char kProtectedValueMarker[] = "brindovel-protected:";
