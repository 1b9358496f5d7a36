/*
 * Wraps the Windows spooler. listPrinterNames enumerates local and connected printers at level 4
 * in two calls, size first and then data. printRaw opens the printer through PrinterHandle, starts
 * a RAW document, writes the bytes in chunks of at most 1 MiB, then ends the page and the
 * document. Every failure becomes the system's message text, or a numbered fallback when Windows
 * has none.
 */
#include "plugins/winspool_raw_printing.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>

namespace winspool_printing {
namespace {

std::wstring systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    // FormatMessageW allocated the buffer itself, so it is released with LocalFree.
    if (text)
        LocalFree(text);
    // System messages end with a line break, so trailing CR, LF and spaces are cut off.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    if (message.empty())
        message = L"Erreur Windows " + std::to_wstring(code);
    return message;
}

std::wstring lastError() { return systemMessage(GetLastError()); }

// Closes the printer handle on every way out.
class PrinterHandle {
public:
    explicit PrinterHandle(const std::wstring& name)
    {
        // OpenPrinterW takes a non-const name, so a null-terminated copy is passed.
        std::vector<wchar_t> writableName(name.begin(), name.end());
        writableName.push_back(L'\0');
        if (!OpenPrinterW(writableName.data(), &handle_, nullptr))
            handle_ = nullptr;
    }
    ~PrinterHandle()
    {
        if (handle_)
            ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

bool writeAll(HANDLE printer, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        // Each write is capped at 1 << 20 = 1048576 bytes, so the size fits a DWORD: a 2.5 MiB
        // ticket takes three writes of 1, 1 and 0.5 MiB, or more if the spooler accepts less per
        // call.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD written = 0;
        if (!WritePrinter(printer, const_cast<unsigned char*>(data), chunk, &written))
            return false;
        // A successful call that wrote nothing would keep the loop going for ever; it becomes a
        // write fault that lastError() can report.
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

std::vector<std::wstring> listPrinterNames(std::wstring* error)
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // The first call only asks for the size; it succeeds outright when there is no printer at all.
    if (!EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count)
        && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        if (error)
            *error = lastError();
        return {};
    }
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    // The second call can still fail, for instance when printers appear between the two calls, and
    // it is reported like the first.
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
        if (error)
            *error = lastError();
        return {};
    }
    std::vector<std::wstring> names;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        names.emplace_back(printers[i].pPrinterName ? printers[i].pPrinterName : L"");
    return names;
}

std::optional<std::wstring> printRaw(const std::wstring& printerName, const void* data, std::size_t size,
                                     const std::wstring& documentName)
{
    const PrinterHandle printer(printerName);
    if (!printer.get())
        return lastError();

    std::vector<wchar_t> document(documentName.begin(), documentName.end());
    document.push_back(L'\0');
    // DOC_INFO_1W takes a writable data type string; RAW asks the spooler to pass the bytes on
    // unchanged.
    wchar_t rawType[] = L"RAW";
    DOC_INFO_1W info{document.data(), nullptr, rawType};
    if (StartDocPrinterW(printer.get(), 1, reinterpret_cast<BYTE*>(&info)) == 0)
        return lastError();

    // The first step that fails stops the rest, and its error code is the one read next.
    const bool sent = StartPagePrinter(printer.get())
                      && writeAll(printer.get(), static_cast<const unsigned char*>(data), size)
                      && EndPagePrinter(printer.get());
    if (!sent) {
        // The message is read before AbortPrinter, which can change the last error.
        const std::wstring message = lastError();
        AbortPrinter(printer.get());
        return message;
    }
    if (!EndDocPrinter(printer.get()))
        return lastError();
    return std::nullopt;
}

} // namespace winspool_printing
