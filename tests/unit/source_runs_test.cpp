// The search for the end of a run of source bytes, 8 bytes at a time, that
// the scanner's comments and the listing's lines share, and its word tests.
#include "source/source_runs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "state/source_state.h"

namespace {

// Every byte value at every place of a word, among neighbours that would
// carry or borrow into it in a plain subtraction: exactly 10..31 are marked.
TEST(SourceWords, Bytes10To31MarksExactlyThoseBytes) {
    const uint8_t neighbours[] = {0x00, 0x09, 0x0A, 0x1F, 0x20, 'A', 0x7F, 0x80, 0xFF};
    auto marked = [](uint8_t b) { return b >= 10 && b <= 31; };
    for (uint8_t neighbour : neighbours) {
        for (int place = 0; place < 8; ++place) {
            for (int b = 0; b < 256; ++b) {
                uint64_t word = 0;
                uint64_t expected = 0;
                for (int i = 0; i < 8; ++i) {
                    auto byte = static_cast<uint8_t>(i == place ? b : neighbour);
                    word |= static_cast<uint64_t>(byte) << (8 * i);
                    if (marked(byte)) expected |= uint64_t{0x80} << (8 * i);
                }
                ASSERT_EQ(source_words::Bytes10To31(word), expected)
                    << "byte " << b << " at " << place << " among " << int{neighbour};
            }
        }
    }
}

// A buffer as the reader holds it: `text`, the end mark behind it as the
// sentinel, and 8 bytes of room.
std::vector<uint8_t> Block(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(kEndMark);
    bytes.resize(bytes.size() + 8, 0xEE);
    return bytes;
}

// Each byte value at each place of a run of one neighbour byte, the search
// started at each place of a word before it: the run ends at that byte
// exactly when the class table leaves it out, and at the sentinel else.
template <typename Run>
void CheckRunEnds(const std::vector<uint8_t>& neighbours) {
    constexpr size_t kLength = 24;
    for (uint8_t neighbour : neighbours) {
        ASSERT_TRUE(HasSourceClass(neighbour, Run::kClass)) << int{neighbour};
        for (size_t place = 0; place < kLength; ++place) {
            for (int b = 0; b < 256; ++b) {
                const auto byte = static_cast<uint8_t>(b);
                std::string text(kLength, static_cast<char>(neighbour));
                text[place] = static_cast<char>(byte);
                const std::vector<uint8_t> bytes = Block(text);
                const size_t expected = HasSourceClass(byte, Run::kClass) ? kLength : place;
                for (size_t from = place >= 7 ? place - 7 : 0; from <= place; ++from) {
                    ASSERT_EQ(FindRunEnd<Run>(bytes.data(), from), expected)
                        << "byte " << b << " at " << place << " among " << int{neighbour}
                        << " from " << from;
                }
            }
        }
    }
}

TEST(FindRunEnd, LineTextEndsAtTheFirstByteOutsideItsClass) {
    CheckRunEnds<LineTextRun>({0x00, 0x09, 0x0B, 0x1F, 0x20, 'A', 0x7F, 0x80, 0xFF});
}

TEST(FindRunEnd, CommentTextEndsAtTheFirstByteOutsideItsClass) {
    CheckRunEnds<CommentTextRun>({0x09, 0x20, 'A', 0x7F, 0x80, 0xFF});
}

// Records the words a search puts into it, and takes them below `limit`.
struct RecordingSink {
    std::vector<std::pair<size_t, uint64_t>>* words;
    size_t limit;
    bool Takes(size_t place) const { return place < limit; }
    void Put(size_t place, uint64_t word) const { words->emplace_back(place, word); }
};

// The listing copies a line through the words the search puts into its
// sink: they are the bytes at their places, together they cover the run
// and the byte that ends it, and a sink that takes no more ends the search.
TEST(FindRunEnd, PutsTheWordsItReadsIntoItsSink) {
    // 0x0B (in the line's class) is marked by the word test and passed over.
    const std::string line = "\tMOV A,#1\x0B ; a comment of some length\r\n";
    const std::vector<uint8_t> bytes = Block(line);
    const size_t lineEnd = line.size() - 2;
    for (size_t from = 0; from < 8; ++from) {
        SCOPED_TRACE(from);
        std::vector<std::pair<size_t, uint64_t>> words;
        ASSERT_EQ(FindRunEnd<LineTextRun>(bytes.data(), from, RecordingSink{&words, SIZE_MAX}),
                  lineEnd);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front().first, from);
        for (size_t i = 0; i < words.size(); ++i) {
            const auto [place, word] = words[i];
            uint64_t atPlace;
            std::memcpy(&atPlace, bytes.data() + place, sizeof atPlace);
            EXPECT_EQ(word, atPlace) << place;
            if (i > 0) {
                EXPECT_GT(place, words[i - 1].first);
                EXPECT_LE(place, words[i - 1].first + 8) << "a gap before " << place;
            }
        }
        EXPECT_LE(words.back().first, lineEnd);
        EXPECT_GT(words.back().first + 8, lineEnd);

        words.clear();
        const size_t limit = from + 17;
        EXPECT_EQ(FindRunEnd<LineTextRun>(bytes.data(), from, RecordingSink{&words, limit}),
                  kNoRunEnd);
        ASSERT_FALSE(words.empty());
        EXPECT_LT(words.back().first, limit);
        EXPECT_GE(words.back().first + 8, limit) << "stopped before the limit";
    }
}

}  // namespace
