// Replays every saved fuzzer input, the seed corpus and the regressions, through the fuzzer's own
// entry point, so the invariants it checks hold in every ordinary test run. An input that breaks
// one aborts this test; the last "[ RUN ]" line names the file.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> savedInputs() {
    std::vector<fs::path> inputs;
    for (const char* directory : {NETLOCUS_FUZZ_CORPUS, NETLOCUS_FUZZ_REGRESSIONS}) {
        for (const auto& item : fs::directory_iterator(directory)) {
            if (item.is_regular_file() && !item.path().filename().string().starts_with('.'))
                inputs.push_back(item.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class SavedInput : public testing::TestWithParam<fs::path> {};

TEST_P(SavedInput, KeepsTheReplyInvariants) {
    std::ifstream file(GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << GetParam();
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0)
        << GetParam() << " is larger than any datagram";
}

std::string testName(const testing::TestParamInfo<fs::path>& info) {
    std::string name =
        info.param.parent_path().filename().string() + "_" + info.param.filename().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, SavedInput, testing::ValuesIn(savedInputs()), testName);

} // namespace
