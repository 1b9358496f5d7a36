#pragma once
// Raw jobs through the Windows spooler. Plain Win32 C++ (no Qt), so that it can be cross-compiled into
// a small test program and run under Wine.
//
// Printers are the local ones and the connections of this user, listed with EnumPrintersW at level 4,
// which reads the spooler's registry and never waits on a network printer.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace winspool_printing {

// The printer names in the spooler's order; empty, with `error` filled, when the spooler cannot answer.
std::vector<std::wstring> listPrinterNames(std::wstring* error = nullptr);

// Sends `size` bytes as one job of data type "RAW", untouched by the driver. Nothing on success,
// otherwise Windows' own message for the failure.
std::optional<std::wstring> printRaw(const std::wstring& printerName, const void* data, std::size_t size,
                                     const std::wstring& documentName);

} // namespace winspool_printing
