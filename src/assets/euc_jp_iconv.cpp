#include <iconv.h>

#include "assets/euc_jp.h"
#include "screen/text_buffer.h"

namespace vuro {

namespace {

class EucJpConverter {
public:
    EucJpConverter() : to_euc_(iconv_open("EUC-JP", "UTF-8")) {}
    ~EucJpConverter() {
        if (to_euc_ != reinterpret_cast<iconv_t>(-1)) iconv_close(to_euc_);
    }
    EucJpConverter(const EucJpConverter&) = delete;
    EucJpConverter& operator=(const EucJpConverter&) = delete;

    std::string convert(char32_t ch) {
        if (to_euc_ == reinterpret_cast<iconv_t>(-1)) return {};
        TextBuffer utf8_text;
        utf8_text << std::u32string_view(&ch, 1);
        std::string utf8(utf8_text);  // iconv takes its input through a char*, not a const one
        char out[8];
        char* in = utf8.data();
        std::size_t in_left = utf8.size();
        char* out_at = out;
        std::size_t out_left = sizeof out;
        iconv(to_euc_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_euc_, &in, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) return {};
        return std::string(out, out_at);
    }

private:
    iconv_t to_euc_;
};

}  // namespace

// A converter of each thread's own: iconv keeps its state in it.
std::string euc_jp_of(char32_t ch) {
    thread_local EucJpConverter converter;
    return converter.convert(ch);
}

}  // namespace vuro
