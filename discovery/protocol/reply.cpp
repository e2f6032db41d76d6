#include "discovery/protocol/reply.h"

#include "discovery/protocol/integercheck.h"
#include "discovery/protocol/wiretext.h"

#include <algorithm>

namespace netlocus {

namespace {

constexpr std::u16string_view greeting = u"Here I am";
constexpr std::u16string_view numberedGreeting = u"Here I am # ";
constexpr std::u16string_view voiceControlMark = u"SL ";

constexpr std::u16string_view voiceControlLabel = u" [Orvel-Speakline";
constexpr std::u16string_view knxServerLabel = u" [KNX Hubline Server";

// The first two lines of a reply. The text is cut at every LF and only there (a CR stays at the
// end of its line) and empty pieces are dropped; lines after the second are never looked at.
struct ReplyLines {
    std::size_t count = 0;
    std::u16string_view line[2];
};

ReplyLines firstTwoLines(std::u16string_view text) {
    ReplyLines lines;
    std::size_t start = 0;
    while (lines.count < 2 && start < text.size()) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        if (end > start)
            lines.line[lines.count++] = text.substr(start, end - start);
        start = end + 1;
    }
    return lines;
}

// The number of a "Here I am # " line: what follows those 12 characters, up to the first "-".
std::u16string_view greetingNumber(std::u16string_view line0) {
    const std::u16string_view rest = line0.substr(numberedGreeting.size());
    return rest.substr(0, rest.find(u'-'));
}

// Everything after the first blank of line 1, or nothing when it holds no blank.
std::u16string_view detailOf(std::u16string_view line1) {
    const std::size_t blank = line1.find(u' ');
    return blank == std::u16string_view::npos ? std::u16string_view{} : line1.substr(blank + 1);
}

std::u16string buildLabel(std::u16string_view address, DeviceKind kind,
                          std::u16string_view detail) {
    const std::u16string_view kindText = labelKindText(kind);
    std::u16string label;
    label.reserve(address.size() + kindText.size() + 1 + detail.size() + 1);
    label += address;
    label += kindText;
    if (!detail.empty()) {
        label += u' ';
        label += detail;
    }
    label += u']';
    return label;
}

} // namespace

std::u16string_view labelKindText(DeviceKind kind) {
    return kind == DeviceKind::VoiceControl ? voiceControlLabel : knxServerLabel;
}

ReplyResult handleReply(std::span<const std::uint8_t> datagram, std::u16string_view senderAddress) {
    const std::u16string text = decodeWireText(datagram);
    const ReplyLines lines = firstTwoLines(text);
    if (lines.count == 0)
        return ReplyRejection{"the reply holds no line"};

    const std::u16string_view line0 = lines.line[0];
    if (!line0.starts_with(greeting))
        return ReplyIgnored{};
    if (line0.starts_with(numberedGreeting) && !passesIntegerCheck(greetingNumber(line0)))
        return ReplyRejection{"the number of the reply is not an integer"};

    DeviceKind kind = DeviceKind::KnxServer;
    std::u16string_view detail;
    if (lines.count == 2) {
        const std::u16string_view line1 = lines.line[1];
        if (line1.starts_with(voiceControlMark))
            kind = DeviceKind::VoiceControl;
        detail = detailOf(line1);
    }
    return DeviceEntry{buildLabel(senderAddress, kind, detail), kind, std::u16string(detail)};
}

} // namespace netlocus
