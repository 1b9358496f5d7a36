/*
 * Checks the framing of a chunked body byte by byte as a state machine: size digits, optional
 * white space and extension, CRLF, then the chunk data skipped by count, then CRLF again.
 * dataLeft_ holds the size as it is read and then counts down the data. start() must come before
 * the first body bytes; once the zero-size line ends the state is Done and later bytes are left
 * alone. A rejected byte sets Broken, which makes every later accept() return false until start().
 */
#include "services/printer/bridge_chunk_framing.h"

#include <algorithm>
#include <limits>

namespace {

int hexValue(char byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}

} // namespace

void ChunkFramingCheck::start()
{
    state_ = State::SizeStart;
    dataLeft_ = 0;
}

bool ChunkFramingCheck::accept(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        // Off or Done: the remaining bytes belong to the parser, so they pass.
        if (!checking())
            return state_ != State::Broken;
        if (state_ == State::Data) {
            // Chunk data is skipped in one step, not byte by byte.
            const auto skipped = static_cast<qsizetype>(std::min<std::uint64_t>(dataLeft_, std::uint64_t(size - i)));
            dataLeft_ -= std::uint64_t(skipped);
            i += skipped - 1;
            if (dataLeft_ == 0)
                state_ = State::DataCr;
            continue;
        }
        if (!acceptByte(data[i])) {
            state_ = State::Broken;
            return false;
        }
    }
    return state_ != State::Broken;
}

bool ChunkFramingCheck::acceptByte(char byte)
{
    switch (state_) {
    case State::SizeStart:
    case State::Size: {
        const int digit = hexValue(byte);
        if (digit >= 0) {
            // Another digit would overflow the 64-bit size, so more than 16 significant digits
            // fail; leading zeros keep it 0 and pass.
            if (dataLeft_ > (std::numeric_limits<std::uint64_t>::max() >> 4))
                return false;
            dataLeft_ = dataLeft_ * 16 + std::uint64_t(digit);
            state_ = State::Size;
            return true;
        }
        // A size line must begin with a hex digit; an empty line, white space or ';' first is
        // refused.
        if (state_ == State::SizeStart)
            return false;
        if (byte == ' ' || byte == '\t')
            state_ = State::SpaceAfterSize;
        else if (byte == ';')
            state_ = State::Extension;
        else if (byte == '\r')
            state_ = State::SizeLineEnd;
        else
            return false;
        return true;
    }
    case State::SpaceAfterSize:
        // White space after the size may only lead to an extension: "1 0" is no size.
        if (byte == ';')
            state_ = State::Extension;
        return byte == ' ' || byte == '\t' || byte == ';';
    // "1 \r\n" is refused too: spaces must lead to ';'.
    case State::Extension:
        if (byte == '\r')
            state_ = State::SizeLineEnd;
        // Extension content runs to CR unchecked; only a bare LF inside it is refused.
        return byte != '\n';
    case State::SizeLineEnd:
        // The next state is set before the byte is judged; a wrong byte still leads to Broken in
        // accept(). Size 0 means the last chunk, and the trailer after it is the parser's.
        state_ = dataLeft_ == 0 ? State::Done : State::Data;
        return byte == '\n';
    case State::DataCr:
        state_ = State::DataLf;
        return byte == '\r';
    case State::DataLf:
        state_ = State::SizeStart;
        return byte == '\n';
    case State::Off:
    case State::Data:
    case State::Done:
    case State::Broken:
        break;
    }
    // Off and Done never get here and Data is skipped in accept(); Broken returns true, but
    // accept() still reports false from the state.
    return true;
}
