// Whatever a file dropped on the list page holds, sorting it and looking for lists
// beside a download never fail; a regular file that reads as a list is one.
#include "DroppedFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        char pattern[] = "/tmp/jiaoyan-fuzz-dropped-XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    if (size == 0)
        return 0;
    // The first byte picks the name: the name is a hint the content must not override wrongly.
    static const char* const names[] = {"SHA256SUMS", "notes.txt",  "list.sfv",
                                        "image.iso.sha256", "b2sums.txt", "image.xxh128"};
    const std::string path = dir + "/" + names[data[0] % std::size(names)];
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (jiaoyan::readsAsList(path) != jiaoyan::isChecksumList(path))
        __builtin_trap();
    jiaoyan::sortDropped({path});
    jiaoyan::listsBeside(dir + "/image.iso");
    std::remove(path.c_str());
    return 0;
}
