#pragma once

#include "outputs/NumberText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>

namespace orbiscribe {

// Text gathered in a fixed buffer of `Capacity` bytes and handed to a stream
// a large piece at a time: numbers go in through formatNumber, with no stream
// operation and no allocation per number. Once the buffer is nearly full it
// is written out and reused, so any amount of text fits. The scene writers
// form their triangles, points and polygons through it.
template <std::size_t Capacity>
class BufferedText {
    // formatNumber needs 32 bytes of room, whatever it then uses.
    static constexpr std::size_t numberRoom = 32;
    static_assert(Capacity > numberRoom);

public:
    explicit BufferedText(std::ostream& out)
        : out_(out)
    {
    }
    BufferedText(const BufferedText&) = delete;
    BufferedText& operator=(const BufferedText&) = delete;
    ~BufferedText() { flush(); }

    BufferedText& operator<<(std::string_view text)
    {
        while (!text.empty()) {
            if (size_ == buffer_.size())
                flush();
            const std::size_t part = std::min(text.size(), buffer_.size() - size_);
            std::memcpy(buffer_.data() + size_, text.data(), part);
            size_ += part;
            text.remove_prefix(part);
        }
        return *this;
    }
    BufferedText& operator<<(float value) { return *this << static_cast<double>(value); }
    BufferedText& operator<<(double value)
    {
        reserveNumber();
        size_ = static_cast<std::size_t>(formatNumber(buffer_.data() + size_, value) - buffer_.data());
        return *this;
    }
    BufferedText& operator<<(std::int64_t value)
    {
        reserveNumber();
        size_ = static_cast<std::size_t>(formatNumber(buffer_.data() + size_, value) - buffer_.data());
        return *this;
    }

    void flush()
    {
        if (size_ > 0)
            out_.write(buffer_.data(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    void reserveNumber()
    {
        if (buffer_.size() - size_ < numberRoom)
            flush();
    }

    std::ostream& out_;
    std::array<char, Capacity> buffer_;
    std::size_t size_ = 0;
};

} // namespace orbiscribe
