// A batch is a value that outlives the receiving thread's buffers: its datagrams' bytes are its
// own, where it is moved and where it is copied.
#include "discovery/endpoint/datagrambatch.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace netlocus {
namespace {

constexpr std::size_t bufferSize = 8;

sockaddr_storage ipv4Sender(const char* address, std::uint16_t port) {
    sockaddr_in sender{};
    sender.sin_family = AF_INET;
    sender.sin_port = htons(port);
    inet_pton(AF_INET, address, &sender.sin_addr);
    sockaddr_storage storage{};
    std::memcpy(&storage, &sender, sizeof sender);
    return storage;
}

std::string text(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// Two datagrams that fitted around one that did not, read into the thread's buffers; the
// buffers are overwritten once the batch is made, as the thread's next read does.
std::optional<DatagramBatch> batchOfThreeReads() {
    std::array<std::array<std::uint8_t, bufferSize>, 3> buffers{};
    std::array<ReceivedDatagram, 3> read{};
    const char* texts[] = {"first", "too long", "third"};
    for (std::size_t i = 0; i < read.size(); ++i) {
        read[i].buffer = buffers[i];
        std::memcpy(buffers[i].data(), texts[i], std::min(std::strlen(texts[i]), bufferSize));
        read[i].length = i == 1 ? 20 : std::strlen(texts[i]);
        read[i].truncated = i == 1;
        read[i].sender = ipv4Sender("192.0.2.15", static_cast<std::uint16_t>(3000 + i));
    }
    std::optional<DatagramBatch> batch(std::in_place, read, bufferSize);
    for (auto& buffer : buffers)
        buffer.fill('x');
    return batch;
}

void expectTheThreeReads(const DatagramBatch& batch) {
    ASSERT_EQ(batch.datagrams().size(), 3u);
    const DatagramBatch::Datagram& first = batch.datagrams()[0];
    const DatagramBatch::Datagram& cut = batch.datagrams()[1];
    const DatagramBatch::Datagram& third = batch.datagrams()[2];
    EXPECT_EQ(text(first.bytes), "first");
    EXPECT_TRUE(cut.bytes.empty());
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.length, 20u);
    EXPECT_EQ(text(third.bytes), "third");
    EXPECT_EQ(batch.byteCount(), 10u);
    EXPECT_EQ(batch.bufferSize(), bufferSize);
    EXPECT_EQ(third.sender.ip, u"192.0.2.15");
    EXPECT_EQ(third.sender.port, 3002);
    EXPECT_EQ(third.sender.version, TIdIPVersion::Id_IPv4);
}

TEST(DatagramBatchTest, KeepsItsOwnBytesAndSendersWhenMovedAndWhenCopied) {
    std::optional<DatagramBatch> original = batchOfThreeReads();
    ASSERT_TRUE(original);
    expectTheThreeReads(*original);

    const DatagramBatch moved(std::move(*original));
    expectTheThreeReads(moved);

    std::optional<DatagramBatch> source(moved);
    const DatagramBatch copied(*source);
    DatagramBatch assigned = batchOfThreeReads().value();
    assigned = *source;
    for (const DatagramBatch* copy : {&copied, &std::as_const(assigned)})
        EXPECT_NE(copy->datagrams()[2].bytes.data(), source->datagrams()[2].bytes.data())
            << "a copy reads the bytes of the batch it was copied from";
    source.reset();
    expectTheThreeReads(copied);
    expectTheThreeReads(assigned);
}

} // namespace
} // namespace netlocus
