// The browser edition's BMP reader on damaged files: it never reads past
// the file's end, never takes long, and either hands back a whole picture
// or says why it cannot.
//
// The reader is the game's own code, instrumented like the fuzzer, so the
// input is the whole file and the fuzzer finds its way through the header's
// checks by itself, from the seeds' small pictures of each kind it reads.
#include <cstdint>
#include <string>

#include "assets/picture_files.h"
#include "input_file.h"
#include "loaded_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vuro::fuzz::InputFile file(".bmp");
    vuro::Image picture(3, 2);  // a picture already there, to be left alone on failure
    std::string error;
    if (vuro::load_bmp_file(file.holding(data, size), picture, error))
        vuro::fuzz::check_loaded(picture);
    else
        vuro::fuzz::check_refused(picture, error);
    return 0;
}
