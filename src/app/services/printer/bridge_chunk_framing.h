#pragma once
// The framing of a chunked request body, checked beside http-parser. The system's http-parser is built
// without its strict checks: it reads a chunk size line "1 0" as a chunk of one byte followed by an
// extension, and takes any two bytes for the line end after a chunk's data, so a client and the bridge
// could disagree on where a chunk ends. This check holds every chunk to
//
//     chunk-size [ BWS ";" chunk-ext ] CRLF chunk-data CRLF
//
// from the first byte of the body to the end of the last chunk's size line; the trailer section after
// it is left to the parser.

#include <QtGlobal>

#include <cstdint>

class ChunkFramingCheck {
public:
    // Checks from the first byte of a new chunked body on.
    void start();
    // Checks nothing until the next start().
    void stop() { state_ = State::Off; }
    bool checking() const { return state_ != State::Off && state_ != State::Done; }

    // The next bytes of the body; false at the first byte the framing does not allow (and from then on).
    bool accept(const char* data, qsizetype size);

private:
    enum class State { Off, SizeStart, Size, SpaceAfterSize, Extension, SizeLineEnd, Data, DataCr, DataLf, Done, Broken };

    bool acceptByte(char byte);

    State state_ = State::Off;
    std::uint64_t dataLeft_ = 0;
};
