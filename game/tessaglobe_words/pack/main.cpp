// Packs a word list into the trie the program reads in place: run by the build on the embedded
// list, so that start-up builds nothing.
//
//   tessaglobe_words_pack <word list> <packed trie>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/tessaglobe_words/dictionary.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <word list> <packed trie>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read the word list\n", argv[1]);
        return 1;
    }
    const auto dictionary = tessaglobe::words::Dictionary::load_from_bytes(std::string_view(text));
    const std::vector<std::uint8_t> packed = dictionary.trie.pack();
    // Written beside the target and renamed over it, so an interrupted build leaves no half file.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(packed.data()),
                  static_cast<std::streamsize>(packed.size()));
        if (!out.good()) {
            std::fprintf(stderr, "%s: cannot write the packed trie\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
