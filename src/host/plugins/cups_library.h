#pragma once
// libcups, loaded the first time the till lists printers or prints rather than at every start: with
// the libraries it brings (GnuTLS, Avahi, Nettle, ...) it is a noticeable part of starting a process
// that may not print for minutes. Only the functions raw printing uses are looked up.

#include <cups/cups.h>

#include <QString>

struct CupsLibrary {
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpClose) httpClose;
    decltype(&::httpSetTimeout) httpSetTimeout;
    decltype(&::cupsServer) cupsServer;
    decltype(&::ippPort) ippPort;
    decltype(&::cupsEncryption) cupsEncryption;
    decltype(&::cupsLastErrorString) cupsLastErrorString;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::cupsDoRequest) cupsDoRequest;
    decltype(&::ippDelete) ippDelete;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippFindNextAttribute) ippFindNextAttribute;
    decltype(&::ippGetString) ippGetString;
    decltype(&::cupsCreateJob) cupsCreateJob;
    decltype(&::cupsStartDocument) cupsStartDocument;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData;
    decltype(&::cupsFinishDocument) cupsFinishDocument;
    decltype(&::cupsCancelJob2) cupsCancelJob2;

    // The library, loaded on the first call (from any thread); null, with `error` telling why in
    // French, when it cannot be loaded.
    static const CupsLibrary* get(QString* error);
};
