/*
 * Converts text between UTF-8 and Windows-1252 through iconv, and goes on where iconv gives up.
 * Both directions run the same loop: Converter takes as long a stretch as it can, the caller drops
 * those bytes, writes a substitute for what stopped it, and tries again. Each round that stops
 * early drops at least one byte, so bad input cannot hold the loop.
 */
#include "common/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace virelo {
namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure as -1, not null. The throw leaves the object unbuilt, so the
        // destructor never closes that handle.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns the number of input bytes consumed.
    // Stops at the first byte sequence it cannot convert.
    size_t convert(std::string_view in, std::string& out) {
        // Back to the initial state: the callers use the same converter again after a sequence
        // that failed.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            // E2BIG only means that the buffer is full: its bytes are already in out, and the next
            // turn continues from src.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                break;
            }
        }
        return in.size() - srcLeft;
    }

  private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with lead byte c (1 for a stray byte).
size_t Utf8SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8)
        return 4;
    // Bytes from 0xF8 up arrive here too and count as 1.
    if (c >= 0xE0)
        return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

std::string EncodeUtf8(char32_t c) {
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        // For U+00E9, c >> 6 is 3 and the low six bits are 0x29, which gives C3 A9.
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    Converter converter("WINDOWS-1252", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        size_t used = converter.convert(utf8, out);
        utf8.remove_prefix(used);
        if (!utf8.empty()) {
            out.push_back('?');
            size_t skip = Utf8SequenceLength(static_cast<unsigned char>(utf8.front()));
            // A sequence cut off by the end of the text is shorter than its lead byte says: E2 82
            // alone asks for 3 bytes, so the 2 that are left go, for a single '?'.
            utf8.remove_prefix(skip < utf8.size() ? skip : utf8.size());
        }
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    Converter converter("UTF-8", "WINDOWS-1252");
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 4);
    while (!cp1252.empty()) {
        size_t used = converter.convert(cp1252, out);
        cp1252.remove_prefix(used);
        if (!cp1252.empty()) {
            // An undefined byte 0x80..0x9F: U+0080..U+009F in UTF-8.
            unsigned char c = static_cast<unsigned char>(cp1252.front());
            // 0x81 becomes C2 81.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            cp1252.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace virelo
